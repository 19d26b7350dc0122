// Rental documents and the outside credit check on the server side: the form models of a rental invoice and of
// its bank slip, the consistency of rental invoices with the contract movements they bill (left as an internal
// message) and the customer's credit limit asked of the outside ERP through its command queue.
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "data/general/mensagem_interna.h"
#include "data/general/numeracao.h"
#include "platform/data/run_in_transaction.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// The session's company, or 0 when there is no session object; every query of this file filters by
// it.
int EmpresaSessao() {
    return Aplicacao ? Aplicacao->Empresa() : 0;
}
// The session's dealer, or 0 without a session; it is paired with EmpresaSessao in every filter.
int RevendaSessao() {
    return Aplicacao ? Aplicacao->Revenda() : 0;
}

// The subject by which ConsisteMovimentosLocacoes finds, replaces and writes its own report
// message.
const QString kAssuntoLocacoes = QStringLiteral("[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]");
// The report's line break: carriage return and line feed, two characters.
const QString kQuebra = QStringLiteral("\r\n");
// GER_MENSAGEM.MENSAGEM holds 2000 characters: a longer report is cut and says so.
constexpr int kTamanhoRelatorio = 1956;
// Milliseconds between two polls of the command queue. With it, 2 * wait + 1 polls span the
// configured wait in seconds; for example, 45 seconds gives 91 polls and 90 pauses of 500 ms.
constexpr int kIntervaloSAP = 500;

} // namespace

// --- form models ------------------------------------------------------------------------------------------

int TdmFuncoesGeraisServer::FormularioLocacao(const QString& coluna, const QString& PTransacao, int PContato) {
    // Both form look-ups share this code and differ only in the LOC_PARAMETRO column read. Any
    // failure gives 0, the same as "no model".
    try {
        const QString chave = QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(EmpresaSessao()) +
                              QStringLiteral(" and REVENDA = ") + rtl::IntToStr(RevendaSessao());
        TSQLDataSet* ds = Abre(sdsAux, QStringLiteral("select DISTINCT MODALIDADE from FAT_MOVIMENTO_CAPA") + chave +
                                           QStringLiteral(" and TIPO_TRANSACAO = ") + rtl::QuotedStr(PTransacao) +
                                           QStringLiteral(" and CONTATO = ") + rtl::IntToStr(PContato));
        // The movements of that transaction type and contact count as rental only when they all
        // share one modality and it is "O". No rows, or a mix of "O" and another modality, gives 0
        // without reading the parameters.
        const bool locacao = ds->RecordCount() == 1 && ds->Fields()[0]->AsString() == QLatin1String("O");
        ds->Close();
        if (!locacao) return 0;
        // coluna goes into the SQL as it stands; only the fixed column names of the two callers
        // below reach it.
        Abre(sdsAux, QStringLiteral("select ") + coluna + QStringLiteral(" from LOC_PARAMETRO") + chave);
        // A dealer with no parameter row gets model 0.
        const int modelo = sdsAux->Eof() ? 0 : sdsAux->Fields()[0]->AsInteger();
        sdsAux->Close();
        return modelo;
    } catch (const std::exception&) {
        // The work data set is closed on failure too, so the next user of sdsAux finds it closed.
        sdsAux->Close();
        return 0;
    }
}

int TdmFuncoesGeraisServer::BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato) {
    return FormularioLocacao(QStringLiteral("MODELO_NFLOCACAO"), PTransacao, PContato);
}

int TdmFuncoesGeraisServer::BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato) {
    return FormularioLocacao(QStringLiteral("MODELO_BLOQUETO"), PTransacao, PContato);
}

// --- rental consistency -----------------------------------------------------------------------------------

QString TdmFuncoesGeraisServer::RelatorioLocacoes() {
    // Lists the dealer's rental invoices (modality "O") whose total differs from the sum of their
    // billed movements (FATURAR = 'S'). Credits ("C") are added and every other nature is
    // subtracted. Example: credits 100 and 20 with a debit of 30 give 90, so a total of 90 matches
    // and a total of 80 is listed. An invoice with no billed movement compares with -1, so it is
    // listed unless its total is -1.
    TSQLDataSet* ds = Abre(
        Sds("sdsAux2"),
        QStringLiteral(
            "select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, "
            "FMC.CONTADOR, FMC.STATUS from FAT_MOVIMENTO_CAPA FMC where FMC.EMPRESA = ") +
            rtl::IntToStr(EmpresaSessao()) + QStringLiteral(" and FMC.REVENDA = ") + rtl::IntToStr(RevendaSessao()) +
            QStringLiteral(
                " and FMC.MODALIDADE = 'O' and FMC.TOT_NOTA_FISCAL <> coalesce((select sum(case when "
                "LTL.NATUREZA = 'C' then LCM.VAL_LANCAMENTO else -LCM.VAL_LANCAMENTO end) "
                "from LOC_CONTRATO_MOVIMENTO LCM inner join LOC_TIPO_LANCAMENTO LTL on (LTL.EMPRESA = LCM.EMPRESA "
                "and LTL.REVENDA = LCM.REVENDA and LTL.TIPO_LANCAMENTO = LCM.TIPO_LANCAMENTO) "
                "where LCM.EMPRESA = FMC.EMPRESA and LCM.REVENDA = FMC.REVENDA "
                "and LCM.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL and LCM.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL "
                "and LCM.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and LCM.CONTADOR = FMC.CONTADOR "
                "and LTL.FATURAR = 'S'), -1) "
                "order by FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.CONTADOR"));
    QString relatorio;
    // When there is no inconsistency the report stays empty, which the caller takes as nothing to
    // tell.
    if (!ds->Eof()) {
        const QString separador = QStringLiteral("+------+------+--------------+-------+--------+-------+");
        relatorio = QStringLiteral("+-----------------------------------------------------+") + kQuebra +
                    QStringLiteral("|Inconsistências de movimentações de locações         |") + kQuebra + separador +
                    kQuebra + QStringLiteral("| Emp. | Rev. | Nota         | Série | Trans. | Cont. |") + kQuebra +
                    separador + kQuebra;
        struct Coluna {
            const char* campo;
            int largura;
        };
        // The widths match the header cells: each cell is "| " or " | " plus the aligned text, so
        // width 4 plus its two spaces fills the six dashes of "+------+".
        const Coluna colunas[] = {{"EMPRESA", 4},           {"REVENDA", 4},        {"NUMERO_NOTA_FISCAL", 12},
                                  {"SERIE_NOTA_FISCAL", 5}, {"TIPO_TRANSACAO", 6}, {"CONTADOR", 5}};
        // Rows arrive in invoice number, series, transaction and counter order.
        for (; !ds->Eof(); ds->Next()) {
            QString linha;
            for (const Coluna& c : colunas)
                linha += (linha.isEmpty() ? QStringLiteral("| ") : QStringLiteral(" | ")) +
                         AlinhaTexto(ds->FieldByName(QLatin1String(c.campo))->AsString(), c.largura, QLatin1Char('E'));
            relatorio += linha + QStringLiteral(" |") + kQuebra;
        }
        relatorio += separador;
    }
    ds->Close();
    // Example of the cut: 1956 characters, a line break (2) and the 42-character notice make
    // exactly 2000.
    if (relatorio.size() > kTamanhoRelatorio)
        relatorio =
            relatorio.left(kTamanhoRelatorio) + kQuebra + QStringLiteral("Resultado maior que o tamanho permitido...");
    return relatorio;
}

void TdmFuncoesGeraisServer::ConsisteMovimentosLocacoes(TDBXCallback* cbPfMensagem) {
    // The dealer's consistency method; only its first character counts.
    TSQLDataSet* aux = Abre(Sds("sdsAuxiliar"), QStringLiteral("select METODO_CONSISTE_MOV from LOC_PARAMETRO where "
                                                               "EMPRESA = ") +
                                                    rtl::IntToStr(EmpresaSessao()) + QStringLiteral(" and REVENDA = ") +
                                                    rtl::IntToStr(RevendaSessao()));
    const QString metodo = aux->Eof() ? QString() : aux->Fields()[0]->AsString().left(1);
    aux->Close();
    // No parameter row, an empty method, or a letter other than A, E, L or N turns the check off
    // before the report query runs.
    if (metodo.isEmpty() || !QStringLiteral("AELN").contains(metodo)) return;
    const QString relatorio = RelatorioLocacoes();
    // An all-blank report means no inconsistency: nothing is written or sent, and any earlier
    // message stays.
    if (rtl::Trim(relatorio).isEmpty()) return;
    // The sender is the session's user (0 without a session); the message goes to user 0.
    const int origem = Aplicacao ? Aplicacao->Usuario() : 0;
    // A and E store the message with situation "L", and L and N store it with "N". Only A and L
    // also warn at the end, so E stores silently with "L" and N stores silently with "N".
    const QString situacao =
        metodo == QLatin1String("A") || metodo == QLatin1String("E") ? QStringLiteral("L") : QStringLiteral("N");
    const QDateTime quando = rtl::ToQDateTime(Aplicacao ? Aplicacao->DataHora(false, true) : rtl::Now());
    // The earlier message goes and the new one comes in one transaction: a failure keeps the earlier one.
    RunAllOrNothing(Conexao(), QStringLiteral("CONSISTE_LOCACOES"), [&] {
        const QString anteriores =
            QStringLiteral(" from GER_MENSAGEM where USUARIO_ORIGEM = :ORIGEM and USUARIO_DESTINO = 0 and ASSUNTO = "
                           ":ASSUNTO and SITUACAO in ('L', 'N')");
        // Counts the earlier reports of this sender and subject that are still in situation L or
        // N.
        Abre(aux, QStringLiteral("select count(*)") + anteriores, {{"ORIGEM", origem}, {"ASSUNTO", kAssuntoLocacoes}});
        const int quantos = aux->Fields()[0]->AsInteger();
        aux->Close();
        // An earlier report is deleted only when there is exactly one; with none or several, the
        // new one is added beside them.
        if (quantos == 1) {
            aux->SetCommandText(QStringLiteral("delete") + anteriores);
            aux->ParamByName(QStringLiteral("ORIGEM"))->SetValue(origem);
            aux->ParamByName(QStringLiteral("ASSUNTO"))->SetValue(kAssuntoLocacoes);
            aux->ExecSQL();
        }
        // Written on the same connection inside the transaction, so the delete and this insert
        // commit together.
        GravaMensagemInterna(Conexao(), {.Momento = quando,
                                         .Origem = origem,
                                         .Destino = 0,
                                         .Assunto = kAssuntoLocacoes,
                                         .Mensagem = relatorio,
                                         .Situacao = situacao});
    });
    // Only methods A and L warn the caller through the callback; E and N only leave the message.
    if (metodo == QLatin1String("A") || metodo == QLatin1String("L"))
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtWarning"),
                      QStringLiteral("Encontrada inconsistências nas referências das Notas Fisicais de locações com as "
                                     "movimentações dos contratos."));
}

// --- outside credit check ---------------------------------------------------------------------------------

bool TdmFuncoesGeraisServer::VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado,
                                                double& pVlrDisponivel, int& pCodClienteFaturamento) {
    // Every output starts at zero and the billing customer starts as the asked customer, which is
    // what a failed check returns (with the limit set to -1 on a timeout).
    pVlrLimite = pVlrUtilizado = pVlrDisponivel = 0;
    pCodClienteFaturamento = pCliente;
    bool ok = true;
    const QString cliente = rtl::IntToStr(pCliente);

    // The integration works on a connection of its own: the command and its number are committed before the
    // first poll, and every poll reads what has been committed since. Inside the caller's transaction that
    // takes a connection beside the caller's.
    TSQLConnection* principal = Conexao();
    std::unique_ptr<TSQLConnection> clone;
    TSQLConnection* fila = principal;
    int id = 0;
    try {
        // A command inserted inside the caller's open transaction would stay invisible to the
        // integration until the caller commits, so a cloned connection of its own carries the
        // queue.
        if (principal->InTransaction()) {
            clone = principal->CloneConnection();
            clone->Open();
            fila = clone.get();
        }
        // The command's number comes from the numerator inside this transaction. A failed insert
        // throws, the transaction is undone, and id stays 0 with ok false.
        id = RunInTransaction(fila, [&] {
            const int numero = NumeroValido(dmGeralServer->BuscaProximoNumeroTran(
                                                fila, 1, 1, QStringLiteral("IWS_COMANDO"), QStringLiteral("ID"), 1),
                                            QStringLiteral("IWS_COMANDO"), QStringLiteral("ID"));
            if (!ExecutaDML(fila, QStringLiteral("insert into IWS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL) values (") +
                                      rtl::IntToStr(numero) + QStringLiteral(", 'LIM CRED', ") +
                                      rtl::QuotedStr(cliente) + QLatin1Char(')')))
                throw rtl::EDatabaseError(sPvMensagemErro);
            return numero;
        });
    } catch (const std::exception&) {
        ok = false;
    }

    // Seconds to wait for the answer: 45 when the dealer has no row, otherwise TEMPOESPERA_SAP as
    // stored.
    int espera = 45;
    try {
        Abre(sdsAux, QStringLiteral("select TEMPOESPERA_SAP from GER_REVENDA where EMPRESA = ") +
                         rtl::IntToStr(EmpresaSessao()) + QStringLiteral(" and REVENDA = ") +
                         rtl::IntToStr(RevendaSessao()));
        if (!sdsAux->Eof()) espera = sdsAux->Fields()[0]->AsInteger();
    } catch (const std::exception&) {
        ok = false;
    }
    // Closed on success and on failure alike.
    sdsAux->Close();

    // The polls and the answer are read on the queue's connection.
    TSQLDataSet* ds = Sds("sdsAux1");
    // The polls must run on the queue's connection to see the command's status; the data set is
    // set back to the main connection before returning.
    ds->SetSQLConnection(fila);
    bool esgotado = false;
    QString codigo;
    if (ok) {
        // The command counts as answered once its STATUS is filled.
        const QString status = QStringLiteral("select STATUS from IWS_COMANDO where PROCESSO = 'LIM CRED' and ID = ") +
                               rtl::IntToStr(id) + QStringLiteral(" and STATUS is not null");
        bool respondeu = false;
        // The first poll runs at once and each later one after a pause. A failing poll sets ok
        // false, but the polls go on until an answer comes or the count runs out.
        for (int consulta = 0; consulta < 2 * espera + 1 && !respondeu; ++consulta) {
            if (consulta > 0) os::Sleep(kIntervaloSAP);
            try {
                Abre(ds, status);
                respondeu = !ds->Eof();
            } catch (const std::exception&) {
                ok = false;
            }
            ds->Close();
        }
        // On a timeout ok becomes false, and the limit is set to -1 at the end, which sets a
        // timeout apart from other failures.
        esgotado = !respondeu;
        if (esgotado) ok = false;
    }
    if (ok) {
        try {
            // The latest answer for the customer.
            Abre(ds, QStringLiteral("select MESSAGE_V1, MESSAGE_V2, MESSAGE_V3, MESSAGE_V4 from IWS_SAP_RETORNO "
                                    "where ID_REGISTRO = ") +
                         rtl::QuotedStr(QStringLiteral("LC") + cliente) +
                         QStringLiteral(" order by ID_SAP_RETORNO desc"));
            // Answers are keyed by "LC" plus the customer number (customer 123 gives 'LC123') and
            // read newest first. No answer at all is a failure.
            if (ds->Eof()) {
                ok = false;
            } else {
                // MESSAGE_V1 to V3 give the limit, the used amount and the available amount, in
                // that order. Points become commas before the conversion. A text that does not
                // convert makes ok false, while the other values are still read.
                double* valores[] = {&pVlrLimite, &pVlrUtilizado, &pVlrDisponivel};
                for (int i = 0; i < 3; ++i) {
                    const QString texto =
                        rtl::Trim(ds->Fields()[i]->AsString()).replace(QLatin1Char('.'), QLatin1Char(','));
                    if (!rtl::TryStrToFloat(texto, *valores[i])) ok = false;
                }
                const QString v4 = rtl::Trim(ds->Fields()[3]->AsString());
                const qsizetype arroba = v4.indexOf(QLatin1Char('@'));
                // MESSAGE_V4 holds the ERP customer code before "@": "0000123@X" gives code
                // "0000123". Without "@" the code is empty.
                codigo = arroba < 0 ? QString() : v4.left(arroba);
                // An "X" right after "@" makes ok false, though the values already read stay in
                // the outputs.
                if (arroba < v4.size() - 1 && v4[arroba + 1] == QLatin1Char('X')) ok = false;
                // The customer of the ERP code, whatever the values and the mark gave.
                try {
                    Abre(sdsAux, QStringLiteral("select CLIENTE from FAT_CLIENTE where COD_CLIENTE_SAP = ") +
                                     rtl::QuotedStr(codigo));
                    // A code that matches no customer keeps the asked customer as the billing
                    // customer.
                    if (!sdsAux->Eof()) pCodClienteFaturamento = sdsAux->Fields()[0]->AsInteger();
                } catch (const std::exception&) {
                    ok = false;
                }
                sdsAux->Close();
            }
        } catch (const std::exception&) {
            ok = false;
        }
        ds->Close();
    }
    // The shared data set goes back to the main connection before the clone, if any, is closed
    // when the function returns.
    ds->SetSQLConnection(principal);
    // Set last, so a timeout always reports a limit of -1.
    if (esgotado) pVlrLimite = -1;
    return ok;
}
