// The send's steps on their own: DPEC or EPEC by the address, the receipt of a send, the authorised document's
// signing, the automatic DPEC activation and the file writer.
#include <QDir>
#include <QFile>

#include "tests/data/nfe/envio/envio_fixture.h"

using Passos = NfeEnvioTest;

// The registration's kind follows where "RecepcaoEvento" stands in the address; only an EPEC answered "136"
// leaves its event file.
TEST_F(Passos, DpecOrEpecByTheAddress) {
    struct Caso {
        const char* endereco;
        const char* funcao;
        bridgetest::json roteiro;
        bool arquivo;
    };
    const QList<Caso> casos = {
        {"https://dpec.hom/recepcao", "RecepcaoDpec", {}, false},
        {"RecepcaoEvento/dpec", "RecepcaoDpec", {}, false},
        {"https://hom.epec/RecepcaoEvento", "EventoNfe", {}, true},
        {"https://hom.epec/RecepcaoEvento", "EventoNfe", {{"EventoNfe", {{{"NfeCStat", "467"}}}}}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.endereco);
        QDir(Arquivo("emitidas")).removeRecursively();
        LimpaDiario();
        sim.Roteiro(c.roteiro.is_null() ? bridgetest::json::object() : c.roteiro);
        auto e = Trabalho();
        e->WsRecepcaoDpec = c.endereco;
        QString status, motivo, resposta, registro;
        rtl::TDateTime dthr = 0;
        const bool ok = EnviaDpec(*e, e->XmlDpec, status, motivo, resposta, dthr, registro);
        EXPECT_TRUE(ok) << motivo.toStdString();
        EXPECT_EQ(Servicos(), QStringList{c.funcao});
        const auto chamada = Chamadas(c.funcao).value(0);
        EXPECT_EQ(chamada.value(QString(c.funcao) == "EventoNfe" ? "UrlEvento" : "urlRecepcaoDpec"), c.endereco);
        if (c.roteiro.is_null()) EXPECT_FALSE(registro.isEmpty());
        EXPECT_NE(dthr, 0);
        EXPECT_EQ(QFile::exists(Arquivo("emitidas/nfe/" + chaveDpec + "01-eve.xml")), c.arquivo);
    }
}

// A document that does not read still goes to the registration with what was read; the bridge's refusal of a
// key it cannot use comes back as a failure, not an exception.
TEST_F(Passos, DpecOfADocumentThatDoesNotRead) {
    auto e = Trabalho();
    QString status, motivo, resposta, registro;
    rtl::TDateTime dthr = 0;
    EXPECT_FALSE(EnviaDpec(*e, "<NFe><infNFe>nada", status, motivo, resposta, dthr, registro));
    EXPECT_FALSE(motivo.isEmpty());
}

// A send answered without a receipt number hands the protocol back as the receipt; a failed one adds the
// detail to the reason.
TEST_F(Passos, SendReceiptAndDetail) {
    sim.Roteiro({{"RecepcaoNfe",
                  {{{"NfeCStat", "100"}, {"NfeProtocolo", "135240000000777"}},
                   {{"NfeStatus", "9001"}, {"NfeMotivo", "Falha"}, {"NfeDetalhe", "sem rede"}}}}});
    auto e = Trabalho();
    EXPECT_TRUE(EnviaLote(*e, e->Xml));
    EXPECT_EQ(e->Recibo, "135240000000777");
    EXPECT_EQ(e->Protocolo, "135240000000777");
    EXPECT_FALSE(EnviaLote(*e, e->Xml));
    EXPECT_EQ(e->Status, "9001");
    EXPECT_EQ(e->Motivo, "Falha - [sem rede]");
}

// The authorised document signs an unsigned NFe element in place; a signed one is not signed again.
TEST_F(Passos, AuthorisedDocumentSignsOnlyWhenUnsigned) {
    auto e = Trabalho();
    const QString resposta = "<protNFe versao=\"3.10\"><infProt><chNFe>" + chave + "</chNFe></infProt></protNFe>";
    const QString proc = MontaXmlAutorizado(*e, e->Xml, resposta);
    EXPECT_EQ(Servicos(), QStringList{"AssinaNfe"});
    EXPECT_TRUE(proc.contains("<nfeProc")) << proc.left(200).toStdString();
    EXPECT_TRUE(proc.contains("<X509Data>"));
    EXPECT_TRUE(proc.contains(resposta));
    LimpaDiario();
    const QString procDeNovo = MontaXmlAutorizado(*e, proc, resposta);
    EXPECT_TRUE(Servicos().isEmpty()) << Servicos().join(',').toStdString();
    EXPECT_TRUE(procDeNovo.contains("<X509Data>"));
}

// The activation marks the state's row inactive and tells group 0 and the holders of menu 15195 (once each);
// without recipients the row is still marked; a failing message leaves everything as it was.
TEST_F(Passos, AutomaticDpecActivation) {
    const QString aviso =
        "O WebService: [SP] entrou em DPEC automatico às [05/03/2024 14:02].\r\n\r\n"
        "Todas as NF-e emitidas a partir deste momento serão enviadas desta forma\r\n"
        "até que seja ativado o envio normal, pelo menu [Brisar > Configuração > Cadastros > Status dos WebService "
        "de NF-e].";
    Executa({"update GER_NFE_WEBSERVICE set ATIVO = 'S'",
             "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (3, 15195, 1, 1)"});
    AtivaDpecAutomatico("SP");
    EXPECT_EQ(Valor("select ATIVO from GER_NFE_WEBSERVICE where WS_UF = 'SP'"), "N");
    EXPECT_EQ(Valor("select ATIVO from GER_NFE_WEBSERVICE where WS_UF = 'RS'"), "S");
    EXPECT_EQ(Mensagens(), (QStringList{"3|Ativação de DPEC|" + aviso, "7|Ativação de DPEC|" + aviso}));
    EXPECT_EQ(Valor("select distinct USUARIO_ORIGEM from GER_MENSAGEM"), "7");

    Executa({"delete from GER_MENSAGEM", "update GER_NFE_WEBSERVICE set ATIVO = 'S'", "delete from GER_USUARIO_MENU",
             "update GER_USUARIO set GRUPO = 2"});
    AtivaDpecAutomatico("SP");
    EXPECT_EQ(Valor("select ATIVO from GER_NFE_WEBSERVICE where WS_UF = 'SP'"), "N");
    EXPECT_TRUE(Mensagens().isEmpty());

    Executa({"update GER_NFE_WEBSERVICE set ATIVO = 'S'", "update GER_USUARIO set GRUPO = 0 where USUARIO = 3",
             "create or alter exception TST_FALHA 'Falha injetada pelo teste'",
             "create or alter trigger TST_FALHA_MENSAGEM for GER_MENSAGEM active before insert position 0 as "
             "begin exception TST_FALHA; end"});
    EXPECT_ANY_THROW(AtivaDpecAutomatico("SP"));
    EXPECT_EQ(Valor("select ATIVO from GER_NFE_WEBSERVICE where WS_UF = 'SP'"), "S");
    EXPECT_TRUE(Mensagens().isEmpty());
}

// The file writer: the folder made with its parents, CR LF lines in windows-1252; false when it cannot write.
TEST_F(Passos, FileWriter) {
    const QString pasta = Arquivo("a/b/c");
    ASSERT_TRUE(GravaArquivoXml(pasta, "x.xml", "<a>ção</a>\n<b/>"));
    EXPECT_EQ(LeBytes(pasta + "/x.xml"), QByteArray("<a>\xe7\xe3o</a>\r\n<b/>\r\n"));
    bridgetest::GravaArquivo(Arquivo("arquivo"), "x");
    EXPECT_FALSE(GravaArquivoXml(Arquivo("arquivo/sub"), "x.xml", "<a/>"));
}
