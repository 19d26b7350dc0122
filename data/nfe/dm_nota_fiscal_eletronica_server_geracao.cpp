// The invoice XML generation: the parameter block of the invoice handed to the outside generator TarnekZovNfeDb,
// which reads the invoice over the module's connection and stores its XML in FAT_MOVIMENTO_NFE.
#include <optional>

#include "connection/conexao_server_client.h"
#include "data/general/module_libraries.h"
#include "nfe/bridge/nfe_param.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "data/nfe/tarnek_zov_nfe_db_api.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/sysutils.h"

namespace {

// The generator's export, bound at its first call from the folder of the module libraries; a change of that
// folder binds it anew. A missing library or export raises os::ELibraryError at the call.
const os::LazyFunction<nfedb::TGeraNFeletronica>& Gerador() {
    // The two statics are shared by every call. The binding is dropped before the new library is
    // opened, so if opening throws the cache stays empty and the next call tries again.
    static QString pasta;
    static std::optional<os::LazyFunction<nfedb::TGeraNFeletronica>> funcao;
    const QString atual = ModuleLibraryFolder();
    if (!funcao || pasta != atual) {
        funcao.reset();
        funcao.emplace(os::DynamicLibrary::openIn(atual, QLatin1String(nfedb::kGeradorNfeDb))
                           ->lazy<nfedb::TGeraNFeletronica>(QStringLiteral("GeraNFeletronica")));
        pasta = atual;
    }
    return *funcao;
}

// Gives back the text as nfe::TTextoCurto holds it. Both the values sent to the generator and the
// values it returns pass through here.
QString Curto(const QString& texto) { return nfe::TTextoCurto(texto).Texto(); }

}  // namespace

bool TdmNotaFiscalEletronicaServer::GeraNFeletronica(
    int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, int PContato, const QString& PTipoTransacao,
    const QString& PSerie, const QString& PEntraSaida, const QString& POrigem, const QString& PTipoEmissao,
    const QString& PMarca, const QString& PTipoMarca, const QString& PBancoDados, const QString& PDataHora,
    int PTempo_Espera_NFe, QString& PStatusNFE, QString& PDescrStatusNFE, QString& PSituacaoNFE, int PFormulario,
    bool PValorLiquido, bool PImpTitulosVlrProporcional, const QString& PTipoPeca, const QString& PCodigoMD5,
    const QString& Pretransmissao) {
    // These parameters are accepted and have no effect on the generation.
    Q_UNUSED(PRequisicao);
    Q_UNUSED(PTipoEmissao);
    Q_UNUSED(PBancoDados);
    Q_UNUSED(PTempo_Espera_NFe);
    Q_UNUSED(Pretransmissao);
    auto param = std::make_unique<nfe::TNfeParam>();
    // The caller's status and description are the generator's starting values; it may rewrite
    // them.
    QString status = Curto(PStatusNFE);
    QString descricao = Curto(PDescrStatusNFE);
    const QString situacao = Curto(PSituacaoNFE);

    param->DataHora = rtl::StrToDateTime(PDataHora);
    param->Revenda = PRevenda;
    param->EntradaSaida = PEntraSaida;
    param->TipoNota = QStringLiteral("NFe");
    param->NroNota = PNroNota;
    param->Serie = PSerie;
    param->Empresa = PEmpresa;
    param->TipoPeca = PTipoPeca;
    param->TipoMarca = PTipoMarca;
    param->TipoTransacao = PTipoTransacao;
    param->Formulario = PFormulario;
    param->ValorLiquido = PValorLiquido;
    param->Contato = PContato;
    param->Marca = PMarca;
    param->ImpTitulosVlrProporcional = PImpTitulosVlrProporcional;
    param->CodigoMD5 = PCodigoMD5;
    param->Origem = POrigem;
    // These cupom and brand settings come from the module's own fields, not from the parameters.
    param->SerieNotaCupom = sPbSerieNotaCupom;
    param->CodCFONFCupom = iPbCodCFONFCupom;
    param->NumeroNotaCupom = iPbNumeroNotaCupom;
    param->OSSelecIVECO = sPbOSSelecIVECO;
    param->NotaCupom = bPbNotaCupom;
    param->GeraNFSeAposCupom = bPbGeraNFSeAposCupom;
    param->ImprimeVlrLiquidoFCX = bPbImprimeVlrLiquidoFCX;

    // The situation is set to its short form before the call and is not touched afterwards, even
    // on failure.
    PSituacaoNFE = situacao;
    // Any exception from the generator or from binding it (when of either caught type) ends as
    // status "99", with the message inside the description.
    auto falha = [&](const QString& motivo) {
        PStatusNFE = QStringLiteral("99");
        PDescrStatusNFE = QStringLiteral("Não foi possível gerar o XML da NFe. Motivo: [") + motivo + QStringLiteral("]");
        return false;
    };
    bool gerou = false;
    try {
        gerou = Gerador()(FSQLConnection, cnx::TecnologiaPadrao, param.get(), status, descricao);
    } catch (const rtl::Exception& e) {
        return falha(e.Message);
    } catch (const std::exception& e) {
        return falha(QString::fromLocal8Bit(e.what()));
    }
    // After a normal return, status and description are the generator's, whether it returned true
    // or false.
    PStatusNFE = Curto(status);
    PDescrStatusNFE = Curto(descricao);
    return gerou;
}
