// The invoice XML generation through the outside generator stand-in.
#include <QDomDocument>
#include <QStringDecoder>

#include "data/general/module_libraries.h"
#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/nfe/fixture.h"

namespace {

class Geracao : public NfeModuloTest {
protected:
    static constexpr const char* kDocumento = "select XML_NFE from FAT_MOVIMENTO_NFE where NUMERO_NOTA_FISCAL = 4321";
    // A text of part 502, the invoice's second item.
    void AtualizaPeca(const char* coluna, const QString& texto) {
        conexao->SQLConnection->Execute(
            QStringLiteral("update PEC_ITEM_ESTOQUE set %1 = :TEXTO where ITEM_ESTOQUE = 502").arg(coluna),
            dal::NamedParams({{"TEXTO", texto}}));
    }
};

// Writes the document to a file of the test and validates it against the unsigned layout 3.10 schema.
QString ErrosDoDocumento(const QTemporaryDir& pasta, const QString& nome, const QString& xml) {
    const QString arquivo = pasta.filePath(nome);
    bridgetest::GravaArquivo(arquivo, xml.toUtf8());
    return testsupport::ErrosDeEsquemaNfe(arquivo, "nfe_v3.10_unsigned.xsd");
}

}  // namespace

TEST_F(Geracao, StoresAValidDocumentAndItsContingencyTwin) {
    SemeiaNota();
    QString status = "0000", descricao = "Aguardando", situacao = "E";
    ASSERT_TRUE(Gera(status, descricao, situacao)) << status.toStdString() << " " << descricao.toStdString();
    EXPECT_EQ(status + "|" + descricao + "|" + situacao, "0000|Aguardando|E");

    const QByteArray bytes = Bruto("select XML_NFE from FAT_MOVIMENTO_NFE where NUMERO_NOTA_FISCAL = 4321 and "
                                   "CONTADOR = 0").toByteArray();
    const QString xml = QStringDecoder("windows-1252").decode(bytes);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(ErrosDoDocumento(pasta, "nfe.xml", xml), "");
    const QString chave = Valor("select NFE_CHAVE_ACESSO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321");
    EXPECT_EQ(chave.size(), 44);
    EXPECT_TRUE(xml.contains("Id=\"NFe" + chave + "\"")) << xml.left(300).toStdString();
    EXPECT_EQ(chave.mid(34, 1), "1");  // normal emission
    for (const char* trecho : {"<CFOP>5102</CFOP>", "<NCM>84212300</NCM>", "<vProd>250.00</vProd>",
                               "<vICMS>45.00</vICMS>", "<CNPJ>87654321000198</CNPJ>", "<tpAmb>2</tpAmb>"})
        EXPECT_TRUE(xml.contains(trecho)) << trecho;

    const QString dpec = Valor("select XML_NFE_DPEC from FAT_MOVIMENTO_NFE where NUMERO_NOTA_FISCAL = 4321");
    const QString chaveDpec = Valor("select DPEC_CHAVE_NFE from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321");
    EXPECT_EQ(ErrosDoDocumento(pasta, "dpec.xml", dpec), "");
    EXPECT_EQ(chaveDpec.mid(34, 1), "4");
    EXPECT_NE(chaveDpec, chave);
    EXPECT_TRUE(dpec.contains("<tpEmis>4</tpEmis>"));
    EXPECT_TRUE(dpec.contains("<obsCont xCampo=\"REGDPEC\"><xTexto>@REG_DPEC@</xTexto></obsCont>")) << dpec.toStdString();

    // Generated again for the virtual contingency authority: the existing row is updated, the twin is of type 6.
    Executa({"update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'S'"});
    ASSERT_TRUE(Gera(status, descricao, situacao));
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_NFE"), "1");
    EXPECT_EQ(Valor("select substring(DPEC_CHAVE_NFE from 35 for 1) from FAT_MOVIMENTO_CAPA"), "6");
}

TEST_F(Geracao, TheBlockCarriesTheArgumentsAndTheCouponSwitches) {
    SemeiaNota();
    modulo->setsPbSerieNotaCupom("C1");
    modulo->setiPbCodCFONFCupom(5405);
    modulo->setiPbNumeroNotaCupom(998877);
    modulo->setsPbOSSelecIVECO("OS-12");
    modulo->setbPbNotaCupom(true);
    modulo->setbPbGeraNFSeAposCupom(true);
    modulo->setbPbImprimeVlrLiquidoFCX(false);
    QString status, descricao, situacao;
    ASSERT_TRUE(Gera(status, descricao, situacao));
    const QStringList diario = DiarioGerador();
    ASSERT_EQ(diario.size(), 1);
    EXPECT_EQ(diario.first(),
              QStringList({"GeraNFeletronica", "Tecnologia=", "DataHora=05/03/2016 14:02:33", "Revenda=1",
                           "EntradaSaida=S", "TipoNota=NFe", "NroNota=4321", "Serie=1", "Empresa=1", "TipoPeca=N",
                           "TipoMarca=A", "TipoTransacao=P21", "Formulario=12", "ValorLiquido=S", "Contato=55",
                           "Marca=VW", "ImpTitulosVlrProporcional=N", "CodigoMD5=md5", "Origem=P",
                           "SerieNotaCupom=C1", "CodCFONFCupom=5405", "NumeroNotaCupom=998877", "OSSelecIVECO=OS-12",
                           "NotaCupom=S", "GeraNFSeAposCupom=S", "ImprimeVlrLiquidoFCX=N"})
                  .join('\t'));
}

TEST_F(Geracao, FailuresOfTheGeneratorReachTheCaller) {
    SemeiaNota();
    // The generator's own refusal keeps its status and description.
    qputenv("TARNEKZOVNFEDB_FALHA", "falso");
    QString status = "0000", descricao = "antes", situacao = "A";
    EXPECT_FALSE(Gera(status, descricao, situacao));
    EXPECT_EQ(status + "|" + descricao + "|" + situacao, "999|Falha simulada do gerador de XML.|A");

    // An exception of the call: "99" and the message.
    qputenv("TARNEKZOVNFEDB_FALHA", "excecao:Tabela bloqueada");
    EXPECT_FALSE(Gera(status, descricao, situacao));
    EXPECT_EQ(status, "99");
    EXPECT_EQ(descricao, "Não foi possível gerar o XML da NFe. Motivo: [Tabela bloqueada]");
    EXPECT_EQ(situacao, "A");
    qunsetenv("TARNEKZOVNFEDB_FALHA");

    // Texts longer than the buffers come back cut to 255 characters.
    status = QString(300, 'S');
    descricao = QString(256, 'D');
    situacao = QString(260, 'X');
    EXPECT_TRUE(Gera(status, descricao, situacao));
    EXPECT_EQ(status, QString(255, 'S'));
    EXPECT_EQ(descricao, QString(255, 'D'));
    EXPECT_EQ(situacao, QString(255, 'X'));

    // A missing invoice is the generator's own answer; nothing is stored.
    Executa({"delete from FAT_MOVIMENTO_ITEM", "delete from FAT_MOVIMENTO_CAPA", "delete from FAT_MOVIMENTO_NFE"});
    status = descricao = "";
    EXPECT_FALSE(Gera(status, descricao, situacao));
    EXPECT_EQ(status, "901");
    EXPECT_EQ(descricao, "Nota fiscal [4321] série [1] não encontrada.");
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_NFE"), "0");

    // Without the library: the "99" road.
    QTemporaryDir vazia;
    SetModuleLibraryFolder(vazia.path());
    EXPECT_FALSE(modulo->GeraNFeletronica(1, 1, 0, 4321, 0, "P21", "1", "S", "P", "", "", "", "", "05/03/2016 14:02:33",
                                          0, status, descricao, situacao, 0, false, false, "", "", ""));
    EXPECT_EQ(status, "99");
    EXPECT_TRUE(descricao.startsWith("Não foi possível gerar o XML da NFe. Motivo: [")) << descricao.toStdString();
    EXPECT_TRUE(descricao.contains("TarnekZovNfeDb")) << descricao.toStdString();
    SetModuleLibraryFolder(QString());
}

// A part's unit stored holding U+FFFF cannot go into the document: the invoice is refused naming the element
// and the item, nothing is stored and the document stored before stays. The part's description passes through
// the invoice model's text cleaner, which makes a blank of that character as of any other outside its set.
TEST_F(Geracao, AStoredTextXmlCannotCarryRefusesTheInvoiceAndKeepsTheStoredDocument) {
    SemeiaNota();
    QString status, descricao, situacao;
    ASSERT_TRUE(Gera(status, descricao, situacao)) << descricao.toStdString();
    const QByteArray antes = Bruto(kDocumento).toByteArray();
    const QString chave = Valor("select NFE_CHAVE_ACESSO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321");

    AtualizaPeca("UNIDADE_MEDIDA", "JG" + QString(QChar(0xFFFF)));
    EXPECT_FALSE(Gera(status, descricao, situacao));
    EXPECT_EQ(status, "905");
    EXPECT_EQ(descricao,
              "\n\rXML da NF-e não gerado: o elemento prod/uCom contém um caractere inválido (U+FFFF) no item 2.");
    EXPECT_EQ(Bruto(kDocumento).toByteArray(), antes);
    EXPECT_EQ(Valor("select NFE_CHAVE_ACESSO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321"), chave);

    AtualizaPeca("UNIDADE_MEDIDA", "JG");
    AtualizaPeca("DES_ITEM_ESTOQUE", "Pastilha" + QString(QChar(0xFFFF)) + "de freio");
    ASSERT_TRUE(Gera(status, descricao, situacao)) << descricao.toStdString();
    const QString xml = QStringDecoder("windows-1252").decode(Bruto(kDocumento).toByteArray());
    EXPECT_TRUE(xml.contains("<xProd>Pastilha de freio</xProd>")) << xml.toStdString();
    EXPECT_EQ(ErrosDoDocumento(pasta, "nfe.xml", xml), "");
}

// The document is stored as windows-1252 bytes: a character that code page lacks (here in a part's unit, which
// no text cleaner passes through) refuses the invoice naming the element, and nothing is stored; characters the
// code page has are stored as its bytes.
TEST_F(Geracao, ACharacterTheStoredCodePageLacksRefusesTheInvoiceNamingTheElement) {
    SemeiaNota();
    QString status, descricao, situacao;
    ASSERT_TRUE(Gera(status, descricao, situacao)) << descricao.toStdString();
    const QByteArray antes = Bruto(kDocumento).toByteArray();
    for (const char32_t caractere : {U'\u0141', U'\U0001F600'}) {
        AtualizaPeca("UNIDADE_MEDIDA", "JG" + QString::fromUcs4(&caractere, 1));
        status = descricao = "";
        EXPECT_FALSE(Gera(status, descricao, situacao));
        EXPECT_EQ(status, "905");
        EXPECT_EQ(descricao, QString("XML da NF-e não gerado: o elemento prod/uCom contém um caractere que a "
                                     "página de código windows-1252 não tem (U+%1) no item 2.")
                                 .arg(QString::number(uint(caractere), 16).toUpper().rightJustified(4, '0')));
        EXPECT_EQ(Bruto(kDocumento).toByteArray(), antes);
    }

    AtualizaPeca("UNIDADE_MEDIDA", QString::fromUtf8("JG\u20ac\u2013"));
    ASSERT_TRUE(Gera(status, descricao, situacao)) << descricao.toStdString();
    const QByteArray bytes = Bruto(kDocumento).toByteArray();
    EXPECT_TRUE(bytes.contains("<uCom>JG\x80\x96</uCom>")) << bytes.toStdString();
    QDomDocument lido;
    EXPECT_TRUE(lido.setContent(QStringDecoder("windows-1252").decode(bytes)));
    EXPECT_EQ(lido.elementsByTagName("uCom").at(1).toElement().text(), QString::fromUtf8("JG\u20ac\u2013"));
}

TEST_F(Geracao, AnUnreadableDateStopsBeforeTheGenerator) {
    SemeiaNota();
    QString status = "0000", descricao, situacao;
    try {
        Gera(status, descricao, situacao, "32/13/2016 25:00:00");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("32/13/2016 25:00:00")) << e.Message.toStdString();
    }
    EXPECT_EQ(status, "0000");
    EXPECT_TRUE(DiarioGerador().isEmpty());
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_NFE"), "0");
}
