// Recording a send's outcome: the history row, the header's NF-e columns and the XML columns.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QThread>
#include <future>
#include <thread>

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/nfe/fixture.h"

namespace {

using M = TdmNotaFiscalEletronicaServer;

// Fixture for recording a send's outcome. Each test starts from one seeded invoice plus an
// FAT_MOVIMENTO_NFE row holding known old values. That lets the tests tell which columns an
// outcome overwrote and which it kept.
class Registro : public NfeModuloTest {
protected:
    // Base SetUp must run first, since the seeding and the insert use its connection and module.
    void SetUp() override {
        NfeModuloTest::SetUp();
        SemeiaNota();
        // These old strings are the baseline that later checks expect to survive whenever an
        // outcome brings no XML or leaves an optional value empty.
        Executa({"insert into FAT_MOVIMENTO_NFE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                 "TIPO_TRANSACAO, CONTADOR, XML_NFE, XML_NFE_DPEC, NFCE_DANFE, NFCE_URL_DANFE) values "
                 "(1, 1, 4321, '1', 'P21', 0, 'antigo', 'dpec antigo', 'danfe antigo', 'url antiga')"});
    }

    // An outcome of invoice 4321 with the given values; the rest not given.
    struct Resultado {
        // The defaults describe an authorized outcome, so a test overrides only the fields it
        // examines. The default motivo appears in every expected history text of the first test,
        // whatever the status.
        QString status = "100", motivo = "Autorizado o uso da NF-e", situacao = "A";
        // An empty string means "not given": the tests show such values leave their header or XML
        // columns untouched.
        QString xml, xmlDpec, danfe, url, recibo, protocolo, forma, nroDpec;
        // Zero means no DPEC registration time.
        rtl::TDateTime dthrDpec = 0;
    };
    // Always targets invoice {1, 1, 4321, "1", "P21"} with kChave and 12345. The first test shows
    // 12345 lands in both NFE_COD_MUMERICO and NFE_LOTE_ENVIO. The call's argument order differs
    // from the struct's field order, so edit both sides together.
    void Atualiza(const Resultado& r) {
        modulo->AtualizaSituacaoNfe({1, 1, 4321, "1", "P21"}, kChave, r.recibo, r.protocolo, r.danfe, r.url, r.xmlDpec,
                                    r.forma, r.xml, 12345, r.dthrDpec, r.nroDpec, r.motivo, r.status, r.situacao);
    }
    // The argument is a raw SQL expression, so callers can join several columns with || and
    // coalesce and compare them in one string.
    QString Capa(const QString& colunas) {
        return Valor("select " + colunas + " from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321");
    }
    QString Xml(const QString& colunas) {
        return Valor("select " + colunas + " from FAT_MOVIMENTO_NFE where NUMERO_NOTA_FISCAL = 4321");
    }
    // Filters by SEQUENCIA alone, so callers only ask for numbers held by a single row. In the
    // per-invoice numbering test, number 1 exists in two series and is never queried.
    QString Historico(const QString& coluna, int sequencia) {
        return Valor(QString("select %1 from FAT_MOVIMENTO_NFE_HISTORICO where SEQUENCIA = %2").arg(coluna).arg(sequencia));
    }

    // Passed as the access key and expected back verbatim in NFE_CHAVE_ACESSO, CHAVE_NFE and the
    // history text.
    const QString kChave = "35160398765432000198550010000043211100043216";
    // Fixes the current time for the whole test. The receipt timestamp checked in the second test
    // equals this clock value.
    rtl::ScopedClock relogio{QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33))};
};

// History texts begin with "Aplicacao: [name]". Using the running binary's file name keeps the
// expectations independent of where the tests run.
QString NomePrograma() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

}  // namespace

TEST_F(Registro, EachOutcomeWritesItsHistoryAndHeaderColumns) {
    // A null in any of the four columns would make the whole concatenation null, so one comparison
    // proves every one was written.
    const QString semFalta = "NFE_COD_MUMERICO || '|' || NFE_LOTE_ENVIO || '|' || NFE_CHAVE_ACESSO || '|' || NFE_SITUACAO";
    // No separator, so "SS" means both flags are S. INTEGRACAO_LIVRO_FISCAL is nulled before each
    // case, so "NN" proves the outcome wrote N into it.
    const QString livros = "INTEGRACAO_LIVRO_FISCAL || INTEGRA_SPED_PIS_COFINS";
    // Status and situation passed in, expected CSTAT, expected book flags and the expected last
    // line of the history text. CSTAT stays null for the statuses "M0020", "" and "0".
    const struct {
        const char* status;
        const char* situacao;
        const char* cstat;  // "-": untouched (null)
        const char* livros;
        const char* frase;
    } casos[] = {
        {"100", "A", "100", "SS", "Protocolo: [135160000000001]"},
        {"999", "V", "999", "NN", "NF-e com problema de validação dos dados."},
        {"M0020", "E", "-", "NN", "NF-e não pode ser enviada/consultada por problema técnico."},
        {"", "C", "-", "SS", "NF-e foi enviada em contingência DPEC."},
        {"110", "D", "110", "SS", "NF-e denegada."},
        {"225", "R", "225", "SS", "NF-e rejeitada."},
        {"0", "P", "-", "SS", ""},
    };
    // Each outcome adds one history row, so the n-th case's row carries number n.
    int sequencia = 0;
    for (const auto& c : casos) {
        // Every case writes the same header row, so without this reset a CSTAT left by the
        // previous case would hide one the current case did not touch.
        Executa({"update FAT_MOVIMENTO_CAPA set CSTAT = null, INTEGRACAO_LIVRO_FISCAL = null"});
        Resultado r;
        r.status = c.status;
        r.situacao = c.situacao;
        // The 100 case's phrase quotes this protocol.
        r.protocolo = "135160000000001";
        Atualiza(r);
        ++sequencia;
        const std::string caso = std::string(c.situacao) + " " + c.status;
        EXPECT_EQ(Capa("coalesce(cast(CSTAT as varchar(10)), '-')"), c.cstat) << caso;
        EXPECT_EQ(Capa(livros), c.livros) << caso;
        EXPECT_EQ(Capa(semFalta), "12345|12345|" + kChave + "|" + c.situacao) << caso;
        // The middle line always carries the default motivo. For the "0"/P case the phrase is
        // empty, so the text ends with the CRLF.
        EXPECT_EQ(Historico("OBSERVACAO", sequencia),
                  "Aplicacao: [" + NomePrograma() + "] - Chave: [" + kChave + "]\r\nStatus: [" + c.status +
                      "]-[Autorizado o uso da NF-e]\r\n" + QString::fromUtf8(c.frase))
            << caso;
    }
    // The history rows of the invoice are numbered from 1, with counter 0, the session's user and the key.
    EXPECT_EQ(Valor("select count(*) || '|' || min(SEQUENCIA) || '|' || max(SEQUENCIA) || '|' || max(CONTADOR) || '|' "
                    "|| min(USUARIO) || '|' || min(CHAVE_NFE) from FAT_MOVIMENTO_NFE_HISTORICO"),
              "7|1|7|0|7|" + kChave);
    // The movement time is filled in, though its value is not compared.
    EXPECT_FALSE(Historico("DTHR_MOVIMENTO", 1).isEmpty());
    // No XML: the XML columns keep their values.
    EXPECT_EQ(Xml("cast(XML_NFE as varchar(20)) || '|' || XML_NFE_DPEC || '|' || NFCE_DANFE || '|' || NFCE_URL_DANFE"),
              "antigo|dpec antigo|danfe antigo|url antiga");
}

TEST_F(Registro, OptionalHeaderValuesAreWrittenOnlyWhenGiven) {
    // Non-empty seeds distinguish "left untouched" from "blanked".
    Executa({"update FAT_MOVIMENTO_CAPA set NFE_RECIBO_SEFAZ = 'r0', NFE_PROTOCOLO_EMISSAO = 'p0', NFE_XMOTIVO = 'm0', "
             "DPEC_NRO_REGISTRO = 'd0', NFE_FORMA_ENVIO = 'f0'"});
    Resultado r;
    // An empty motivo counts as not given, so NFE_XMOTIVO keeps 'm0'.
    r.motivo = "";
    Atualiza(r);
    EXPECT_EQ(Capa("NFE_RECIBO_SEFAZ || NFE_PROTOCOLO_EMISSAO || NFE_XMOTIVO || DPEC_NRO_REGISTRO || NFE_FORMA_ENVIO"),
              "r0p0m0d0f0");
    // With no receipt the receipt time stays null.
    EXPECT_EQ(Capa("coalesce(cast(NFE_DATA_HORA_RECIBO as varchar(30)), '-')"), "-");

    r.recibo = "351000012345678";
    r.protocolo = "135160000000001";
    r.motivo = QString(290, 'm') + "0123456789";  // 300 characters
    // The quote must be stored as a literal character, not end the SQL string.
    r.nroDpec = "O'Reg";
    r.dthrDpec = rtl::EncodeDate(2016, 3, 4) + rtl::EncodeTime(10, 11, 12, 0);
    r.forma = "DPEC";
    Atualiza(r);
    EXPECT_EQ(Capa("NFE_RECIBO_SEFAZ || '|' || NFE_PROTOCOLO_EMISSAO || '|' || DPEC_NRO_REGISTRO || '|' || NFE_FORMA_ENVIO"),
              "351000012345678|135160000000001|O'Reg|DPEC");
    EXPECT_EQ(Capa("NFE_XMOTIVO"), QString(255, 'm'));
    EXPECT_EQ(Capa("cast(NFE_DATA_HORA_RECIBO as varchar(30)) || '|' || cast(DPEC_DTHR_REGISTRO as varchar(30))"),
              "2016-03-05 14:02:33.0000|2016-03-04 10:11:12.0000");

    // Series and type are quoted: a quote in them cannot reach other rows.
    modulo->AtualizaSituacaoNfe({1, 1, 4321, "x'or'", "P21"}, "x", "", "", "", "", "", "", "", 1, 0, "", "m",
                                "1", "R");
    // 'A' came from the previous call. 'R' here would mean the quoted series reached this
    // invoice's row.
    EXPECT_EQ(Capa("NFE_SITUACAO"), "A");
}

// The XML update writes XML_NFE (windows-1252 bytes) and each optional column only when its value is given.
TEST_F(Registro, TheXmlUpdateWritesTheColumnsOfItsMarkers) {
    const QString xml = "<NFe><xNome>Conceição</xNome></NFe>";
    // Three bits give all eight subsets of the optional columns. For example, 5 sets the DPEC XML
    // and the URL while NFCE_DANFE stays "danfe antigo".
    for (int combinacao = 0; combinacao < 8; ++combinacao) {
        // Each combination writes columns, so the old values are restored before the next one.
        Executa({"update FAT_MOVIMENTO_NFE set XML_NFE = 'antigo', XML_NFE_DPEC = 'dpec antigo', "
                 "NFCE_DANFE = 'danfe antigo', NFCE_URL_DANFE = 'url antiga'"});
        Resultado r;
        r.xml = xml;
        const bool dpec = combinacao & 1, danfe = combinacao & 2, url = combinacao & 4;
        if (dpec) r.xmlDpec = "<retDPEC>ç</retDPEC>";
        if (danfe) r.danfe = "JVBERi0xLjQ=";
        if (url) r.url = "https://nfce.local/danfe?c=1&d=2";
        Atualiza(r);
        // Read raw so the stored bytes are compared, not text decoded by the driver. Each accented
        // character must be one byte.
        const QByteArray bytes = Bruto("select XML_NFE from FAT_MOVIMENTO_NFE").toByteArray();
        EXPECT_EQ(bytes, QByteArray("<NFe><xNome>Concei\xe7\xe3o</xNome></NFe>")) << combinacao;
        EXPECT_EQ(Xml("XML_NFE_DPEC"), dpec ? "<retDPEC>ç</retDPEC>" : "dpec antigo") << combinacao;
        EXPECT_EQ(Xml("NFCE_DANFE"), danfe ? "JVBERi0xLjQ=" : "danfe antigo") << combinacao;
        EXPECT_EQ(Xml("NFCE_URL_DANFE"), url ? "https://nfce.local/danfe?c=1&d=2" : "url antiga") << combinacao;
    }
    // A blank XML is no XML.
    Executa({"update FAT_MOVIMENTO_NFE set NFCE_URL_DANFE = 'url antiga'"});
    Resultado r;
    // Whitespace only counts as no XML. The URL given with it is then not written either, since
    // the optional columns go with the XML update.
    r.xml = "  \r\n";
    r.url = "https://outra";
    Atualiza(r);
    EXPECT_EQ(Xml("NFCE_URL_DANFE"), "url antiga");
}

// One outcome is all or nothing: a failing XML update leaves neither the history row nor the header update.
TEST_F(Registro, AFailingXmlUpdateLeavesNothingBehind) {
    // From here the XML update fails, as the next line expects.
    InjetaFalha("FAT_MOVIMENTO_NFE");
    Resultado r;
    r.xml = "<NFe/>";
    EXPECT_THROW(Atualiza(r), rtl::EDatabaseError);
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_NFE_HISTORICO"), "0");
    EXPECT_EQ(Capa("coalesce(NFE_SITUACAO, '-') || coalesce(NFE_CHAVE_ACESSO, '-')"), "--");
    // The method closed the transaction it opened itself.
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());

    // Inside the caller's transaction the caller decides.
    conexao->SQLConnection->StartTransaction();
    EXPECT_THROW(Atualiza(r), rtl::EDatabaseError);
    // A transaction the method did not start is left open for the caller to end.
    EXPECT_TRUE(conexao->SQLConnection->InTransaction());
    conexao->SQLConnection->Rollback();
    // After the caller's rollback no history row remains.
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_NFE_HISTORICO"), "0");
}

TEST_F(Registro, GravaLogNfeNumbersPerInvoiceAndCutsLongTexts) {
    // The history numbers rows per invoice and series. The list below reads "11,21,31,12": numbers
    // 1 to 3 for series 1, then number 1 for series 2.
    modulo->GravaLogNfe(1, 1, 4321, 0, 9, "P21", "1", kChave, "primeiro");
    modulo->GravaLogNfe(1, 1, 4321, 0, 9, "P21", "2", kChave, "outra série");
    // 1200 characters are cut so the stored text, prefix included, is exactly 1000 characters and
    // ends with "...".
    modulo->GravaLogNfe(1, 1, 4321, 0, 9, "P21", "1", kChave, QString(1200, 'x'));
    modulo->GravaLogNfe(1, 1, 4321, 0, 9, "P21", "1", "", "D'Avila");
    EXPECT_EQ(Valor("select list(SEQUENCIA || SERIE_NOTA_FISCAL, ',') from (select SEQUENCIA, SERIE_NOTA_FISCAL from "
                    "FAT_MOVIMENTO_NFE_HISTORICO order by SERIE_NOTA_FISCAL, SEQUENCIA)"),
              "11,21,31,12");
    const QString longo = Historico("OBSERVACAO", 2);
    EXPECT_EQ(longo.size(), 1000);
    EXPECT_TRUE(longo.endsWith("xxx...")) << longo.right(10).toStdString();
    EXPECT_EQ(Historico("OBSERVACAO", 3), "Aplicacao: [" + NomePrograma() + "] - D'Avila");
    EXPECT_EQ(Historico("coalesce(CHAVE_NFE, '-')", 3), "");
}

// Another workstation holds the next number of the invoice in its open transaction: this writer's insert meets
// its key, and the recording runs again once the other one committed, taking the number after it.
TEST_F(Registro, AConcurrentWriterOfTheSameInvoiceGetsTheNextNumber) {
    // Signals the main thread that the other connection's uncommitted row exists.
    std::promise<void> inseriu;
    std::thread outro([&] {
        {
            // A separate named connection gives an independent transaction, and the name lets
            // removeDatabase drop it afterwards.
            QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "outra_estacao");
            db.setDatabaseName(Banco().path());
            ASSERT_TRUE(db.open());
            db.transaction();
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("insert into FAT_MOVIMENTO_NFE_HISTORICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, SEQUENCIA, OBSERVACAO) values "
                               "(1, 1, 4321, '1', 'P21', 0, 1, 'outra estacao')"));
            // Signalled only after the insert, so GravaLog below is sure to meet that row's key.
            inseriu.set_value();
            // Keeps the transaction open while GravaLog runs, so the writer must wait for the
            // commit.
            QThread::msleep(150);
            db.commit();
            db.close();
        }
        // Called outside the block so no QSqlDatabase handle to the connection is alive when it is
        // removed.
        QSqlDatabase::removeDatabase("outra_estacao");
    });
    inseriu.get_future().wait();
    // The exception becomes a test failure so that join still runs. A joinable std::thread
    // destroyed during unwinding would end the process.
    try {
        modulo->GravaLogNfe(1, 1, 4321, 0, 7, "P21", "1", kChave, "esta estacao");
    } catch (const rtl::Exception& e) {
        ADD_FAILURE() << e.Message.toStdString();
    }
    // Joined before the checks so the other row is committed and the connection released.
    outro.join();
    EXPECT_EQ(Historico("OBSERVACAO", 1), "outra estacao");
    EXPECT_EQ(Historico("OBSERVACAO", 2), "Aplicacao: [" + NomePrograma() + "] - esta estacao");
}
