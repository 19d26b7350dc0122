// One send of the stored invoice against the simulator: the start, the normal road with its re-check, polls
// and denials, and the finish with the authorised file.
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "nfe/xml/nfe_serializer.h"
#include "tests/data/nfe/envio/envio_fixture.h"

namespace {

const QString kConsultando = QStringLiteral("NF-e consultando situação da NF-e antes do envio.");
const QString kInicio = QStringLiteral("NF-e início de envio para autorização");

// The history text of a recording.
QString Registro(const QString& chave, const QString& status, const QString& motivo, const QString& frase) {
    return "Chave: [" + chave + "]\r\nStatus: [" + status + "]-[" + motivo + "]\r\n" + frase;
}

} // namespace

using Envio = NfeEnvioTest;

// An invoice stored as 100/"A" ends at once: no module call, no file, the stored values out.
TEST_F(Envio, AlreadyAuthorisedEndsAtOnce) {
    Executa({"update FAT_MOVIMENTO_CAPA set CSTAT = 100, NFE_SITUACAO = 'A', NFE_XMOTIVO = 'Autorizado o uso da NF-e'"});
    const Saida s = Envia();
    EXPECT_TRUE(s.resultado);
    EXPECT_EQ(s.status + "|" + s.motivo + "|" + s.situacao, "100|Autorizado o uso da NF-e|A");
    EXPECT_EQ(s.chave, chave);
    EXPECT_EQ(s.xml, XmlGravado());
    EXPECT_EQ(s.email, "compras@modelo.example");
    EXPECT_TRUE(sim.Diario().isEmpty());
    EXPECT_TRUE(Historico().isEmpty());
    EXPECT_FALSE(QFile::exists(ArquivoEmitido(chave)));
}

// A first argument that is not four numbers raises the conversion error before any query.
TEST_F(Envio, MalformedFirstArgumentRaises) {
    for (const QString& numeros : {QString("1;1;77"), QString("1;x;77;4321")}) {
        QString status, motivo, situacao, email, chaveSaida, xml;
        EXPECT_THROW(nfe->EnviaNfeServer(numeros, "P21", "1", "P", "", "", "", "", 2, 35, "", "", "", "", "", "", "",
                                         "", "", "", "", "", "", status, motivo, situacao, email, chaveSaida, xml,
                                         nullptr, -3),
                     rtl::EConvertError);
    }
    EXPECT_TRUE(sim.Diario().isEmpty());
    EXPECT_TRUE(Historico().isEmpty());
}

// Synchronous authorisation: the nfeProc stored and written as <key>-nfe.xml, valid against the schema.
TEST_F(Envio, SynchronousAuthorisation) {
    const Saida s = Envia();
    ASSERT_TRUE(s.resultado) << s.status.toStdString() << " " << s.motivo.toStdString();
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(s.status, "100");
    EXPECT_EQ(s.chave, chave);
    EXPECT_EQ(s.email, "compras@modelo.example");
    EXPECT_EQ(Capa(), "A|100|" + s.motivo);
    EXPECT_TRUE(XmlGravado().contains("<nfeProc")) << XmlGravado().left(200).toStdString();
    EXPECT_EQ(XmlGravado(), s.xml);
    EXPECT_EQ(Servicos(), (QStringList{"ConsultaNfe", "ConsultaNfe", "ConsultaStatus", "AssinaNfe", "RecepcaoNfe"}));
    const auto envio = Chamadas("RecepcaoNfe").value(0);
    EXPECT_EQ(envio.value("urlRecepcao"), Endereco("SP", "hom", "NFERECEPCAO"));
    EXPECT_EQ(envio.value("Lote"), "77");
    const QString protocolo = Valor("select NFE_PROTOCOLO_EMISSAO from FAT_MOVIMENTO_CAPA").trimmed();
    EXPECT_EQ(Historico(), (QStringList{kConsultando, kInicio,
                                        Registro(chave, "100", s.motivo, "Protocolo: [" + protocolo + "]")}));
    EXPECT_TRUE(pausas.isEmpty());
    ASSERT_TRUE(QFile::exists(ArquivoEmitido(chave)));
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(ArquivoEmitido(chave), "procNFe_v3.10.xsd"), "");
}

// Without its XML row there is nothing to sign: "E", the signing error in the history, nothing sent or written.
TEST_F(Envio, InvoiceWithoutItsXmlRow) {
    Executa({"delete from FAT_MOVIMENTO_NFE"});
    const Saida s = Envia();
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(s.situacao, "E");
    EXPECT_EQ(Capa().section('|', 0, 0), "E");
    EXPECT_TRUE(Historico().last().startsWith("Erro ao assinar a NF-e.\r\n Status: [")) << Historico().join("\n").toStdString();
    EXPECT_FALSE(Servicos().contains("RecepcaoNfe"));
    EXPECT_FALSE(QDir(Arquivo("emitidas/nfe")).exists() && !QDir(Arquivo("emitidas/nfe")).isEmpty());
}

namespace {

// The authority's answers for the first consultations of a run (the key and the contingency key).
bridgetest::json NaoConhecida(int vezes = 2) {
    bridgetest::json l = bridgetest::json::array();
    for (int i = 0; i < vezes; ++i)
        l.push_back({{"NfeCStat", "217"}});
    return l;
}

} // namespace

// Sending asynchronously: "103", the receipt query after 3 s, then polls of 5 s while "105"; a batch still in
// processing after 25 polls is recorded "E" (not answered), so the next call re-checks it.
TEST_F(Envio, AsynchronousAuthorisationAndPolls) {
    Executa({"update GER_NFE_WEBSERVICE set TIPO_SINCRONIA = '0' where WS_UF = 'SP'"});
    CarregaSessao();
    struct Caso {
        int pendentes;
        bool resultado;
        QString situacao;
        QList<int> pausas;
    };
    const QList<Caso> casos = {
        {3, true, "A", {3000, 5000, 5000, 5000}},
        {30, false, "E", QList<int>{3000} + QList<int>(25, 5000)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pendentes);
        Reinicia();
        sim.Sefaz({{"configuracao", {{"consultasEmProcessamento", c.pendentes}}}});
        const Saida s = Envia();
        EXPECT_EQ(s.resultado, c.resultado);
        EXPECT_EQ(s.situacao, c.situacao);
        EXPECT_EQ(pausas, c.pausas);
        EXPECT_EQ(Chamadas("RetRecepcaoNfe").size(), 1);
        EXPECT_EQ(Chamadas("ConsultaNfe").size(), 2 + c.pausas.size() - 1);
        const QStringList h = Historico();
        ASSERT_GE(h.size(), 4);
        // The receipt recorded with the situation of sending before the query.
        EXPECT_TRUE(h[2].startsWith("Chave: [" + chave + "]\r\nStatus: [103]-[")) << h[2].toStdString();
        EXPECT_EQ(Capa().section('|', 0, 0), c.situacao);
        EXPECT_EQ(QFile::exists(ArquivoEmitido(chave)), c.resultado);
        if (c.resultado) {
            EXPECT_TRUE(XmlGravado().contains("<protNFe"));
            EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(ArquivoEmitido(chave), "procNFe_v3.10.xsd"), "");
        }
    }
}

// A receipt answered "204": consultations at once and after each 5 s pause until one succeeds, at most 26.
TEST_F(Envio, DuplicateAnswerLoop) {
    Executa({"update GER_NFE_WEBSERVICE set TIPO_SINCRONIA = '0' where WS_UF = 'SP'"});
    CarregaSessao();
    struct Caso {
        int falhas;
        QString situacao;
        int consultas;
    };
    for (const Caso& c : QList<Caso>{{2, "A", 3}, {30, "V", 26}}) {
        SCOPED_TRACE(c.falhas);
        Reinicia();
        sim.Sefaz(bridgetest::json::object());
        bridgetest::json consultas = NaoConhecida();
        for (int i = 0; i < c.falhas; ++i)
            consultas.push_back({{"NfeStatus", "9001"}, {"NfeMotivo", "Sem resposta"}});
        sim.Roteiro({{"ConsultaNfe", consultas}, {"RetRecepcaoNfe", {{{"NfeCStat", "204"}}}}});
        const Saida s = Envia();
        EXPECT_EQ(s.situacao, c.situacao);
        EXPECT_EQ(Chamadas("ConsultaNfe").size(), 2 + c.consultas);
        EXPECT_EQ(pausas, QList<int>{3000} + QList<int>(c.consultas - 1, 5000));
    }
}

// Denials: through the receipt and answered to a synchronous send, both recorded "D" with the key.
TEST_F(Envio, DenialIsRecordedDenied) {
    for (const QString sincronia : {"0", "1"}) {
        SCOPED_TRACE(sincronia.toStdString());
        Reinicia();
        Executa({"update GER_NFE_WEBSERVICE set TIPO_SINCRONIA = '" + sincronia + "' where WS_UF = 'SP'"});
        CarregaSessao();
        bridgetest::json estado = bridgetest::json::object();
        estado["notas"][chave.toStdString()] = {{"situacao", "denegada"}, {"cStat", 302}};
        sim.Sefaz(estado);
        sim.Roteiro({{"ConsultaNfe", NaoConhecida()}});
        const Saida s = Envia();
        EXPECT_FALSE(s.resultado);
        EXPECT_EQ(s.situacao, "D");
        EXPECT_EQ(s.status, "302");
        EXPECT_EQ(Capa().section('|', 0, 1), "D|302");
        EXPECT_TRUE(Historico().last().endsWith("NF-e denegada.")) << Historico().last().toStdString();
        EXPECT_EQ(Valor("select INTEGRACAO_LIVRO_FISCAL from FAT_MOVIMENTO_CAPA"), "S");
        EXPECT_FALSE(QFile::exists(ArquivoEmitido(chave)));
    }
}

// A failed send call: "9101" is a validation problem with the stored XML; any other failure is "E", a 3 s
// pause and a consultation that may find the document authorised.
TEST_F(Envio, FailedSendCall) {
    sim.Roteiro({{"RecepcaoNfe", {{{"NfeStatus", "9101"}, {"NfeMotivo", "Rejeitado pelo modulo"}}}}});
    Saida s = Envia();
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(s.situacao, "V");
    EXPECT_TRUE(pausas.isEmpty());
    EXPECT_TRUE(Historico().last().endsWith("NF-e com problema de validação dos dados."));
    EXPECT_FALSE(XmlGravado().contains("<X509Data>"));

    Reinicia();
    Autorizada(chave, "135240000000042");
    sim.Roteiro({{"ConsultaNfe", NaoConhecida()}, {"RecepcaoNfe", {{{"raise", "sem comunicação"}}}}});
    s = Envia();
    EXPECT_TRUE(s.resultado);
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(pausas, QList<int>{3000});
    const QStringList h = Historico();
    ASSERT_EQ(h.size(), 4);
    EXPECT_TRUE(h[2].endsWith("NF-e não pode ser enviada/consultada por problema técnico.")) << h[2].toStdString();
    EXPECT_TRUE(h[3].endsWith("Protocolo: [135240000000042]"));
    EXPECT_TRUE(QFile::exists(ArquivoEmitido(chave)));
}

// The sending situation: "E" answered "217" is signed and sent as new; a letter other than P, C, V, E signs
// and stops.
TEST_F(Envio, SendingSituation) {
    Saida s = Envia("X");
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(Servicos(), (QStringList{"ConsultaNfe", "ConsultaNfe", "ConsultaStatus", "AssinaNfe"}));
    EXPECT_EQ(Historico(), QStringList{kConsultando});

    Reinicia();
    s = Envia("E");
    EXPECT_TRUE(s.resultado);
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(Servicos(), (QStringList{"ConsultaNfe", "ConsultaNfe", "ConsultaStatus", "ConsultaNfe", "AssinaNfe",
                                       "RecepcaoNfe"}));
}

// The re-check finding the document authorised: generated again, joined with the protocol, recorded "A"; the
// missing invoice form is told through the callback.
TEST_F(Envio, RecheckFindsItAuthorised) {
    Executa({"update FAT_MOVIMENTO_NFE set XML_NFE = null"});
    Autorizada(chave, "135240000000043");
    sim.Roteiro({{"ConsultaNfe", NaoConhecida()}});
    const Saida s = Envia("E");
    EXPECT_TRUE(s.resultado);
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(Capa().section('|', 0, 1), "A|100");
    EXPECT_TRUE(XmlGravado().contains("<nfeProc")) << XmlGravado().left(100).toStdString();
    EXPECT_TRUE(XmlGravado().contains("<X509Data>"));
    EXPECT_TRUE(XmlGravado().contains("<nProt>135240000000043</nProt>"));
    EXPECT_FALSE(Servicos().contains("RecepcaoNfe"));
    ASSERT_FALSE(mensagensCallback.isEmpty());
    EXPECT_TRUE(mensagensCallback.first().contains("[Erro 2028] Não foram encontrados dados para impressão do "
                                                   "formulário. Não é possível realizar a impressão."))
        << mensagensCallback.first().toStdString();
    EXPECT_TRUE(QFile::exists(ArquivoEmitido(chave)));
}

// The re-check finding a denial: recorded "D", then the cancellation runs against the authority.
TEST_F(Envio, RecheckFindsItDenied) {
    bridgetest::json estado = bridgetest::json::object();
    estado["notas"][chave.toStdString()] = {{"situacao", "denegada"}, {"cStat", 110}, {"protocolo", "135240000000044"}};
    sim.Sefaz(estado);
    const Saida s = Envia("E");
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(Capa().section('|', 0, 1), "D|110");
    EXPECT_GE(Chamadas("EventoNfe").size(), 1);
    EXPECT_EQ(Chamadas("EventoNfe").value(0).value("ChaveNfe", chave), chave);
    EXPECT_FALSE(Servicos().contains("RecepcaoNfe"));
}

// A denied invoice cancelled at the authority keeps its document first in XML_NFE and the answer right after it.
// What the send reads from the column is the document alone: the XML it hands to the client (which prints the
// DANFE and mails it from there) and the issued-invoice file it writes, which the e-mail attaches.
TEST_F(Envio, ACancelledInvoicesDocumentIsStillReadFirst) {
    const QString documento = XmlGravado();
    ASSERT_FALSE(documento.isEmpty());
    // Denied as the send records it, then cancelled as the send has it cancelled (the authority accepts).
    Executa({"update FAT_MOVIMENTO_CAPA set NFE_SITUACAO = 'D', CSTAT = 110, NFE_PROTOCOLO_EMISSAO = "
             "'135240000000044'"});
    Autorizada(chave, "135240000000044");
    CancelaNFeAutomatica();
    EXPECT_EQ(Capa().section('|', 0, 1), "D|135");
    const QString gravado = XmlGravado();
    ASSERT_TRUE(gravado.startsWith(documento)) << gravado.left(200).toStdString();
    const QString resposta = gravado.mid(documento.size());
    EXPECT_TRUE(resposta.startsWith("<")) << resposta.left(100).toStdString();
    EXPECT_TRUE(resposta.contains("<retEnvEvento")) << resposta.toStdString();
    EXPECT_TRUE(resposta.contains("<cStat>135</cStat>")) << resposta.toStdString();

    const auto lida = [](const QString& xml) {
        nfe::TNotaFiscalEletronica nota;
        QString erro;
        const bool falhou = nfe::ConverteXMLNota(xml, nota, erro);
        return falhou ? "falhou: " + erro : nota.ChaveDeAcessoGravada();
    };
    // The XML handed back for an invoice stored as authorised.
    Executa({"update FAT_MOVIMENTO_CAPA set CSTAT = 100, NFE_SITUACAO = 'A'"});
    const Saida armazenada = Envia();
    EXPECT_EQ(armazenada.xml, documento);
    EXPECT_EQ(lida(armazenada.xml), chave);
    EXPECT_EQ(XmlGravado(), gravado);

    // The issued-invoice file of the authorised finish.
    Executa({"update FAT_MOVIMENTO_CAPA set CSTAT = null, NFE_SITUACAO = null"});
    Autorizada(chave, "135240000000045");
    const Saida autorizada = Envia();
    ASSERT_TRUE(autorizada.resultado) << autorizada.status.toStdString() << " " << autorizada.motivo.toStdString();
    const QString arquivo = QStringDecoder("windows-1252").decode(LeBytes(ArquivoEmitido(chave)));
    EXPECT_TRUE(arquivo.contains("<nfeProc")) << arquivo.left(200).toStdString();
    EXPECT_FALSE(arquivo.contains("retEnvEvento"));
    EXPECT_EQ(lida(arquivo), chave);
}

// The rebuild failing during the re-check: the stored document joined with the protocol, the authority's
// status recorded, the generator's refusal in the history.
TEST_F(Envio, RecheckRebuildFails) {
    Autorizada(chave, "135240000000047");
    sim.Roteiro({{"ConsultaNfe", NaoConhecida()}});
    qputenv("TARNEKZOVNFEDB_FALHA", "falso");
    const Saida s = Envia("E");
    qunsetenv("TARNEKZOVNFEDB_FALHA");
    EXPECT_TRUE(s.resultado);
    EXPECT_EQ(s.status, "100");
    EXPECT_EQ(Capa().section('|', 0, 1), "A|100");
    EXPECT_TRUE(XmlGravado().contains("Id=\"NFe" + chave + "\""));
    EXPECT_TRUE(XmlGravado().contains("<nProt>135240000000047</nProt>"));
    EXPECT_TRUE(Historico().contains(
        "NF-e autorizada; a nova geração do XML falhou: [999]-[Falha simulada do gerador de XML.]"))
        << Historico().join("\n").toStdString();
}
