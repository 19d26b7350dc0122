// The invoice header's date rules (document date by day, accounting journal with the time, consolidated month)
// on both header data sets, and the logged quick insertion of a customer.
#include <QDateTime>

#include "platform/data/values.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/billing/faturamento_fixture.h"

using namespace dal;

namespace {

// Day comes first and year last, defaulting to 2024: Dia(9, 3, 23, 59) is 9 March 2024 at
// 23:59:00.
QDateTime Dia(int dia, int mes, int hora = 0, int minuto = 0, int segundo = 0, int ano = 2024) {
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

// A quoted timestamp literal for the SQL in these tests.
QString Literal(const QDateTime& d) {
    return "'" + d.toString("yyyy-MM-dd hh:mm:ss") + "'";
}

// The three texts the header's post shows. They are compared exactly, accents included.
const QString kDocumento = "Data de entrada/saída não pode ser menor que a data do documento.";
const QString kDiario = "[Erro 2358] Data de Entrada/Saída não pode ser menor que a data do diário contábil.";
const QString kConsolidada =
    "Não é possível alterar o mês/ano da data de entrada/saída em uma nota fiscal já consolidada.";

} // namespace

// Headers written straight to the table, opened one at a time, then posted through either header
// data set.
class FaturamentoMovimento : public FaturamentoTest {
protected:
    // A header of number n with its document and entry/exit dates and status.
    void Capa(int n, const QDateTime& documento, const QDateTime& entradaSaida, const QString& status = "A") {
        // Key parts besides the number are fixed, so every header's logged key reads
        // "1-1-n-1-VS-1".
        Executa({QString("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                         "TIPO_TRANSACAO, CONTADOR, DTA_DOCUMENTO, DTA_ENTRADA_SAIDA, STATUS) values (1, 1, %1, '1', "
                         "'VS', 1, %2, %3, '%4')")
                     .arg(n)
                     .arg(Literal(documento), Literal(entradaSaida), status)});
    }
    // Closes before replacing the text and reopens, so the data set holds header n alone.
    void AbreCapa(TClientDataSet* cds, int n) {
        cds->Close();
        cds->CommandText = QString("select * from FAT_MOVIMENTO_CAPA where EMPRESA = 1 and NUMERO_NOTA_FISCAL = %1").arg(n);
        cds->Open();
    }
    // Moves the entry/exit date of the open header and posts: the message shown, empty when it was posted.
    QString MudaData(TClientDataSet* cds, const QDateTime& entradaSaida) {
        cds->Edit();
        cds->FieldByName("DTA_ENTRADA_SAIDA")->SetValue(entradaSaida);
        return Posta(cds);
    }
    QString Posta(TClientDataSet* cds) {
        try {
            // A refused post raises EAbort after one message. The data set is left editing, so
            // Cancel drops the change and returns it to browse.
            cds->Post();
        } catch (const rtl::EAbort&) {
            const QStringList m = Mensagens();
            EXPECT_EQ(m.size(), 1);
            EXPECT_NE(cds->State(), dsBrowse);
            cds->Cancel();
            return m.value(0);
        }
        // A post that passes is applied at once, leaving no pending change.
        EXPECT_EQ(cds->ChangeCount(), 0);
        return {};
    }
};

TEST_F(FaturamentoMovimento, HeaderDatesAgainstTheDocumentTheJournalAndTheConsolidatedMonth) {
    TdmFaturamento& f = Fat();
    struct Caso {
        const char* nome;
        QDateTime documento, antes, depois;
        QString status;
        // With a journal date, a new date must come after that date and time; the case at the same
        // second is refused.
        QDateTime diario;  // null: no journal row
        int usuario;
        QString mensagem;
    } casos[] = {
        {"same day, earlier time", Dia(10, 3, 18), Dia(10, 3, 18), Dia(10, 3, 10), "A", {}, 7, {}},
        {"the day before", Dia(10, 3), Dia(10, 3), Dia(9, 3, 23, 59), "A", {}, 7, kDocumento},
        {"on the journal's date and time", Dia(1, 3), Dia(1, 3), Dia(31, 3, 10), "A", Dia(31, 3, 10), 7, kDiario},
        {"a second after the journal", Dia(1, 3), Dia(1, 3), Dia(31, 3, 10, 0, 1), "A", Dia(31, 3, 10), 7, {}},
        {"the day after the journal", Dia(1, 3), Dia(1, 3), Dia(1, 4), "A", Dia(31, 3, 10), 7, {}},
        {"before the journal with right 121", Dia(1, 3), Dia(1, 3), Dia(20, 3), "A", Dia(31, 3, 10), 0, {}},
        {"no journal row", Dia(1, 1, 0, 0, 0, 1900), Dia(1, 1, 0, 0, 0, 1900), Dia(1, 1, 1, 0, 0, 1900), "A", {}, 7,
         {}},
        {"consolidated within its month", Dia(1, 3), Dia(15, 3), Dia(31, 3, 23), "F", {}, 7, {}},
        {"consolidated out of its month", Dia(1, 3), Dia(15, 3), Dia(1, 4), "F", {}, 7, kConsolidada},
        {"consolidated into another year", Dia(1, 3, 0, 0, 0, 2023), Dia(15, 3, 0, 0, 0, 2023), Dia(15, 3), "F", {},
         7, kConsolidada},
    };
    int n = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Emptied for every case, so only this case's journal row, if any, counts.
        Executa({"delete from FAT_NUMERACAO_LIVROS"});
        if (k.diario.isValid())
            Executa({"insert into FAT_NUMERACAO_LIVROS (EMPRESA, REVENDA, DTA_LIVRO_DIARIO) values (1, 1, " +
                     Literal(k.diario) + ")"});
        // The user is set per case, because the journal rule depends on it.
        aplicacao->SetUsuario(k.usuario);
        Capa(++n, k.documento, k.antes, k.status);
        // Both header data sets follow the same rules.
        TClientDataSet* cds = n % 2 ? f.cdsMovtoCapa : f.cdsMovtoCapaaux;
        AbreCapa(cds, n);
        EXPECT_EQ(MudaData(cds, k.depois), k.mensagem);
        // DataEntradaSaida keeps the date from before the edit, whether the post passed or was
        // refused.
        EXPECT_EQ(rtl::ToQDateTime(f.DataEntradaSaida), k.antes);
        // The table holds the new date only when no message was shown; otherwise it keeps the old
        // one.
        EXPECT_EQ(Valor(QString("select DTA_ENTRADA_SAIDA from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = %1").arg(n)),
                  ValueToText(k.mensagem.isEmpty() ? k.depois : k.antes));
        cds->Close();
    }
}

// An inserted consolidated header is compared with the header whose edit began last; a post through
// cdsMovtoCapaaux reads its own row, whatever cdsMovtoCapa holds (or closed).
TEST_F(FaturamentoMovimento, InsertedConsolidatedHeaderAndTheAuxiliaryDataSet) {
    TdmFaturamento& f = Fat();
    // Editing and cancelling header 1, dated 15 March, sets the date the inserted consolidated
    // headers are compared with.
    Capa(1, Dia(1, 3), Dia(15, 3));
    AbreCapa(f.cdsMovtoCapa, 1);
    f.cdsMovtoCapa->Edit();
    f.cdsMovtoCapa->Cancel();
    auto insere = [&](int numero, const QDateTime& data) {
        f.cdsMovtoCapa->Append();
        f.cdsMovtoCapa->FieldByName("EMPRESA")->SetAsInteger(1);
        f.cdsMovtoCapa->FieldByName("REVENDA")->SetAsInteger(1);
        f.cdsMovtoCapa->FieldByName("NUMERO_NOTA_FISCAL")->SetAsInteger(numero);
        f.cdsMovtoCapa->FieldByName("SERIE_NOTA_FISCAL")->SetAsString("1");
        f.cdsMovtoCapa->FieldByName("TIPO_TRANSACAO")->SetAsString("VS");
        f.cdsMovtoCapa->FieldByName("CONTADOR")->SetAsInteger(1);
        f.cdsMovtoCapa->FieldByName("STATUS")->SetAsString("F");
        f.cdsMovtoCapa->FieldByName("DTA_DOCUMENTO")->SetValue(Dia(1, 3));
        f.cdsMovtoCapa->FieldByName("DTA_ENTRADA_SAIDA")->SetValue(data);
        return Posta(f.cdsMovtoCapa);
    };
    // 20 April leaves the month of the 15 March reference, so the insert is refused; 20 March
    // stays in it and is posted.
    EXPECT_EQ(insere(2, Dia(20, 4)), kConsolidada);
    EXPECT_EQ(insere(3, Dia(20, 3)), QString());
    EXPECT_EQ(rtl::ToQDateTime(f.DataEntradaSaida), Dia(15, 3));  // an insert leaves it alone

    // The auxiliary data set posts its own header with cdsMovtoCapa closed, then with another header open there.
    Capa(4, Dia(10, 3), Dia(10, 3));
    f.cdsMovtoCapa->Close();
    // With cdsMovtoCapa closed, the auxiliary data set still finds its own header.
    AbreCapa(f.cdsMovtoCapaaux, 4);
    EXPECT_EQ(MudaData(f.cdsMovtoCapaaux, Dia(11, 3)), QString());
    Capa(5, Dia(25, 3), Dia(25, 3));
    // Header 5, dated 25 March, is open in cdsMovtoCapa. Posting 12 March through the auxiliary
    // data set is checked only against header 4's 10 March, so it passes.
    AbreCapa(f.cdsMovtoCapa, 5);
    EXPECT_EQ(MudaData(f.cdsMovtoCapaaux, Dia(12, 3)), QString());
    // 9 March falls before header 4's own document date.
    EXPECT_EQ(MudaData(f.cdsMovtoCapaaux, Dia(9, 3)), kDocumento);
    // Only posts that passed are logged: the insert of header 3 and two edits of header 4. The
    // refused insert and edit leave no log.
    EXPECT_EQ(Logs(), QStringList({"I FAT_MOVIMENTO_CAPA 1-1-3-1-VS-1", "A FAT_MOVIMENTO_CAPA 1-1-4-1-VS-1",
                                   "A FAT_MOVIMENTO_CAPA 1-1-4-1-VS-1"}));
}

// --- the quick insertion of a customer -----------------------------------------------------------------------

class FaturamentoCliente : public FaturamentoTest {
protected:
    // A new customer 10 with eleven more fields, the origin pair set on insert among them.
    void Preenche() {
        TdmFaturamento& f = Fat();
        // The parameter is set before opening, for customer 10.
        f.cdsIncluiCliente->Params().ParamByName("CLIENTE")->SetAsInteger(10);
        f.cdsIncluiCliente->Open();
        f.cdsIncluiCliente->Append();
        const QVariantMap valores{{"CLIENTE", 10},
                                  {"NOME", "JOANA D'ÁVILA"},
                                  {"CIDADE", "CURITIBA"},
                                  {"CEP", 80000000},
                                  {"CATEGORIA", 3},
                                  {"FISJUR", "F"},
                                  {"DDD_TELEFONE", 41},
                                  {"TELEFONE", 33330000},
                                  {"E_MAIL_CASA", "joana@exemplo.com.br"}};
        // The fields are set in the map's key order; the logged order shown below differs from it.
        for (auto it = valores.begin(); it != valores.end(); ++it)
            f.cdsIncluiCliente->FieldByName(it.key())->SetValue(it.value());
    }
};

TEST_F(FaturamentoCliente, ANewCustomerLogsEveryFilledField) {
    // Dealer 2, so the origin dealer and the log's dealer can be told apart from company 1.
    aplicacao->SetRevenda(2);
    Preenche();
    // The insert sets the origin fields from the session: ORIGEM "A", company 1 and dealer 2.
    Fat().cdsIncluiCliente->Post();
    EXPECT_EQ(Valor("select NOME || '|' || ORIGEM || '|' || EMPRESA_ORIGEM || '|' || REVENDA_ORIGEM from FAT_CLIENTE"),
              "JOANA D'ÁVILA|A|1|2");
    // One log header for the insert, with company 1, dealer 2 and the session's user 7.
    EXPECT_EQ(Valor("select count(*) || ' ' || min(TIPO_ALTERACAO) || ' ' || min(TABELA) || ' ' || min(EMPRESA) || "
                    "' ' || min(REVENDA) || ' ' || min(USUARIO) from GER_LOG_CADASTROS"),
              "1 I FAT_CLIENTE 1 2 7");
    // Twelve items: the nine filled fields and the three origin fields. The key field comes first,
    // the rest follow by name, and each has an empty before value.
    EXPECT_EQ(ItensLog(), QStringList({"I FAT_CLIENTE CLIENTE:  -> 10", "I FAT_CLIENTE CATEGORIA:  -> 3",
                                       "I FAT_CLIENTE CEP:  -> 80000000", "I FAT_CLIENTE CIDADE:  -> CURITIBA",
                                       "I FAT_CLIENTE DDD_TELEFONE:  -> 41",
                                       "I FAT_CLIENTE EMPRESA_ORIGEM:  -> 1",
                                       "I FAT_CLIENTE E_MAIL_CASA:  -> joana@exemplo.com.br",
                                       "I FAT_CLIENTE FISJUR:  -> F", "I FAT_CLIENTE NOME:  -> JOANA D'ÁVILA",
                                       "I FAT_CLIENTE ORIGEM:  -> A", "I FAT_CLIENTE REVENDA_ORIGEM:  -> 2",
                                       "I FAT_CLIENTE TELEFONE:  -> 33330000"}));
    // Every item carries the same key content, the customer number 10.
    EXPECT_EQ(Valor("select count(distinct CONTEUDO_CHAVE) || ' ' || min(CONTEUDO_CHAVE) from GER_LOG_CADASTROS_ITENS"),
              "1 10");
}

// A log statement that fails leaves no log at all, reaches the caller, and the customer is not posted; inside the
// caller's transaction the log goes with it.
TEST_F(FaturamentoCliente, TheLogIsAllOrNothing) {
    // A trigger that refuses only the log item for CIDADE, so the failure comes part-way through
    // the items.
    Executa({"create exception E_LOG_TESTE 'log recusado'",
             "create trigger T_LOG_TESTE for GER_LOG_CADASTROS_ITENS before insert as begin "
             "if (new.CAMPO = 'CIDADE') then exception E_LOG_TESTE; end"});
    Preenche();
    QString mensagem;
    try {
        Fat().cdsIncluiCliente->Post();
    } catch (const rtl::Exception& e) {
        mensagem = e.Message;
    }
    // The trigger is dropped before any check, so a failing expectation cannot leave it behind for
    // later tests.
    Executa({"drop trigger T_LOG_TESTE", "drop exception E_LOG_TESTE"});
    EXPECT_TRUE(mensagem.contains("log recusado")) << mensagem.toStdString();
    // The refused post leaves the data set inserting, so the same row can be posted again.
    EXPECT_EQ(Fat().cdsIncluiCliente->State(), dsInsert);
    // Neither the header, the items logged before CIDADE, nor the customer remain.
    EXPECT_EQ(Conta("select count(*) from GER_LOG_CADASTROS"), 0);
    EXPECT_EQ(Conta("select count(*) from GER_LOG_CADASTROS_ITENS"), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_CLIENTE"), 0);

    // Posted now inside the caller's transaction, which the caller rolls back.
    ASSERT_TRUE(conexao->IniciaTransacao());
    Fat().cdsIncluiCliente->Post();
    // With the trigger gone, all twelve items are written inside the transaction.
    EXPECT_EQ(Conta("select count(*) from GER_LOG_CADASTROS_ITENS"), 12);
    // Rolling back removes the log header and the customer along with the items.
    ASSERT_TRUE(conexao->RollbackTransacao());
    EXPECT_EQ(Conta("select count(*) from GER_LOG_CADASTROS"), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_CLIENTE"), 0);
}
