// The documents the bridge builds (events, voiding, DPEC summary, the authorised document), the rules of
// their organ code and time-zone suffix, and what the simulator made of them once filled and signed.

#include <QFileInfo>
#include <QRegularExpression>

#include "bridge_operacoes.h"
#include "bridge_test_support.h"
#include "nfe/bridge/nfe_assinatura.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_dpec.h"
#include "nfe/bridge/nfe_evento.h"
#include "nfe/bridge/nfe_inutilizacao.h"
#include "nfe/bridge/nfe_recepcao.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"

using namespace bridgetest;

namespace {

// Sets TZ for the duration of a test and restores it.
class FusoDoSistema {
public:
    // Records whether TZ was set at all, since restoring it to an empty value differs from
    // unsetting it.
    explicit FusoDoSistema(const char* tz) : antigo_(qgetenv("TZ")), tinha_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
    }
    ~FusoDoSistema() {
        // Restores the earlier value, or removes TZ if there was none.
        if (tinha_)
            qputenv("TZ", antigo_);
        else
            qunsetenv("TZ");
    }

private:
    QByteArray antigo_;
    bool tinha_;
};

class Documentos : public SimuladorTest {
protected:
    // Applies the common settings, then fixed event fields (a fixed request time, lot 42, zone 3),
    // so the built document matches its golden; callers override fields such as Sequencia
    // afterwards.
    void Evento(nfe::TEvento& evento, const char* tipo) {
        Preenche(evento);
        evento.set_TipoEvento(QString::fromLatin1(tipo));
        evento.set_ChaveNfe(kChave);
        evento.set_Sequencia(1);
        evento.set_FusoLocal(3);
        evento.set_DtHrRequisicao(rtl::EncodeDate(2016, 5, 10) + rtl::EncodeTime(14, 30, 5, 0));
        evento.set_Lote(42);
        evento.set_UrlEvento(QStringLiteral("https://nfe.fazenda.sp.gov.br/ws/recepcaoevento.asmx"));
    }
    // Runs the event against the simulator; its golden is the document the bridge sent.
    void Envia(nfe::TEvento& evento, const char* golden) {
        // EXPECT rather than ASSERT, so the sent document is still compared with its golden when
        // Executa fails, and the reason and detail are printed.
        EXPECT_TRUE(evento.Executa()) << evento.Motivo().toStdString() << evento.Detalhe().toStdString();
        ComparaGolden(QString::fromLatin1(golden), evento.XmlEnvioEvento());
    }
    // The last document the simulator received, as it filled and signed it.
    QString UltimoEnviado() {
        // Uses the simulator's count of sent documents in sefaz.json to name the newest
        // enviado_N.xml, so a document must already have been sent.
        return Simulador(QStringLiteral("enviado_%1.xml").arg(Sefaz()["contadores"]["enviado"].get<int>()));
    }
};

} // namespace

TEST_F(Documentos, CancellationAndCorrectionLetterMatchTheirGoldenFilesAndValidateSigned) {
    // The simulator's state marks kChave as authorised before the events that refer to it are
    // sent.
    Sefaz({{"notas", {{kChave.toStdString(), {{"situacao", "autorizada"}}}}}});
    nfe::TEvento cce;
    Evento(cce, "110110");
    cce.set_Sequencia(2);
    // CRLF and accented text in the correction, so the golden shows how line breaks and non-ASCII
    // characters are written.
    cce.set_MotivoOUCorrecao(QStringLiteral("Endereço de entrega: Rua das Flores, 100\r\nBairro Centro"));
    Envia(cce, "evento_cce_seq2.xml");
    // The simulator's copy, filled and signed, is checked against the schema and then against the
    // signature, with the test certificate trusted.
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(UltimoEnviado(), "envCCe_v1.00.xsd"), "");
    EXPECT_EQ(ErrosDeAssinatura(UltimoEnviado(), "infEvento", CertificadoTeste().pem), "");

    nfe::TEvento cancelamento;
    Evento(cancelamento, "110111");
    cancelamento.set_Sequencia(5);
    // A cancellation carries the protocol of the authorised note and its own sequence.
    cancelamento.set_Protocolo(QStringLiteral("135150000000001"));
    cancelamento.set_MotivoOUCorrecao(QStringLiteral("Cliente desistiu da compra"));
    Envia(cancelamento, "evento_cancelamento.xml");
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(UltimoEnviado(), "envEventoCancNFe_v1.00.xsd"), "");
    EXPECT_EQ(ErrosDeAssinatura(UltimoEnviado(), "infEvento", CertificadoTeste().pem), "");
}

TEST_F(Documentos, EpecAndManifestationsMatchTheirGoldenFiles) {
    nfe::TEvento epecCpf;
    Evento(epecCpf, "110140");
    epecCpf.set_DhEmissao(rtl::EncodeDate(2016, 5, 10) + rtl::EncodeTime(9, 0, 0, 0));
    epecCpf.set_TipoNota(1);
    epecCpf.set_IEEmitente(QStringLiteral("123456789110"));
    epecCpf.set_UF(QStringLiteral("SP"));
    // An 11-digit CPF here and a 14-digit CNPJ with a recipient IE below, so both recipient forms
    // have a golden.
    epecCpf.set_CpfCnpj(QStringLiteral("12345678909"));
    epecCpf.set_vNF(1500.5);
    epecCpf.set_vICMS(180.06);
    epecCpf.set_vST(0);
    Envia(epecCpf, "evento_epec_cpf.xml");

    nfe::TEvento epecCnpj;
    Evento(epecCnpj, "110140");
    epecCnpj.set_DhEmissao(rtl::EncodeDate(2016, 5, 10) + rtl::EncodeTime(9, 0, 0, 0));
    epecCnpj.set_TipoNota(1);
    epecCnpj.set_IEEmitente(QStringLiteral("123456789110"));
    epecCnpj.set_UF(QStringLiteral("PR"));
    epecCnpj.set_CpfCnpj(QStringLiteral("12345678000195"));
    epecCnpj.set_IECliente(QStringLiteral("9012345678"));
    epecCnpj.set_vNF(98000);
    epecCnpj.set_vICMS(11760);
    // Three decimals in vST, so the golden records how such a value is written.
    epecCnpj.set_vST(1234.567);
    Envia(epecCnpj, "evento_epec_cnpj.xml");

    nfe::TEvento confirmacao;
    Evento(confirmacao, "210200");
    // The golden records whether this reason reaches the confirmation's document.
    confirmacao.set_MotivoOUCorrecao(QStringLiteral("Nao vai no documento"));
    Envia(confirmacao, "evento_210200.xml");

    nfe::TEvento naoRealizada;
    Evento(naoRealizada, "210240");
    naoRealizada.set_MotivoOUCorrecao(QStringLiteral("Mercadoria devolvida: <avaria> & \"falta\""));
    Envia(naoRealizada, "evento_210240.xml");
    // The expected text drops ':' and '&' (leaving two spaces), while '<', '>' and '"' are escaped
    // as entities.
    EXPECT_TRUE(naoRealizada.XmlEnvioEvento().contains(
        "<xJust>Mercadoria devolvida &lt;avaria&gt;  &quot;falta&quot;</xJust>"));
}

TEST_F(Documentos, VoidingAndDpecSummaryMatchTheirGoldenFiles) {
    nfe::TInutilizaNfe inutiliza;
    Preenche(inutiliza);
    PreencheInutilizacao(inutiliza);
    // The expected key joins state 35, year 16, CNPJ 98765432000198, model 55 and series 001. It
    // ends with the first and last numbers padded to nine digits (000000001, 000000010).
    EXPECT_EQ(inutiliza.ChaveDeAcesso(), "35169876543200019855001000000001000000010");
    inutiliza.set_nNFFin(12);
    // Changing the last number changes the key's last nine digits, so the key follows the current
    // fields.
    EXPECT_TRUE(inutiliza.ChaveDeAcesso().endsWith("000000012"));
    // Set back to 10, so the golden and the sent document use PreencheInutilizacao's range.
    inutiliza.set_nNFFin(10);
    // The golden is the document as built before sending; the checks below use the simulator's
    // signed copy.
    ComparaGolden("inutilizacao.xml", inutiliza.MontaXmlInutilizacao());
    ASSERT_TRUE(inutiliza.Executa());
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(UltimoEnviado(), "inutNFe_v3.10.xsd"), "");
    EXPECT_EQ(ErrosDeAssinatura(UltimoEnviado(), "infInut", CertificadoTeste().pem), "");

    nfe::TRecepcaoDpec dpec;
    Preenche(dpec);
    dpec.set_chNFe(kChave);
    dpec.set_CpfCnpj(QStringLiteral("12345678909"));
    dpec.set_UF(QStringLiteral("SP"));
    dpec.set_vNF(1500.5);
    dpec.set_vICMS(180.06);
    dpec.set_vST(12.3);
    // Angle brackets in verProc show in the golden how the summary escapes text.
    dpec.set_verProc(QStringLiteral("Pelmar <1.0>"));
    dpec.set_IEEmitente(QStringLiteral("123456789110"));
    // Only the built summary is compared here; this DPEC is never executed.
    ComparaGolden("dpec.xml", dpec.MontaXmlDpec());
}

// A text the document cannot carry (XML 1.0 forbids it) stops the document before the module sees it: nothing
// is sent, signed or kept, and the failure's detail names the element. Events and voiding answer as any
// failure inside Executa does; the DPEC summary, built before the call, raises.
TEST_F(Documentos, CharactersXmlCannotCarryStopTheDocumentBeforeItIsSent) {
    // Appends one UTF-16 unit to valid text, each case using a unit XML 1.0 forbids: a
    // noncharacter, NUL, a lone surrogate or a control code.
    const auto com = [](const char* antes, char16_t unidade) { return QString::fromUtf8(antes) + QChar(unidade); };
    struct Caso {
        const char* tipo; // event type, or "inutilizacao"
        QString valor;
        const char* detalhe;
    };
    // The detail gives the unit in decimal (0xFFFF is 65535, 0xD800 is 55296) and names the
    // element of the field that the document uses.
    const Caso casos[] = {
        {"110110", com("Endereço errado", 0xFFFF), "Caractere inválido (código 65535) no campo xCorrecao do XML"},
        {"110111", com("Cliente desistiu", 0x0000), "Caractere inválido (código 0) no campo xJust do XML"},
        {"110140", com("123456789", 0xD800), "Caractere inválido (código 55296) no campo IE do XML"},
        {"210240", com("Devolvida", 0xFFFE), "Caractere inválido (código 65534) no campo xJust do XML"},
        {"inutilizacao", com("Numeracao pulada", 0x0001), "Caractere inválido (código 1) no campo xJust do XML"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        QString status, detalhe;
        if (QLatin1String(c.tipo) == QLatin1String("inutilizacao")) {
            nfe::TInutilizaNfe inutiliza;
            Preenche(inutiliza);
            PreencheInutilizacao(inutiliza);
            inutiliza.set_xJust(c.valor);
            EXPECT_FALSE(inutiliza.Executa());
            status = inutiliza.Status();
            detalhe = inutiliza.Detalhe();
        } else {
            nfe::TEvento evento;
            Evento(evento, c.tipo);
            evento.set_Protocolo(QStringLiteral("135150000000001"));
            evento.set_MotivoOUCorrecao(c.valor);
            // The bad text goes into both reason and IE, so each event type trips on whichever
            // field its document carries: xCorrecao, xJust or IE.
            evento.set_IEEmitente(c.valor);
            evento.set_UF(QStringLiteral("SP"));
            evento.set_CpfCnpj(QStringLiteral("12345678909"));
            EXPECT_FALSE(evento.Executa());
            // Nothing is built for the event, so the sent document stays empty.
            EXPECT_EQ(evento.XmlEnvioEvento(), "");
            status = evento.Status();
            detalhe = evento.Detalhe();
        }
        // Every case stops with the same status, 9000.
        EXPECT_EQ(status, "9000");
        EXPECT_EQ(detalhe, c.detalhe);
        // One fixture serves all the cases, so an empty journal after each one means none of them
        // reached the simulator.
        EXPECT_TRUE(Diario().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(Simulador("enviado_1.xml")));
    // No work folder appears in the program folder, so nothing was kept.
    EXPECT_FALSE(QFileInfo::exists(Programa("work")));

    nfe::TRecepcaoDpec dpec;
    Preenche(dpec);
    dpec.set_chNFe(kChave);
    dpec.set_CpfCnpj(QStringLiteral("12345678909"));
    dpec.set_UF(QStringLiteral("SP"));
    dpec.set_IEEmitente(com("123456789", 0xFFFF));
    try {
        dpec.Executa();
        // Reached only if Executa returned without throwing.
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "Caractere inválido (código 65535) no campo IE do XML");
    }
    EXPECT_TRUE(Diario().isEmpty());
    // No answer file was written for the key.
    EXPECT_FALSE(QFileInfo::exists(Programa("Ret_DPec_" + kChave + ".xml")));
}

TEST(RegrasDeEvento, TimeZoneSuffix) {
    // Fixes the current time, so every suffix is taken for the same instant.
    const rtl::ScopedClock relogio(QDateTime(QDate(2016, 5, 10), QTime(14, 30)));
    struct Caso {
        int fusoLocal;
        const char* tz;
        const char* sufixo;
    };
    const Caso casos[] = {
        {3, "UTC0", "-03:00"},   {0, "<-03>3", "-03:00"},  {0, "UTC0", ""},     {1, "UTC0", "-01:00"},
        {4, "UTC0", "-04:00"},   {5, "UTC0", ""},          {59, "UTC0", ""},    {60, "UTC0", "-01:00"},
        {240, "UTC0", "-04:00"}, {-1, "<-02>2", "-02:00"}, {-1, "<+01>-1", ""},
    };
    for (const Caso& c : casos) {
        FusoDoSistema fuso(c.tz);
        EXPECT_EQ(nfe::SufixoFusoHorario(c.fusoLocal), c.sufixo) << c.fusoLocal << " " << c.tz;
    }
    FusoDoSistema saoPaulo("<-03>3");
    // '<-03>3' is three hours west of UTC, read as 180 minutes.
    EXPECT_EQ(nfe::LeFusoHorario(), 180);
}

TEST(RegrasDeEvento, OrganCode) {
    const QString nacional = QStringLiteral("https://www.nfe.fazenda.gov.br/RecepcaoEvento/RecepcaoEvento.asmx");
    const QString paulista = QStringLiteral("https://nfe.fazenda.sp.gov.br/ws/recepcaoevento.asmx");
    struct Caso {
        const char* tipo;
        const char* orgao;
        int codigoUF;
        QString url;
        const char* esperado;
    };
    const Caso casos[] = {
        {"110110", "35", 42, nacional, "35"}, {"110111", "35", 0, paulista, "35"}, {"210200", "35", 42, nacional, "35"},
        {"110111", "", 42, nacional, "42"},   {"210200", "", 42, paulista, "91"},  {"110110", "", 33, nacional, "91"},
        {"110110", "", 33, paulista, "33"},   {"110110", "", 0, paulista, "35"},   {"110111", "", 0, nacional, "35"},
        {"110110", "0", 41, paulista, "41"},  {"210210", "0", 42, paulista, "91"}, {"110111", "0", 0, paulista, "35"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(nfe::OrgaoRecepcaoEvento(c.tipo, c.orgao, kChave, c.codigoUF, c.url), c.esperado)
            << c.tipo << " '" << c.orgao << "' " << c.codigoUF << " " << c.url.toStdString();
}

TEST_F(Documentos, SignedNfeAndAuthorityAnswerGiveTheGoldenNfeProc) {
    if (qEnvironmentVariableIsSet("NFE_UPDATE_GOLDEN")) {
        // The fixture is signed once with this run's throwaway key: it keeps only the public certificate.
        nfe::TAssinaNFe assina;
        Preenche(assina);
        assina.set_XmlNfe(NfeSemAssinatura());
        ASSERT_TRUE(assina.Executa());
        GravaArquivo(Fonte("fixtures/310_nfe_55_assinada.xml"), assina.XmlRetorno().toUtf8());
    }
    const QString nfe = LeArquivo(Fonte("fixtures/310_nfe_55_assinada.xml"));
    const QString retorno = LeArquivo(Fonte("fixtures/retConsReciNFe_100.xml"));
    ASSERT_FALSE(nfe.isEmpty());
    // Preset, so the golden comparison shows that MontaNfeProc replaces the output rather than
    // appending to it.
    QString proc = QStringLiteral("antigo");
    nfe::MontaNfeProc(nfe, retorno, proc);
    ComparaGolden("nfeproc_310.xml", proc);
    // The schema and signature checks read the golden file, so with the update variable set they
    // check the text just written.
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(Fonte("golden/nfeproc_310.xml"), "procNFe_v3.10.xsd"), "");
    // No certificate is given, so xmlsec1 uses the one inside the signed fixture, untrusted,
    // because each run's key is thrown away.
    EXPECT_EQ(ErrosDeAssinatura(Fonte("golden/nfeproc_310.xml"), "infNFe", QString()), "");

    // Without a protocol the NFe stands alone; without versao="3.10" the version is 2.00.
    nfe::MontaNfeProc(nfe, QString(), proc);
    EXPECT_TRUE(proc.endsWith("</Signature></NFe></nfeProc>"));
    // Only the version attribute changes, and the resulting nfeProc takes that version.
    nfe::MontaNfeProc(QString(nfe).replace("versao=\"3.10\"", "versao=\"2.00\""), retorno, proc);
    EXPECT_TRUE(proc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"2.00\" "
                                "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe"));
}
