#pragma once

// The NF-e writer of the three layouts (2.00, 3.00, 3.10): one object per write, driven by the serializer's
// NotaToXML200/300/310. The layouts share one writer; where they differ the layout decides. The sections
// live in nfe_xml_writer*.cpp: the frame and ide (this header's .cpp), the parties, the items with their
// tax groups, and the tail (totals, transport, billing, payment, additional information).
//
// Choices fixed here that the layouts leave open:
// - the text is compact (no indentation or line breaks) and begins at the NFe element, which carries the
//   namespace declaration xmlns="http://www.portalfiscal.inf.br/nfe"; empty elements are "<x></x>";
// - "now" (the contingency time) comes from the injectable clock rtl::Now();
// - numbers are rounded as the runtime's FormatFloat rounds (see nfe_xml_writer_format.h), and formatted
//   with fixed settings, so the process-wide settings are neither read nor changed by a write.

#include <QString>

#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/xml/nfe_xml_writer_document.h"

namespace nfe {
class TNFeSerializer;
}

namespace nfe::escrita {

enum class Leiaute { v200, v300, v310 };

class EscritorNFe {
public:
    EscritorNFe(const TNFeSerializer& serializer, TNotaFiscalEletronica& nota, Leiaute leiaute, QString& erros);

    // Writes the whole document and returns its text. Failures raise (the driver's guard reports them), except
    // those of the additional information, which are appended to the error text and let the write go on.
    QString Escreve();

    // The text of the leiaute ("2.00", "3.00", "3.10").
    static QString TextoLeiaute(Leiaute leiaute);

private:
    bool L200() const { return leiaute_ == Leiaute::v200; }
    bool L300() const { return leiaute_ == Leiaute::v300; }
    bool L310() const { return leiaute_ == Leiaute::v310; }

    // Writes a value at a path below the parent, creating what is missing. In layout 2.00 a value that is
    // empty or made only of characters up to the blank is ignored: the element is not created (the path up
    // to it is) and an existing one keeps its text.
    void Grava(Elemento& pai, QStringView caminho, const QString& valor);
    void Grava(Elemento& pai, QStringView caminho, const QString& valor, bool condicao);
    // The same, written even when blank (the exemptions of the 2.00 rule). Every text of the document passes
    // here: one holding a character XML 1.0 cannot carry raises EElementoRecusado, the text is never changed.
    Elemento& GravaSempre(Elemento& pai, QStringView caminho, const QString& valor);
    // Raises EElementoRecusado when the value is blank and the layout requires the element to carry one.
    void VerificaObrigatorio(const Elemento& pai, QStringView caminho, const QString& valor) const;
    void VerificaCaracteres(const Elemento& pai, QStringView caminho, const QString& valor) const;
    // Raises EElementoRecusado with "XML da NF-e não gerado: " + the text, and the item's number inside an item.
    [[noreturn]] void Recusa(const QString& texto) const;
    // The text of the element at the path; reading creates it, empty, when it is missing.
    QString Le(Elemento& pai, QStringView caminho);

    // Frame and identification (nfe_xml_writer.cpp).
    void IdeToXML();
    void DestinoToXML(Elemento& ide);
    void ContingenciaToXML(Elemento& ide);
    void NFrefToXML(Elemento& ide);
    QString PrimeiroDigitoCFOP() const;
    QString ReparaTexto(QString texto) const;
    QString InsereContingencia(QString texto);

    // Parties (nfe_xml_writer_parties.cpp).
    void EmitenteToXML();
    void EmitenteIEToXML();
    void EnderecoToXML(Elemento& ender, const TEndereco& endereco);
    void IdentificacaoDestinatarioToXML();
    void DestinatarioToXML();
    void IndicadorIEToXML(Elemento& dest);
    void InscricaoDestinatarioToXML(Elemento& dest);
    void HomologacaoToXML(Elemento& dest);
    void LocalToXML();
    void AutXMLToXML();

    // Items (nfe_xml_writer_items.cpp) and their tax groups.
    void DetToXML();
    void ProdutoToXML(Elemento& det, const TProduto& produto);
    void DIToXML(Elemento& prod, const TDI& di);
    void VeiculoToXML(Elemento& prod, const TVeiculos& veiculo);
    void ImpostoToXML(Elemento& det, const TProduto& produto, int item);
    // nfe_xml_writer_icms.cpp
    void ICMSToXML(Elemento& imposto, const TProduto& produto, int item);
    bool ICMSSimplesToXML(Elemento& ICMS, const TIcms& icms);
    bool ICMSNormalToXML(Elemento& ICMS, const TIcms& icms);
    void ICMS40ToXML(Elemento& grupo, const TIcms& icms);
    void ICMSUFDestToXML(Elemento& imposto, const TICMSUFDest& uf);
    // nfe_xml_writer_ipi.cpp
    void IPIToXML(Elemento& imposto, const TProduto& produto);
    void IIToXML(Elemento& imposto, const TProduto& produto);
    // nfe_xml_writer_pis_cofins.cpp
    void PISCOFINSToXML(Elemento& imposto, const TImposto& impostos);
    // sigla: "PIS" or "COFINS", which names the groups and their rate and value elements.
    void ContribuicaoToXML(Elemento& imposto, const QString& sigla, const QString& cst, double vBC, double aliquota,
                           double valor);
    void ContribuicaoSTToXML(Elemento& imposto, const QString& sigla, double vBC, double aliquota, double valor);
    // nfe_xml_writer_issqn.cpp
    static bool ItemDeServico(const TISSQN& issqn);
    void ISSQNToXML(Elemento& imposto, const TISSQN& issqn);

    // Tail (nfe_xml_writer_tail.cpp).
    void TotalToXML();
    void TranspToXML();
    void CobrToXML();
    void InfAdicToXML();
    void CompraToXML();

    const TNFeSerializer& serializer_;
    TNotaFiscalEletronica& nota_;
    Leiaute leiaute_;
    QString& erros_;

    Elemento NFe_{QStringLiteral("NFe")};
    Elemento* infNFe_ = nullptr;
    // The number of the item being written (0 outside the items), for the failure messages.
    int item_ = 0;
    // The contingency date-time held for the late insertion of dhCont.
    QString contingencia_;
    // Relieved ICMS of this write's items; the written total is the model's total plus this amount, so the
    // model is left as it was and writing the same invoice again gives the same document.
    double desoneradoItens_ = 0;
};

} // namespace nfe::escrita
