/*
 * Builds the NF-e server module and runs its small services. The constructor creates the SQL data
 * sets from the DataSets table and points each named member at the component of that name. It then
 * declares keys, runs the frame's creation and makes the internal client data set. Most services
 * share sdsAux as a scratch data set: each one closes whatever sdsAux held and reopens it with its
 * own text through Abre. For its duration, GravaLogAcesso moves sdsAux onto a cloned connection
 * and gives it back afterwards.
 */
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"

#include <QFile>
#include <QStringDecoder>

#include "connection/dm_conexao.h"
#include "nfe/bridge/nfe_status.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

// Set by the first module constructed and cleared only by that same module's destructor.
TdmNotaFiscalEletronicaServer* dmNotaFiscalEletronicaServer = nullptr;

namespace {

using M = TdmNotaFiscalEletronicaServer;

// Pairs a component name with a pointer to the member field that should hold it, so the
// constructor can fill all twenty fields in one loop.
struct TSdsMembro {
    const char* Nome;
    TSQLDataSet* M::*Membro;
};

// Option sets shared by the table entries; the second also sets poUseQuoteChar.
const TProviderOptions kTexto = poAllowCommandText;
const TProviderOptions kTextoAspas = poAllowCommandText | poUseQuoteChar;

// Opens the data set on a text with its values bound by name.
void Abre(TSQLDataSet* sds, const QString& sql, TNamedValues valores) {
    // Closing first lets the new text and its parameters take effect on a closed set; each pair
    // then sets the parameter named by its first element.
    sds->Close();
    sds->SetCommandText(sql);
    for (const auto& v : valores) sds->ParamByName(QLatin1String(v.first))->SetValue(v.second);
    sds->Open();
}

// An empty text when no session object exists, which is what the date literals of AddSQL are then
// built for.
QString Banco() { return Aplicacao ? Aplicacao->BancoDados() : QString(); }

}  // namespace

const QList<TServerDataSet>& TdmNotaFiscalEletronicaServer::DataSets() {
    // Built once, on the first call, by the lambda; later calls return the same list.
    static const QList<TServerDataSet> table = [] {
        QList<TServerDataSet> l{
            {"sdsWebServices", "select * from GER_NFE_WEBSERVICE where WS_UF is not null  order by WS_UF", kTextoAspas},
            {"sdsServidorNfe", "select * from GER_NFE_SERVIDOR where COD_SERVIDOR is not null  order by COD_SERVIDOR",
             {}, upWhereAll, true, "dspServidorNFe"},
            {"sdsAux", "", kTexto},
            // The web services an NF-e server serves: the normal and the contingency state of each dealer that
            // names it (or names it as backup), the status address of the dealer's environment, and how many
            // dealers use the state for contingency.
            {"sdsWebServicesServidor",
             "select distinct R.NFE_AMBIENTE, R.NFE_CERTIFICADO, E.COD_UF, W.WS_UF, W.DESCRICAO, W.VERSAO, "
             "case when R.NFE_AMBIENTE = 1 then W.PRO_NFESTATUSSERVICO else W.HOM_NFESTATUSSERVICO end as WEBSERVICE, "
             "(select count(*) from GER_REVENDA C where C.NFE_UF_CONTINGENCIA = W.WS_UF) as WS_CONTINGENCIA "
             "from GER_REVENDA R "
             "left join GER_ESTADO E on E.UF = R.UF "
             "inner join GER_NFE_WEBSERVICE W on (W.WS_UF = R.NFE_UF_NORMAL or W.WS_UF = R.NFE_UF_CONTINGENCIA) "
             "where (R.SERVIDOR_NFE = :NOME_SERVIDOR or R.SERVIDOR_NFE_BKP = :NOME_SERVIDOR_BKP) "
             "order by W.WS_UF"},
            {"sdsRequisicoes", "", kTextoAspas},
            {"sdsStatusServidor",
             "select COD_SERVIDOR, ATIVO, DTHR_ULTIMA_VERIFICACAO from GER_NFE_SERVIDOR "
             "where COD_SERVIDOR = :NOME_SERVIDOR"},
            {"sdsAuxNFE", "", kTexto},
            {"sdsAux1NFE", "", kTexto},
            {"sdsNFeHist", "", kTexto},
            {"sdsNfePendente", "", kTextoAspas},
            {"sdsConWebService", "select * from GER_NFE_WEBSERVICE where WS_UF = :WSUF"},
            {"sdsAutorizaDownloadXml",
             "select * from GER_NFE_AUTXML where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CLIENTE = :CLIENTE "
             "order by EMPRESA, REVENDA",
             kTextoAspas},
        };
        // Work data sets of the other NF-e services, without a provider.
        for (const char* nome : {"sdsConsultaLoc", "sdsParNfe", "sdsPlanoRefFCONTCon", "sdsPlanoRefFCONTConNota",
                                 "sdsCon", "sdsConNota", "sdsConsulta", "sdsExecLoc"})
            l.append({QLatin1String(nome), {}, {}, upWhereAll, false});
        // The eight work data sets appended above come last, with no text and no provider, after
        // the twelve listed entries.
        return l;
    }();
    return table;
}

TdmNotaFiscalEletronicaServer::TdmNotaFiscalEletronicaServer(QObject* owner, cnx::TdmConexao* conexao)
    : TServerModule(owner, QStringLiteral("dmNotaFiscalEletronicaServer"),
                    ServerModulePolicy(QStringLiteral("TdmNotaFiscalEletronicaServer")),
                    conexao ? conexao->SQLConnection : nullptr) {
    // Every name here must match a name in DataSets(), because the member is looked up by that
    // name after the data sets are created.
    static const TSdsMembro sds[] = {
        {"sdsWebServices", &M::sdsWebServices},
        {"sdsServidorNfe", &M::sdsServidorNfe},
        {"sdsAux", &M::sdsAux},
        {"sdsWebServicesServidor", &M::sdsWebServicesServidor},
        {"sdsRequisicoes", &M::sdsRequisicoes},
        {"sdsStatusServidor", &M::sdsStatusServidor},
        {"sdsAuxNFE", &M::sdsAuxNFE},
        {"sdsAux1NFE", &M::sdsAux1NFE},
        {"sdsNFeHist", &M::sdsNFeHist},
        {"sdsNfePendente", &M::sdsNfePendente},
        {"sdsConWebService", &M::sdsConWebService},
        {"sdsAutorizaDownloadXml", &M::sdsAutorizaDownloadXml},
        {"sdsConsultaLoc", &M::sdsConsultaLoc},
        {"sdsParNfe", &M::sdsParNfe},
        {"sdsPlanoRefFCONTCon", &M::sdsPlanoRefFCONTCon},
        {"sdsPlanoRefFCONTConNota", &M::sdsPlanoRefFCONTConNota},
        {"sdsCon", &M::sdsCon},
        {"sdsConNota", &M::sdsConNota},
        {"sdsConsulta", &M::sdsConsulta},
        {"sdsExecLoc", &M::sdsExecLoc},
    };
    // Must run before the lookup below, which only finds components that already exist.
    CriaDataSets(DataSets());
    for (const TSdsMembro& s : sds) this->*s.Membro = FindComponentAs<TSQLDataSet>(QLatin1String(s.Nome));
    DeclaraChave({QStringLiteral("sdsRequisicoes")},
                 {{"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"}, true});
    DeclaraChave({QStringLiteral("sdsConWebService")}, {{"WS_UF"}});
    DeclaraChave({QStringLiteral("sdsAutorizaDownloadXml")}, {{"EMPRESA", "REVENDA", "CLIENTE"}, true});
    // Runs once the data sets and their keys are in place.
    DataModuleCreate();
    // Created after the frame's creation step, with the three integer parameters Empresa, Revenda
    // and Contato.
    cdsAuxNFE = CriaCdsInterno(QStringLiteral("cdsAuxNFE"));
    for (const char* nome : {"Empresa", "Revenda", "Contato"}) cdsAuxNFE->Params().CreateParam(ftInteger, QLatin1String(nome));
    // FSQLConnection starts as the frame's connection; AtribuiConexao replaces it later.
    FSQLConnection = Conexao();
    if (!dmNotaFiscalEletronicaServer) dmNotaFiscalEletronicaServer = this;
}

TdmNotaFiscalEletronicaServer::~TdmNotaFiscalEletronicaServer() {
    // Only the registered module clears the pointer, so destroying a later module leaves the first
    // one registered.
    if (dmNotaFiscalEletronicaServer == this) dmNotaFiscalEletronicaServer = nullptr;
    DSServerModuleDestroy();
}

void TdmNotaFiscalEletronicaServer::AtribuiConexao(TSQLConnection* SQLConnection) {
    // Touches every SQL data set the module owns, including the work data sets without a provider.
    for (TSQLDataSet* sds : ComponentsOf<TSQLDataSet>()) {
        sds->SetSQLConnection(SQLConnection);
        sds->GetMetadata = false;
    }
    FSQLConnection = SQLConnection;
}

// Only the first letter of PTipo is read, so "Alfa" acts as "A". An empty PCampo returns "NULL,"
// before the type is looked at, even for an empty or unknown type.
QString TdmNotaFiscalEletronicaServer::AddSQL(const QString& PCampo, const QString& PTipo) const {
    if (PCampo.isEmpty()) return QStringLiteral("NULL,");
    if (PTipo.isEmpty()) return {};
    const QString virgula = QStringLiteral(",");
    switch (PTipo.at(0).unicode()) {
    case 'A':
        return rtl::QuotedStr(PCampo) + virgula;
    case 'D':
        return DataPSql(Banco(), rtl::StrToDate(PCampo)) + virgula;
    // Example: "1.234,56" loses its dots to give "1234,56", then the first comma becomes a dot, so
    // the result is "1234.56,".
    case 'F': {
        QString numero = PCampo;
        numero.remove(QLatin1Char('.'));
        const qsizetype v = numero.indexOf(QLatin1Char(','));
        // Only the first comma is replaced: "1,2,3" gives "1.2,3,".
        if (v >= 0) numero[v] = QLatin1Char('.');
        return numero + virgula;
    }
    case 'H':
        return DataHoraPSql(Banco(), rtl::StrToDateTime(PCampo)) + virgula;
    case 'N':
        return PCampo + virgula;
    default:
        return {};
    }
}

bool TdmNotaFiscalEletronicaServer::ConexaoInternet(const QString& tipoComunicacao, const QString& webNfeTarnek,
                                                   QString& Erro) {
    Q_UNUSED(tipoComunicacao);
    Q_UNUSED(webNfeTarnek);
    // Both arguments are ignored; the check uses the session's values, or empty texts when there
    // is no session.
    return nfe::VerificaAcessoInternet(Aplicacao ? Aplicacao->NfeTipoUtilizacao() : QString(),
                                       Aplicacao ? Aplicacao->WsIntegracaoNfe() : QString(), Erro);
}

void TdmNotaFiscalEletronicaServer::VerificaStatusServico(
    const QString& PVersaoNfe, const QString& PWsNfeStatusServico, int PNfeAmbiente, int PNfeCodigoUf,
    const QString& PWsIntegracaoNfe, const QString& PCNPJ, const QString& PNfeCertificado,
    const QString& PPathCertificado, const QString& PPasswordCertificado, const QString& PNfeTipoUtilizacao,
    QString& vStatus, QString& vMotivo) {
    // Passes every argument and both outputs straight through to the bridge call.
    nfe::ConsultaStatusServico(PVersaoNfe, PWsNfeStatusServico, PNfeAmbiente, PNfeCodigoUf, PWsIntegracaoNfe, PCNPJ,
                               PNfeCertificado, PPathCertificado, PPasswordCertificado, PNfeTipoUtilizacao, vStatus,
                               vMotivo);
}

int TdmNotaFiscalEletronicaServer::BuscaFormularioNotas(int PEmpresa, int PRevenda, const QString& PSaidaEntrada,
                                                        const QString& POrigem, TDBXCallback* cbPfMensagem) {
    // The switches are cleared before any query, so every early return leaves them cleared.
    bPbFormularioEhNFe = false;
    sPbSerieNFe.clear();
    sPbSerieNFeContingencia.clear();
    Abre(sdsAux,
         QStringLiteral("select MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA, MODELO_NFENTRADA, "
                        "MODELO_NFENTRADA_VEICULO, MODELO_NFPRESTSERV from GER_REVENDA "
                        "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
         {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}});
    if (sdsAux->IsEmpty()) {
        // Closed before the message is sent, so sdsAux is not left open on the error path.
        sdsAux->Close();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("[Erro 2050] A Revenda [%1] não possui formulário de nota fiscal cadastrado.")
                          .arg(PRevenda));
        return -1;
    }
    auto modelo = [this](const char* coluna) { return sdsAux->FieldByName(QLatin1String(coluna))->AsInteger(); };
    auto informado = [this](const char* coluna) { return !sdsAux->FieldByName(QLatin1String(coluna))->IsNull(); };
    const bool entrada = PSaidaEntrada == QLatin1String("E");
    // An empty origin gives a null character, which matches no case of the switch below.
    const QChar letra = POrigem.isEmpty() ? QChar() : POrigem.at(0);
    int formulario = -1;
    // Checks run in this order. An origin of exactly "T" always takes the service model. For an
    // entry, an origin starting with "V" takes the vehicle entry model when that column is set,
    // and any other entry takes the entry model when that column is set. Everything else is chosen
    // by the first letter of the origin. Example: entry "E" with origin "Tx" and MODELO_NFENTRADA
    // set takes the entry model, but output "S" with the same origin takes MODELO_NFPRESTSERV.
    if (POrigem == QLatin1String("T"))
        formulario = modelo("MODELO_NFPRESTSERV");
    else if (entrada && letra == QLatin1Char('V') && informado("MODELO_NFENTRADA_VEICULO"))
        formulario = modelo("MODELO_NFENTRADA_VEICULO");
    else if (entrada && informado("MODELO_NFENTRADA"))
        formulario = modelo("MODELO_NFENTRADA");
    else
        switch (letra.unicode()) {
        case 'A':
        case 'P':
            formulario = modelo("MODELO_NFPECAS");
            break;
        case 'F':
        case 'L':
        case 'O':
        case 'S':
            formulario = modelo("MODELO_NFOFICINA");
            break;
        case 'T':
            formulario = modelo("MODELO_NFPRESTSERV");
            break;
        case 'V':
            formulario = modelo("MODELO_NFVEICULOS");
            break;
        default:
            break;
        }
    // Still runs when no letter matched, with FORMULARIO -1.
    Abre(sdsAux,
         QStringLiteral("select NF_E, SERIE_CONTINGENCIA, SERIE from GER_FORMULARIO_CAPA "
                        "where EMPRESA = :EMPRESA and FORMULARIO = :FORMULARIO"),
         {{"EMPRESA", PEmpresa}, {"FORMULARIO", formulario}});
    // With no form row, the flag and both series stay cleared and the form number is still
    // returned.
    if (!sdsAux->IsEmpty()) {
        bPbFormularioEhNFe = sdsAux->FieldByName(QStringLiteral("NF_E"))->AsString() == QLatin1String("S");
        sPbSerieNFe = sdsAux->FieldByName(QStringLiteral("SERIE"))->AsString();
        sPbSerieNFeContingencia = sdsAux->FieldByName(QStringLiteral("SERIE_CONTINGENCIA"))->AsString();
    }
    sdsAux->Close();
    return formulario;
}

bool TdmNotaFiscalEletronicaServer::RetornaNomeEmailCliente(int PCliente, QString& PNomeCliente, QString& PEmails,
                                                            QString& PPrimeiroEmail) {
    // Cleared first, so a false result from a customer with no address leaves all three empty. A
    // false result from the catch may still carry the name when the second query failed.
    PNomeCliente.clear();
    PEmails.clear();
    PPrimeiroEmail.clear();
    try {
        Abre(sdsAux, QStringLiteral("select NOME, E_MAIL_TRABALHO, E_MAIL_CASA from FAT_CLIENTE where CLIENTE = :CLIENTE"),
             {{"CLIENTE", PCliente}});
        const QString trabalho = sdsAux->FieldByName(QStringLiteral("E_MAIL_TRABALHO"))->AsString().trimmed();
        const QString casa = sdsAux->FieldByName(QStringLiteral("E_MAIL_CASA"))->AsString().trimmed();
        PNomeCliente = sdsAux->FieldByName(QStringLiteral("NOME"))->AsString();
        Abre(sdsAux,
             QStringLiteral("select E_MAIL from FAT_CLIENTE_EMAIL where CLIENTE = :CLIENTE and RECEBE_NFE_XML = 'S'"),
             {{"CLIENTE", PCliente}});
        QStringList marcados;
        // Flagged addresses that are blank after trimming are skipped.
        for (; !sdsAux->Eof(); sdsAux->Next()) {
            const QString email = sdsAux->FieldByName(QStringLiteral("E_MAIL"))->AsString().trimmed();
            if (!email.isEmpty()) marcados << email;
        }
        sdsAux->Close();
        // Example: flagged "a@x" and "b@x" give "a@x;b@x". With nothing flagged, an empty work
        // address and home address "c@x", the result is "c@x".
        PEmails = !marcados.isEmpty() ? marcados.join(QLatin1Char(';')) : !trabalho.isEmpty() ? trabalho : casa;
        if (PEmails.isEmpty()) return false;
        // The text up to the first ";", or the whole text when there is only one address.
        PPrimeiroEmail = PEmails.section(QLatin1Char(';'), 0, 0);
        return true;
    } catch (...) {
        return false;
    }
}

bool TdmNotaFiscalEletronicaServer::RetornaXML(const QString& pNomeArquivo, QString& pArquivo) {
    pArquivo.clear();
    QFile arquivo(pNomeArquivo);
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = arquivo.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    // The raw bytes are decoded again, so the fallback does not depend on the failed UTF-8 result.
    if (utf8.hasError()) texto = QStringDecoder("windows-1252").decode(bytes);
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    for (QString& linha : linhas) {
        // Dropping the CR keeps CR LF input from becoming CR CR LF. Example: "a\nb\r\n" splits
        // into "a", "b\r" and "", and comes back as "a\r\nb\r\n". An empty file gives an empty
        // text and true.
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        pArquivo += linha + QStringLiteral("\r\n");
    }
    return true;
}

void TdmNotaFiscalEletronicaServer::GravaLogAcesso(int Empresa, int Revenda, double Requisicao, int Evento,
                                                   const QString& Tipo, const QString& ChaveAcesso,
                                                   const QString& Data, int Status, const QString& Motivo) {
    Q_UNUSED(Status);
    Q_UNUSED(Motivo);
    // Indexed by Evento; slot 0 is null because event 0 inserts and sets DTHR_GRAVA_APL instead.
    static const char* const kColunas[] = {nullptr,           "DTHR_LEITURA_SRV", "DTHR_GRAVA_SEFAZ",
                                           "DTHR_LEITURA_SEFAZ", "DTHR_GRAVA_SRV",   "DTHR_LEITURA_APL"};
    // The clone is owned here and destroyed on return. FConexaoAux points at it only until limpa
    // clears it, so it never outlives the clone.
    std::unique_ptr<TSQLConnection> clone = FSQLConnection->CloneConnection();
    FConexaoAux = clone.get();
    auto limpa = [&] {
        // Every step is taken, whatever the one before it did.
        try {
            sdsAux->Close();
        } catch (...) {
        }
        try {
            // Commits only when a transaction is open; this runs on the failure path too, before
            // the exception propagates.
            if (clone->InTransaction()) clone->Commit();
        } catch (...) {
        }
        try {
            clone->Close();
        } catch (...) {
        }
        // Gives sdsAux back, so later services that use it run on the module's connection again.
        sdsAux->SetSQLConnection(FSQLConnection);
        FConexaoAux = nullptr;
    };
    try {
        clone->Open();
        clone->StartTransaction();
        sdsAux->Close();
        sdsAux->SetSQLConnection(clone.get());
        // Clears parameters left from earlier texts so only those of the new statement exist.
        sdsAux->Params().Clear();
        QString sql;
        // Example: event 3 builds "update FAT_LOG_NFE set DTHR_LEITURA_SEFAZ = :DATAHORA where
        // ...". Events outside 0 to 5 leave the text empty, so nothing is executed, though the
        // clone's transaction is still opened and committed.
        if (Evento == 0)
            sql = QStringLiteral("insert into FAT_LOG_NFE (EMPRESA, REVENDA, REQUISICAO, TIPO, DTHR_GRAVA_APL, CHAVE_ACESSO) "
                                 "values (:EMPRESA, :REVENDA, :REQUISICAO, :TIPO, :DATAHORA, :CHAVE_ACESSO)");
        else if (Evento >= 1 && Evento <= 5)
            sql = QStringLiteral("update FAT_LOG_NFE set %1 = :DATAHORA where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                                 "and REQUISICAO = :REQUISICAO and TIPO = :TIPO")
                      .arg(QLatin1String(kColunas[Evento]));
        if (!sql.isEmpty()) {
            sdsAux->SetCommandText(sql);
            sdsAux->ParamByName(QStringLiteral("EMPRESA"))->SetAsInteger(Empresa);
            sdsAux->ParamByName(QStringLiteral("REVENDA"))->SetAsInteger(Revenda);
            sdsAux->ParamByName(QStringLiteral("REQUISICAO"))->SetAsFloat(Requisicao);
            sdsAux->ParamByName(QStringLiteral("TIPO"))->SetAsString(Tipo);
            // Only the insert text has a CHAVE_ACESSO parameter.
            if (Evento == 0) sdsAux->ParamByName(QStringLiteral("CHAVE_ACESSO"))->SetAsString(ChaveAcesso);
            // A date-time that cannot be read raises here; limpa then runs and the exception is
            // passed on.
            sdsAux->ParamByName(QStringLiteral("DATAHORA"))->SetAsDateTime(rtl::StrToDateTime(Data));
            sdsAux->ExecSQL();
        }
    } catch (...) {
        limpa();
        throw;
    }
    limpa();
}

// --- handlers -------------------------------------------------------------------------------------------------

void TdmNotaFiscalEletronicaServer::cdsWebServicesAfterInsert(TDataSet* DataSet) {
    // Defaults for a new web service row.
    DataSet->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("N"));
    DataSet->FieldByName(QStringLiteral("OPERACAO"))->SetAsString(QStringLiteral("S"));
}

// Each handler forwards to the standard handler of the same event.
void TdmNotaFiscalEletronicaServer::cdsPadraoAfterCancel(TDataSet* DataSet) { StandardAfterCancel(DataSet); }
void TdmNotaFiscalEletronicaServer::cdsPadraoAfterDelete(TDataSet* DataSet) { StandardAfterDelete(DataSet); }
void TdmNotaFiscalEletronicaServer::cdsPadraoAfterPost(TDataSet* DataSet) { StandardAfterPost(DataSet); }
void TdmNotaFiscalEletronicaServer::cdsPadraoReconcileError(TClientDataSet* DataSet, const EReconcileError& E,
                                                            TUpdateKind UpdateKind, TReconcileAction& Action) {
    StandardReconcileError(DataSet, E, UpdateKind, Action);
}
