// The company and dealer a session works in: the user's default dealer, and the checks and settings of the
// chosen dealer with its processing date.
#include "platform/data/client_dataset.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "session/dados_gerais_sessao.h"
#include "utilities/zubo_utils.h"

namespace {

// The month of a date as year * 100 + month.
int AnoMes(rtl::TDateTime data) {
    // Integer comparison of these values follows calendar order: December of year Y gives
    // Y*100+12, and the next January gives (Y+1)*100+1, which is larger.
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(data, ano, mes, dia);
    return ano * 100 + mes;
}

// True only when the field's text is exactly "S", compared case-sensitively. Empty, "N" or a
// lowercase "s" all give false.
bool Sim(const dal::TDataSet* ds, const char* campo) {
    return ds->FieldByName(QLatin1String(campo))->AsString() == QLatin1String("S");
}

} // namespace

// Reads the user's company and dealer links into "cdsAux" and sets FEmpresa and FRevenda from
// them. Because AbreAuxiliar reopens that shared data set, any rows an earlier caller read from it
// are gone. Returns false only when the user has no link at all.
bool TAplicacao::BuscaRevendaPadraoUsuario(const QString& EmpresaAutomatico, const QString& RevendaAutomatico,
                                           bool bLcExibeMsg) {
    dal::TClientDataSet* links =
        AbreAuxiliar(QStringLiteral("cdsAux"),
                     QStringLiteral("SELECT * FROM GER_USUARIO_REVENDA WHERE USUARIO = ") + QString::number(FUsuario));
    if (links->IsEmpty()) {
        // On this path FEmpresa, FRevenda and the cash register and printer keep their earlier
        // values.
        if (bLcExibeMsg)
            Reporta(QStringLiteral(
                "[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema."));
        return false;
    }
    // Copies the cash register and printer from whichever link row the cursor is on.
    auto tomaLink = [&] {
        FCaixaUsuarioRevenda = links->FieldByName(QStringLiteral("CAIXA"))->AsInteger();
        FImpressoraUsuarioRomaneio = links->FieldByName(QStringLiteral("IMPRESSORA"))->AsInteger();
    };
    // Both automatic values must be given. The pair is then taken even if the user has no link to
    // it. The cash register and printer are copied only when a matching link row exists, and
    // otherwise keep their earlier values.
    if (!EmpresaAutomatico.isEmpty() && !RevendaAutomatico.isEmpty()) {
        FEmpresa = rtl::StrToInt(EmpresaAutomatico);
        FRevenda = rtl::StrToInt(RevendaAutomatico);
        if (links->Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{FEmpresa, FRevenda})) tomaLink();
        return true;
    }
    auto tomaEmpresaRevenda = [&] {
        FEmpresa = links->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
        FRevenda = links->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
        tomaLink();
    };
    // The first row is the fallback, and a row flagged PADRAO = "S" overrides it. With rows
    // (1,1,N) and (1,2,S) the result is company 1, dealer 2.
    links->First();
    tomaEmpresaRevenda();
    if (links->Locate(QStringLiteral("PADRAO"), QStringLiteral("S"))) tomaEmpresaRevenda();
    return true;
}

// P is the processing month, C the closing month, N the month after closing and D the server's
// month. Valid requires C <= P <= N and P <= D, and P may equal C only when it also equals D. For
// example, with closing month M and server month M+1, P = M is invalid and P = M+1 is valid.
bool TAplicacao::DataProcessamentoInvalida() {
    const int P = AnoMes(FDataProcessamento);
    const int C = AnoMes(FDataEncerramento);
    const int N = AnoMes(IncrementaMeses(FDataEncerramento, 1));
    const int D = AnoMes(DadosGeraisSessao().DataBD());
    return C > P || P > D || N < P || (P < D && P == C);
}

bool TAplicacao::BuscaDadosRevenda(bool bLcExibeMsg) {
    // These are cleared first so that a refusal leaves no name or message from a previous dealer.
    FsPbMsgBrisarWeb.clear();
    FRazaoSocial.clear();
    FNomeFantasia.clear();
    FQtdHorasDifServidor = 0;
    // The message is stored as well as shown, so a caller that passed bLcExibeMsg false can still
    // read why the dealer was refused.
    auto recusa = [&](const QString& texto) {
        FsPbMsgBrisarWeb = texto;
        if (bLcExibeMsg) Reporta(texto);
        return false;
    };

    IDadosGeraisSessao& geral = DadosGeraisSessao();
    // A new login or environment reads the rights again: one revoked meanwhile must not survive in the cache.
    geral.DescartaPermissoes();
    dal::TClientDataSet* empresas = geral.DataSet(QStringLiteral("cdsEmpresa"));
    if (!empresas->Active()) empresas->Open();
    // Loads FDataEncerramento for FEmpresa and FRevenda, which DataProcessamentoInvalida compares
    // against further down.
    VerificaDataEncerramento();
    if (empresas->IsEmpty()) return recusa(QStringLiteral("[Erro 2005] Nenhuma empresa cadastrada."));
    if (!empresas->Locate(QStringLiteral("EMPRESA"), FEmpresa))
        return recusa(QStringLiteral("[Erro 2006] Empresa não encontrada. Código [%1]").arg(FEmpresa));

    // The dealers follow the company row the cursor is on.
    dal::TClientDataSet* revendas = geral.DataSet(QStringLiteral("cdsRevenda"));
    if (!revendas->Active()) revendas->Open();
    if (revendas->IsEmpty()) return recusa(QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada."));
    // Always taken from the row with REVENDA = 1 of the current company, whichever dealer is
    // chosen. It is read before the cursor moves to FRevenda.
    FNomeEmpresa = rtl::VarToStr(revendas->Lookup(QStringLiteral("REVENDA"), 1, QStringLiteral("RAZAO_SOCIAL")));
    if (!revendas->Locate(QStringLiteral("REVENDA"), FRevenda))
        return recusa(QStringLiteral("[Erro 2008] Revenda não encontrada. Código [%1]").arg(FRevenda));

    // Without function 247, the processing date with its time fraction dropped must equal the
    // server's date.
    if (!geral.PermissaoFuncao(FUsuario, 247) && geral.DataBD() != rtl::Int(FDataProcessamento))
        return recusa(QStringLiteral(
            "[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento.(Função 247)"));
    if (DataProcessamentoInvalida())
        return recusa(QStringLiteral("[Erro 2052] Mês/Ano da Data de entrada não pode ser diferente do mês/ano de "
                                     "processamento. Data Processamento [%1].")
                          .arg(rtl::DateToStr(FDataEncerramento)));

    auto texto = [&](const char* campo) { return revendas->FieldByName(QLatin1String(campo))->AsString(); };
    auto inteiro = [&](const char* campo) { return revendas->FieldByName(QLatin1String(campo))->AsInteger(); };
    FCNPJ = texto("CNPJ");
    FClienteRevenda = inteiro("CLIENTE");
    FRevendaMontadora = texto("REVENDA_MONTADORA");
    FRazaoSocial = texto("RAZAO_SOCIAL");
    FNomeFantasia = texto("NOME_FANTASIA");
    FQtdHorasDifServidor = inteiro("QDT_HORAS_DIF_SERVIDOR");
    FMarca = texto("MARCA");
    FTipoMarca = texto("TIPO_MARCA");
    FDirArquivos = texto("DIR_ARQUIVOS");
    FDirArquivosExportacao = texto("DIR_ARQUIVOS_EXPORTACAO");
    // Any nonzero EXTENSAO_RELATORIO gives ".pdf"; zero gives ".rpf".
    FExtensao_agendaProc = inteiro("EXTENSAO_RELATORIO") != 0 ? QStringLiteral(".pdf") : QStringLiteral(".rpf");
    FUFRevenda = texto("UF");
    FRegime_Pecas_ST = Sim(revendas, "ESTPECAS_ST");
    FTributa_IPI_Pecas = Sim(revendas, "IPI_VENDA");
    FUsaPAFECF = Sim(revendas, "USA_PAF_ECF");
    FHomologacao = Sim(revendas, "HOMOLOGACAO");
    // Integration is on whenever the column holds any value, zero included.
    FIntegraICarros = !revendas->FieldByName(QStringLiteral("ID_NO_ICARROS"))->IsNull();
    const bool usaNFCe = Sim(revendas, "USA_NFCE");
    const QString urlNFCe = texto("NFCE_ENDERECO");
    const bool brisarVW = FMarca == QLatin1String("VW") && FTipoMarca == QLatin1String("A");

    // These reopen the auxiliary data sets using FEmpresa and FRevenda, which by this point have
    // been located in the company and dealer tables.
    VerificaPolitica();
    VerificaParametrosVeiculos();
    SetBrisarVW(brisarVW);
    FUsaNFCe = usaNFCe;
    FUrlSivornClient = urlNFCe;
    return true;
}
