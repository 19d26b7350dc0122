// Consultation of one NF-e and the download of the documents addressed to the company (DistribuicaoDFe),
// through the general-functions pair, against the simulator's distribution batches.
#include <QDir>
#include <QFile>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/nfe_fixture.h"

namespace {

const QString kChaveA = QStringLiteral("35240311222333000181550010000123451100001238");
const QString kChavePropria = QStringLiteral("35240398765432000279550020000007771100007776");

QString Fixture(const QString& nome) {
    return bridgetest::LeArquivo(bridgetest::Fonte(QStringLiteral("fixtures/distribuicao/") + nome));
}

} // namespace

class NfeDownloadTest : public NfeFuncoesTest {
protected:
    void SetUp() override {
        NfeFuncoesTest::SetUp();
        QString descricao, status;
        ASSERT_TRUE(Funcoes().VerificaServidoNFeZubo(1, 1, descricao, status, false, "NFe"));
    }
    // A document of the distribution service at that NSU, or its docZip text as it stands.
    void Documento(int nsu, const QString& fixture) const {
        bridgetest::GravaArquivo(sim.Simulador(QStringLiteral("distribuicao/%1.xml").arg(nsu)),
                                 Fixture(fixture).toUtf8());
    }
    void Bruto(int nsu, const QByteArray& docZip) const {
        bridgetest::GravaArquivo(sim.Simulador(QStringLiteral("distribuicao/%1.b64").arg(nsu)), docZip);
    }
    bool Distribui(QString& status, QString& motivo, int nsu = 0, int revenda = 1) {
        return Funcoes().DistribuicaoDFe(1, revenda, nsu, status, motivo);
    }
    QString Nsu(int revenda = 1) {
        return Valor(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = %1"
                                    " and NUMERADOR = 'ULTIMO_NSU' and TABELA = 'FAT_NFE_DOWNLOAD'")
                         .arg(revenda));
    }
    void GuardaNsu(qint64 nsu) {
        Executa({QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                                " values (1, 1, 'ULTIMO_NSU', 'FAT_NFE_DOWNLOAD', %1)")
                     .arg(nsu)});
    }
    QString Contagem(const QString& tabela) { return Valor("select count(*) from " + tabela); }
    // A row of FAT_NFE_DOWNLOAD as text, columns joined by "|".
    QString Linha(const QString& chave, int revenda = 1) {
        return Valor(QStringLiteral(
                         "select EMPRESA || '|' || REVENDA || '|' || NRO_DOCUMENTO || '|' || SERIE_DOCUMENTO || '|' ||"
                         " cast(VAL_DOCUMENTO as varchar(20)) || '|' || cast(DT_EMISSAO as varchar(30)) || '|' ||"
                         " STATUS_DOCTO || '|' || CNPJ_EMITENTE || '|' || IE_EMITENTE || '|' || RAZAO_SOCIAL || '|' ||"
                         " NSU || '|' || coalesce(NFE_DOWNLOAD, '-') from FAT_NFE_DOWNLOAD where CHAVE_NFE = '%1'"
                         " and REVENDA = %2")
                         .arg(chave)
                         .arg(revenda));
    }
    QList<QHash<QString, QString>> Pedidos() const { return Chamadas("DistribuicaoNFe"); }
};

// One batch of a summary, an event, the complete invoice of the same key, a document of the company's own root
// and the same invoice again: one row, moved to the last NSU and marked downloaded, the XML stored once, the
// own-root summary skipped, the NSU at the batch's end. A second call ("137") stores nothing.
TEST_F(NfeDownloadTest, BatchIsStoredOnceAndTheNsuMovesOn) {
    Documento(1, "resNFe_12345.xml");
    Documento(2, "resEvento_12345.xml");
    Documento(3, "nfeProc_12345.xml");
    Documento(4, "resNFe_propria.xml");
    Documento(5, "nfeProc_12345.xml");
    ASSERT_EQ(Nsu(), "");
    QString status, motivo;
    EXPECT_TRUE(Distribui(status, motivo));
    EXPECT_EQ(status, "138");
    EXPECT_FALSE(motivo.isEmpty());

    ASSERT_EQ(Pedidos().size(), 1);
    const auto pedido = Pedidos()[0];
    EXPECT_EQ(pedido["ultNSU"], "0");
    EXPECT_EQ(pedido["Versao"], "1.00");
    EXPECT_EQ(pedido["Cnpj"], "98765432000198");
    EXPECT_EQ(pedido["urlDistribuicaoDFe"], Endereco("SP", "hom", "DISTRIBUICAO_NFE"));
    EXPECT_EQ(pedido["CodigoUF"], "35");

    EXPECT_EQ(Contagem("FAT_NFE_DOWNLOAD"), "1");
    // The summary's row, later moved on by the complete invoice (its situation stays the summary's).
    EXPECT_EQ(Linha(kChaveA), "1|1|12345|1|1234.50|2024-03-15 10:20:30.0000|1|11222333000181|111222333444|"
                              "Distribuidora Fictícia de Peças Ltda|5|S");
    EXPECT_EQ(Contagem("FAT_XMLNFE_RECEBIDO"), "1");
    EXPECT_EQ(Valor("select CHAVE_NFE || '|' || CNPJ_EMISSOR || '|' || NUMERO_NOTA_FISCAL || '|' || SERIE_NOTA_FISCAL"
                    " || '|' || cast(DTA_EMISSAO as varchar(30)) || '|' || CNPJ_DESTINATARIO || '|' ||"
                    " cast(VAL_NOTA as varchar(20)) from FAT_XMLNFE_RECEBIDO"),
              kChaveA + "|11222333000181|12345|1|2024-03-15 10:20:30.0000|98765432000198|1234.50");
    EXPECT_EQ(Valor("select XML_NOTA from FAT_XMLNFE_RECEBIDO"), Fixture("nfeProc_12345.xml"));
    EXPECT_EQ(Nsu(), "5");

    LimpaDiario();
    EXPECT_TRUE(Distribui(status, motivo));
    EXPECT_EQ(status, "137");
    EXPECT_EQ(Pedidos()[0]["ultNSU"], "5");
    EXPECT_EQ(Contagem("FAT_NFE_DOWNLOAD"), "1");
    EXPECT_EQ(Contagem("FAT_XMLNFE_RECEBIDO"), "1");
    EXPECT_EQ(Nsu(), "5");
}

// A complete invoice alone gets a row of its own; a dealer that keeps its own root's documents stores its
// branch's summary (".": decimal point; the time rebuilt; no download mark).
TEST_F(NfeDownloadTest, CompleteInvoiceAndOwnRootSummary) {
    Executa({"update GER_REVENDA set DOWNLOAD_RAIZ_CNPJ = 'S'"});
    Documento(1, "nfeProc_12345.xml");
    Documento(2, "resNFe_propria.xml");
    QString status, motivo;
    ASSERT_TRUE(Distribui(status, motivo));
    // The invoice model keeps names without accents.
    EXPECT_EQ(Linha(kChaveA), "1|1|12345|1|1234.50|2024-03-15 10:20:30.0000|1|11222333000181|111222333444|"
                              "Distribuidora Ficticia de Pecas Ltda|1|S");
    EXPECT_EQ(Linha(kChavePropria), "1|1|777|2|99.90|2024-03-16 08:05:09.0000|1|98765432000279|110042490220|"
                                    "Concessionária Exemplo Veículos Ltda - Filial|2|-");
    EXPECT_EQ(Nsu(), "2");
}

// A summary's issue time is read with the fixed pattern whatever the program's date format (month first here:
// 30/11/2019 read as month 30 was stored as the current time); a time that does not read is stored empty, and
// the row's history (the change log of FAT_NFE_DOWNLOAD) tells what the summary carried.
TEST_F(NfeDownloadTest, ASummarysIssueTimeIsReadWithTheFixedPattern) {
    rtl::ScopedFormatSettings formato;
    rtl::FormatSettings().ShortDateFormat = "mm/dd/yyyy";
    const QString kChaveB = QStringLiteral("35191111222333000181550010000543211100005432");
    const QString kChaveC = QStringLiteral("35191111222333000181550010000543221100005433");
    const auto resumo = [&](int nsu, const QString& chave, const QString& dhEmi) {
        bridgetest::GravaArquivo(sim.Simulador(QStringLiteral("distribuicao/%1.xml").arg(nsu)),
                                 Fixture("resNFe_12345.xml")
                                     .replace(kChaveA, chave)
                                     .replace("2024-03-15T10:20:30-03:00", dhEmi)
                                     .toUtf8());
    };
    resumo(1, kChaveB, "2019-11-30T23:59:59-03:00");
    resumo(2, kChaveC, "2019-13-45T99:00:00-03:00");
    QString status, motivo;
    ASSERT_TRUE(Distribui(status, motivo));
    const QString emissao = "select coalesce(cast(DT_EMISSAO as varchar(30)), '-') from FAT_NFE_DOWNLOAD "
                            "where CHAVE_NFE = '%1'";
    EXPECT_EQ(Valor(emissao.arg(kChaveB)), "2019-11-30 23:59:59.0000");
    EXPECT_EQ(Valor(emissao.arg(kChaveC)), "-");
    EXPECT_EQ(Valor("select L.TABELA || '|' || L.TIPO_ALTERACAO || '|' || L.EMPRESA || '|' || L.REVENDA || '|' || "
                    "I.CAMPO || '|' || I.VALOR_ATUAL || '|' || I.CONTEUDO_CHAVE from GER_LOG_CADASTROS L join "
                    "GER_LOG_CADASTROS_ITENS I on I.LOG_CADASTROS = L.LOG_CADASTROS "
                    "where L.TABELA = 'FAT_NFE_DOWNLOAD'"),
              "FAT_NFE_DOWNLOAD|I|1|1|DT_EMISSAO|vazio: dhEmi ilegível \"2019-13-45T99:00:00-03:00\"|1-1-" + kChaveC);
    EXPECT_EQ(Contagem("FAT_NFE_DOWNLOAD"), "2");
}

// pNSU other than 0 is where the request starts; the stored NSU never moves back.
TEST_F(NfeDownloadTest, RequestedNsuAndTheStoredOne) {
    GuardaNsu(900);
    Documento(501, "resNFe_12345.xml");
    QString status, motivo;
    ASSERT_TRUE(Distribui(status, motivo, 500));
    EXPECT_EQ(Pedidos().last()["ultNSU"], "500");
    EXPECT_EQ(Nsu(), "900");
    EXPECT_EQ(Contagem("FAT_NFE_DOWNLOAD"), "1");

    Documento(901, "nfeProc_12345.xml");
    ASSERT_TRUE(Distribui(status, motivo, 500));
    EXPECT_EQ(Nsu(), "901");
    ASSERT_TRUE(Distribui(status, motivo));
    EXPECT_EQ(Pedidos().last()["ultNSU"], "901");
    EXPECT_EQ(status, "137");
}

// Rows are written for the dealer passed, whose NSU moves.
TEST_F(NfeDownloadTest, RowsBelongToTheDealerPassed) {
    Executa(
        {"insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, DOWNLOAD_RAIZ_CNPJ) values (1, 2, '98765432000279', 'N')"});
    Documento(7, "resNFe_12345.xml");
    QString status, motivo;
    ASSERT_TRUE(Distribui(status, motivo, 0, 2));
    EXPECT_EQ(Valor("select REVENDA from FAT_NFE_DOWNLOAD"), "2");
    EXPECT_EQ(Nsu(2), "7");
    EXPECT_EQ(Nsu(1), "");
}

// A module failure answers false; any other answer than "138" answers true; neither stores anything.
TEST_F(NfeDownloadTest, AnswersWithoutDocumentsStoreNothing) {
    GuardaNsu(3);
    Documento(4, "resNFe_12345.xml");
    sim.Roteiro({{"DistribuicaoNFe", {{{"raise", "timeout"}}, {{"NfeCStat", "656"}}}}});
    QString status, motivo;
    EXPECT_FALSE(Distribui(status, motivo));
    EXPECT_EQ(status, "9000");
    EXPECT_EQ(motivo, "Erro ao executar módulo [TarnekZovNfeCon]");
    EXPECT_TRUE(Distribui(status, motivo));
    EXPECT_EQ(status, "656");
    EXPECT_EQ(Contagem("FAT_NFE_DOWNLOAD"), "0");
    EXPECT_EQ(Nsu(), "3");
}

// A batch that cannot be read all the way stores nothing and leaves the NSU; the error reaches the caller
// with the status and reason set. Fetched again whole, every document is stored once.
TEST_F(NfeDownloadTest, DamagedBatchStoresNothing) {
    struct Caso {
        const char* nome;
        std::function<void()> estraga;
        const char* erro;
    };
    const QList<Caso> casos = {
        {"not base64", [this] { Bruto(3, "@@@ isto não é base64 @@@"); }, "não é base64"},
        {"not gzip", [this] { Bruto(3, "aXN0byBuw6NvIMOpIGd6aXA="); }, "não são gzip"},
        {"gzip cut short", [this] { Bruto(3, "H4sIAM23HWsC/7MpSi32c0u1S87PK0ktTclXKCw="); }, "terminam antes do fim"},
        {"not XML", [this] { bridgetest::GravaArquivo(sim.Simulador("distribuicao/3.xml"), "isto não é XML"); },
         "não é um XML válido"},
    };
    GuardaNsu(0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(sim.Simulador("distribuicao")).removeRecursively();
        Documento(1, "resNFe_12345.xml");
        Documento(2, "nfeProc_12345.xml");
        c.estraga();
        Documento(4, "resNFe_propria.xml");
        QString status, motivo;
        try {
            Distribui(status, motivo);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.erro))) << e.Message.toStdString();
        }
        EXPECT_EQ(status, "138");
        EXPECT_FALSE(motivo.isEmpty());
        EXPECT_EQ(Contagem("FAT_NFE_DOWNLOAD"), "0");
        EXPECT_EQ(Contagem("FAT_XMLNFE_RECEBIDO"), "0");
        EXPECT_EQ(Nsu(), "0");
    }

    QFile::remove(sim.Simulador("distribuicao/3.xml"));
    Documento(3, "resEvento_12345.xml");
    QString status, motivo;
    ASSERT_TRUE(Distribui(status, motivo));
    EXPECT_EQ(Contagem("FAT_NFE_DOWNLOAD"), "1");
    EXPECT_EQ(Contagem("FAT_XMLNFE_RECEBIDO"), "1");
    EXPECT_EQ(Nsu(), "4");
}

// A document that would inflate past the limit (a small answer expanding to megabytes) is refused and told in
// the NF-e history; the rest of the batch is stored and the NSU moves past it, so it is not fetched again.
TEST_F(NfeDownloadTest, AnOversizedDocumentIsRefusedAndTheRestOfTheBatchKept) {
    GuardaNsu(0);
    Executa({"delete from GER_NFE_HISTORICO"});
    Documento(1, "resNFe_12345.xml");
    QString grande = Fixture("nfeProc_12345.xml");
    grande.insert(grande.lastIndexOf("</nfeProc>"), QString(5 * 1024 * 1024, ' '));
    bridgetest::GravaArquivo(sim.Simulador("distribuicao/2.xml"), grande.toUtf8());
    Documento(3, "resEvento_12345.xml");
    QString status, motivo;
    EXPECT_TRUE(Distribui(status, motivo));
    EXPECT_EQ(status, "138");
    // The summary's row only: the complete invoice was not taken.
    EXPECT_EQ(Linha(kChaveA), "1|1|12345|1|1234.50|2024-03-15 10:20:30.0000|1|11222333000181|111222333444|"
                              "Distribuidora Fictícia de Peças Ltda|1|-");
    EXPECT_EQ(Contagem("FAT_XMLNFE_RECEBIDO"), "0");
    EXPECT_EQ(Nsu(), "3");
    EXPECT_EQ(Valor("select coalesce(CHAVE_ACESSO, '-') || '|' || DES_MOVIMENTO || '|' || TIPO || '|' || "
                    "DES_OBSERVACAO from GER_NFE_HISTORICO"),
              "-|Download de DF-e: documento recusado|D|Empresa 1, revenda 1: o documento do NSU 2 "
              "(procNFe_v3.10.xsd) não foi gravado. XML compactado recusado: passa de 4194304 bytes descompactado.");
}

// An answer that is not XML: the error reaches the caller with status and reason; nothing is stored.
TEST_F(NfeDownloadTest, AnswerThatIsNotXml) {
    sim.Roteiro({{"DistribuicaoNFe", {{{"NfeCStat", "138"}, {"NfeXml", "<retDistDFeInt><cStat>138</cStat>"}}}}});
    QString status, motivo;
    EXPECT_THROW(Distribui(status, motivo), rtl::Exception);
    EXPECT_EQ(status, "138");
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_EQ(Nsu(), "");
}

// The consultation fills its outputs whatever the module answered; a consumer invoice goes to the middleware
// when the dealer uses NFC-e.
TEST_F(NfeDownloadTest, Consultation) {
    const QString chave = Chave();
    bridgetest::json estado;
    estado["notas"][chave.toStdString()] = {{"situacao", "autorizada"},
                                            {"cStat", 100},
                                            {"protocolo", "135240000000042"},
                                            {"dhRecbto", "2024-03-15T10:21:00-03:00"}};
    sim.Sefaz(estado);
    QString status, motivo, protocolo;
    rtl::TDateTime quando = 0;
    Funcoes().ConsultaNfe(chave, status, motivo, protocolo, quando, 1);
    EXPECT_EQ(status, "100");
    EXPECT_EQ(protocolo, "135240000000042");
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", quando), "15/03/2024 10:21:00");
    auto chamada = Chamadas("ConsultaNfe").last();
    EXPECT_EQ(chamada["UrlConsultaNfe"], Endereco("SP", "hom", "NFECONSULTAPROTOCOLO"));
    EXPECT_EQ(chamada["TipoServico"], "1");

    Funcoes().ConsultaNfe(chave.left(30) + "9" + chave.mid(31), status, motivo, protocolo, quando, 1);
    EXPECT_EQ(status, "217");
    EXPECT_EQ(protocolo, "");

    Executa({"update GER_REVENDA set USA_NFCE = 'S'"});
    QString descricao;
    ASSERT_TRUE(Funcoes().VerificaServidoNFeZubo(1, 1, descricao, status, false, "NFe"));
    Funcoes().ConsultaNfe(Chave("65"), status, motivo, protocolo, quando, 1);
    chamada = Chamadas("ConsultaNfe").last();
    EXPECT_EQ(chamada["TipoServico"], "MD");
    EXPECT_EQ(chamada["UrlWebService"], "https://sivorn.local/client");

    sim.Roteiro({{"ConsultaNfe", {{{"raise", "sem rede"}}}}});
    protocolo = "anterior";
    Funcoes().ConsultaNfe(chave, status, motivo, protocolo, quando, 1);
    EXPECT_EQ(status, "9000");
    EXPECT_EQ(motivo, "Erro ao executar módulo [TarnekZovNfeCon]");
    EXPECT_EQ(protocolo, "");
}
