// One send of the stored invoice against the simulator: the start, the normal road with its re-check, polls
// and denials, and the finish with the authorised file.
#include <QDir>
#include <QFile>

#include "tests/nfe/modules/envio/envio_fixture.h"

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
    EXPECT_EQ(bridgetest::ErrosDeEsquema(ArquivoEmitido(chave), "procNFe_v3.10.xsd"), "");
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
