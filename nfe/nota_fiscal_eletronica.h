#pragma once

// One electronic invoice (NF-e, model 55, or NFC-e, model 65) in memory, group by group as the published
// layout arranges it, with its access key and contingency code. The invoice owns its groups and lists.

#include <memory>

#include "nfe/nfe_frete.h"
#include "nfe/nfe_grupos.h"
#include "nfe/nfe_ide.h"
#include "nfe/nfe_object_list.h"
#include "nfe/nfe_participantes.h"
#include "nfe/nfe_produto.h"
#include "nfe/nfe_totais.h"
#include "nfe/nfe_types.h"

namespace nfe {

class TNotaFiscalEletronica {
public:
    TNotaFiscalEletronica();
    TNotaFiscalEletronica(const TNotaFiscalEletronica&) = delete;
    TNotaFiscalEletronica& operator=(const TNotaFiscalEletronica&) = delete;

    TIde& Identificacao() const { return *FIdentificacao; }
    TEmitente& Emitente() const { return *FEmitente; }
    TDestinatario& Destinatario() const { return *FDestinatario; }
    TTotalICMS& TotalICMS() const { return *FTotalICMS; }
    TTotalISSQN& TotalISSQN() const { return *FTotalISSQN; }
    TExporta& Exporta() const { return *FExporta; }
    TTotalRetencaoTributos& TotalRetencaoTributos() const { return *FTotalRetencaoTributos; }
    TFrete& Frete() const { return *FFrete; }
    TProtocolo& Protocolo() const { return *FProtocolo; }
    TObjectList<TTitulo>& Titulos() const { return *FTitulos; }
    TObjectList<TProduto>& Produtos() const { return *FProdutos; }
    TObjectList<TObsCont>& ObsCont() const { return *FObsCont; }
    TObjectList<TautXML>& AutXML() const { return *FAutXML; }
    TObjectList<TTPag>& Pag() const { return *FPag; }

    // The 44-digit access key; reading it while it is empty builds it (GeraChave). Writing stores the text
    // as given; writing an empty text lets the next read build it anew.
    const QString& ChaveDeAcesso();
    void set_ChaveDeAcesso(const QString& value) { FChaveDeAcesso = value; }
    // The stored key as it is, without building it.
    const QString& ChaveDeAcessoGravada() const { return FChaveDeAcesso; }

    // Builds the access key and Identificacao.cDV from the invoice's values when no key is stored; a stored
    // key stays. The key is stored only when all of its 44 digits could be formed: a value that does not
    // fit its place (a series above 999, a number above 999999999, a CNPJ or model of another width, a
    // character that is not a digit) raises EConvertError and leaves the key empty.
    void GeraChave();

    // The 36-digit contingency code, built anew on every read. A value that cannot be written as digits (a
    // negative total, a formatted CNPJ) raises EConvertError.
    QString DadosAdicionais();

#define NFE_TNOTAFISCALELETRONICA_FIELDS(P, D, S)                                                                      \
    S(QString, infAdFisco)                                                                                             \
    S(QString, infCpl)                                                                                                 \
    P(bool, ImpValDesc)                                                                                                \
    P(bool, ImpTotDesc)                                                                                                \
    P(bool, ImpPerDesc)                                                                                                \
    P(bool, NaoImpIPIItem)                                                                                             \
    P(TVersao, Versao)                                                                                                 \
    P(QString, TranspBranco)                                                                                           \
    P(bool, ImpDtHrSaida)                                                                                              \
    P(QString, ImpCRT)                                                                                                 \
    P(QString, RegDpec)                                                                                                \
    P(int, TimeZone)                                                                                                   \
    P(QString, xNEmp)                                                                                                  \
    P(QString, xPedEmp)                                                                                                \
    P(QString, xCont)
    NFE_DECLARE_FIELDS(NFE_TNOTAFISCALELETRONICA_FIELDS)
public:
    template <class V> void Visit(V& v) const {
        v.Group("Identificacao", Identificacao());
        v.Value("ChaveDeAcesso", FChaveDeAcesso);
        v.Group("Emitente", Emitente());
        v.Group("Destinatario", Destinatario());
        v.Group("TotalICMS", TotalICMS());
        v.Group("TotalISSQN", TotalISSQN());
        v.Group("Exporta", Exporta());
        v.Group("TotalRetencaoTributos", TotalRetencaoTributos());
        v.Group("Frete", Frete());
        v.List("Titulos", Titulos());
        v.List("Produtos", Produtos());
        v.Group("Protocolo", Protocolo());
        v.List("ObsCont", ObsCont());
        v.List("AutXML", AutXML());
        v.List("Pag", Pag());
        VisitValues(v);
    }

private:
    std::unique_ptr<TIde> FIdentificacao = std::make_unique<TIde>();
    QString FChaveDeAcesso;
    QString FDadosAdicionais;
    std::unique_ptr<TEmitente> FEmitente = std::make_unique<TEmitente>();
    std::unique_ptr<TDestinatario> FDestinatario = std::make_unique<TDestinatario>();
    std::unique_ptr<TTotalICMS> FTotalICMS = std::make_unique<TTotalICMS>();
    std::unique_ptr<TTotalISSQN> FTotalISSQN = std::make_unique<TTotalISSQN>();
    std::unique_ptr<TExporta> FExporta = std::make_unique<TExporta>();
    std::unique_ptr<TTotalRetencaoTributos> FTotalRetencaoTributos = std::make_unique<TTotalRetencaoTributos>();
    std::unique_ptr<TFrete> FFrete = std::make_unique<TFrete>();
    std::unique_ptr<TObjectList<TTitulo>> FTitulos = std::make_unique<TObjectList<TTitulo>>();
    std::unique_ptr<TObjectList<TProduto>> FProdutos = std::make_unique<TObjectList<TProduto>>();
    std::unique_ptr<TProtocolo> FProtocolo = std::make_unique<TProtocolo>();
    std::unique_ptr<TObjectList<TObsCont>> FObsCont = std::make_unique<TObjectList<TObsCont>>();
    std::unique_ptr<TObjectList<TautXML>> FAutXML = std::make_unique<TObjectList<TautXML>>();
    std::unique_ptr<TObjectList<TTPag>> FPag = std::make_unique<TObjectList<TTPag>>();
};

} // namespace nfe
