// Reading rules on small documents: conversions, code maps, the layout differences, the text pre-processing
// and the failure rule.

#include <QLocale>
#include <gtest/gtest.h>
#include <locale>

#include "nfe/nfe_dump.h"
#include "nfe/xml/nfe_serializer.h"
#include "nfe/xml/nfe_xml_reader_nodes.h"
#include "nfe/xml/nfe_xml_reader_text.h"
#include "nfe_xml_test_support.h"
#include "platform/rtl/exceptions.h"

using namespace nfe;
using namespace nfetest;

namespace {

// Default namespace put on the NFe root of every small document and on the nfeProc wrapper built
// in ProtocolWithoutNfeProc.
const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

// The identification every small document carries, so that the access key can be built.
const QString kIdeChave = QStringLiteral("<cUF>35</cUF><cNF>1</cNF><mod>55</mod><serie>1</serie><nNF>1</nNF>"
                                         "<dhEmi>2015-06-01T10:20:30-03:00</dhEmi>");

// An NFe of the given layout version with extra ide elements and further groups of infNFe.
QString Documento(const QString& versao, const QString& ide, const QString& grupos = QString()) {
    // The fixed identification comes first in ide, so extra ide elements follow dhEmi; groups go
    // after emit inside infNFe. For example Documento("2.00", "<tpAmb>1</tpAmb>") gives an ide
    // that ends in the dhEmi element and then <tpAmb>1</tpAmb>.
    return QStringLiteral("<NFe xmlns=\"%1\"><infNFe versao=\"%2\" Id=\"NFe0\"><ide>%3%4</ide>"
                          "<emit><CNPJ>98765432000198</CNPJ></emit>%5</infNFe></NFe>")
        .arg(kNs, versao, kIdeChave, ide, grupos);
}
// Takes the infNFe groups first and the extra ide elements second, the reverse of Documento, as
// most tests here pass only groups.
QString Doc310(const QString& grupos, const QString& ide = QString()) {
    return Documento("3.10", ide, grupos);
}
QString Doc200(const QString& grupos, const QString& ide = QString()) {
    return Documento("2.00", ide, grupos);
}

// A det whose prod starts with the given cProd, followed by the extra prod elements; imposto is
// always written, empty when no tax groups are given.
QString Item(const QString& cProd, const QString& prod, const QString& imposto = QString()) {
    return QStringLiteral("<det><prod><cProd>%1</cProd>%2</prod><imposto>%3</imposto></det>").arg(cProd, prod, imposto);
}

// Sums rtl::EncodeDate and rtl::EncodeTime into one value, the form every expected date and time
// below is compared in; missing time parts are 0.
rtl::TDateTime DH(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return rtl::EncodeDate(y, m, d) + rtl::EncodeTime(h, n, s, ms);
}

} // namespace

// Each table pairs a text with the value the conversion must give: every text outside the fixed
// format gives 0, with nothing read partially.
TEST(ConversoesXml, DateTimesDatesAndNumbersUseFixedFormats) {
    using namespace nfe::leitura;
    // DataHora accepts a T or a space between date and time, optional milliseconds and an optional
    // Z or offset; out-of-range month or hour, a day-first date and a time without seconds give 0,
    // while a bare date gives its midnight.
    const std::pair<QString, rtl::TDateTime> dataHora[] = {
        {"2015-06-01T10:20:30-03:00", DH(2015, 6, 1, 10, 20, 30)},
        {"2015-06-01T10:20:30+02:00", DH(2015, 6, 1, 10, 20, 30)}, // the offset is not applied
        {"2015-06-01T10:20:30.250Z", DH(2015, 6, 1, 10, 20, 30, 250)},
        {"2015-06-01 10:20:30", DH(2015, 6, 1, 10, 20, 30)},
        {"2012-05-10", DH(2012, 5, 10)},
        {"", 0},
        {"2015-13-01T10:00:00", 0},
        {"2015-06-01T25:00:00", 0},
        {"01/06/2015", 0},
        {"2015-06-01T10:20", 0},
    };
    for (const auto& [texto, esperado] : dataHora)
        EXPECT_DOUBLE_EQ(DataHora(texto), esperado) << texto.toStdString();

    // Data takes only a bare date: the same date with a time part gives 0, and so does 30
    // February.
    const std::pair<QString, rtl::TDateTime> data[] = {
        {"2015-07-10", DH(2015, 7, 10)}, {"2015-07-10T00:00:00", 0}, {"2015-02-30", 0}, {"", 0}};
    for (const auto& [texto, esperado] : data)
        EXPECT_DOUBLE_EQ(Data(texto), esperado) << texto.toStdString();

    // Only a dot separates decimals: "2,5" and "1.234,56" give 0 rather than 2.5 or 1234.56, which
    // must hold under the pt_BR run too (see LocaleBrasileiro), whose decimal point is a comma.
    const std::pair<QString, double> numeros[] = {{"2.5000", 2.5}, {"100.50", 100.5}, {"2,5", 0},      {"1.234,56", 0},
                                                  {"", 0},         {"abc", 0},        {"-3.25", -3.25}};
    for (const auto& [texto, esperado] : numeros)
        EXPECT_DOUBLE_EQ(Numero(texto), esperado) << texto.toStdString();

    EXPECT_EQ(Inteiro("3550308"), 3550308);
    EXPECT_EQ(Inteiro(""), 0);
    // A trailing letter makes the whole text unreadable: 0, not 12.
    EXPECT_EQ(Inteiro("12a"), 0);
    // The second argument is the result for the empty text.
    EXPECT_EQ(Inteiro("", 1), 1);
}

TEST(PreparacaoTexto, CdataBecomesEscapedTextAndLineBreaksAreDropped) {
    using namespace nfe::leitura;
    // Each CDATA section is replaced by its content with <, > and & escaped, so the text parses as
    // ordinary character data; the last two cases come back unchanged.
    const std::pair<QString, QString> casos[] = {
        {"<a><![CDATA[x<y>&z]]></a>", "<a>x&lt;y&gt;&amp;z</a>"},
        {"<a><![CDATA[1]]></a><b><![CDATA[2 & 3]]></b>", "<a>1</a><b>2 &amp; 3</b>"},
        // A section that does not close, or a closing mark before the first section, stops the unwrapping.
        {"<a><![CDATA[aberto</a>", "<a><![CDATA[aberto</a>"},
        {"]]><a><![CDATA[x]]></a>", "]]><a><![CDATA[x]]></a>"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(DesembrulhaCDATA(texto), esperado) << texto.toStdString();

    // PreparaTexto drops a carriage return and line feed together with one following space: the
    // four spaces after the first break become three, while the second CR LF, followed by '<', and
    // the bare line feed stay.
    EXPECT_EQ(PreparaTexto("<a>\r\n    <b>1</b>\r\n</a>\n <c/>"), "<a>   <b>1</b>\r\n</a>\n <c/>");
    // The B2B root is renamed to XmlB2B in both tags whatever their letter case, here NFEPROCb2b
    // opening and nfeprocB2B closing, leaving the inner nfeProc as it is.
    EXPECT_EQ(PreparaTexto("<NFEPROCb2b><nfeProc/></nfeprocB2B>"), "<XmlB2B><nfeProc/></XmlB2B>");
}

TEST(LeituraNFe, CodeMapsOfTheIdentification) {
    // One ide element, the layout it is read under, and an accessor turning the read field into
    // text, an enum name or a number, for comparison with esperado.
    struct Caso {
        QString versao;
        QString elemento;
        QString valor;
        std::function<QString(const TIde&)> campo;
        QString esperado;
    };
    auto tpEmis = [](const TIde& i) { return EnumName(i.tpEmis()); };
    auto finNFe = [](const TIde& i) { return EnumName(i.finNFe()); };
    // An empty finNFe reads as fnAjuste under 3.10, and 2.00 reads code 4 as fnAjuste where 3.10
    // gives fnDevolucaoRetorno; an empty tpAmb gives taHomologacao, and dhCont keeps its clock
    // time under both layouts.
    const Caso casos[] = {
        {"3.10", "tpEmis", "6", tpEmis, "feSVCAN"},
        {"3.10", "tpEmis", "5", tpEmis, "feContingenciaFSDA"},
        {"3.10", "tpEmis", "9", tpEmis, "feContingenciaOffLineNFCe"},
        {"3.10", "tpEmis", "8", tpEmis, "feNormal"}, // unknown: the value stays
        {"3.10", "finNFe", "3", finNFe, "fnAjuste"},
        {"3.10", "finNFe", "4", finNFe, "fnDevolucaoRetorno"},
        {"3.10", "finNFe", "", finNFe, "fnAjuste"},
        {"2.00", "finNFe", "4", finNFe, "fnAjuste"},
        {"2.00", "finNFe", "2", finNFe, "fnComplementar"},
        {"3.10", "tpAmb", "2", [](const TIde& i) { return EnumName(i.tpAmb()); }, "taHomologacao"},
        {"3.10", "tpAmb", "", [](const TIde& i) { return EnumName(i.tpAmb()); }, "taHomologacao"},
        {"3.10", "tpAmb", "1", [](const TIde& i) { return EnumName(i.tpAmb()); }, "taProducao"},
        {"3.10", "indPag", "", [](const TIde& i) { return EnumName(i.indPag()); }, "fpOutros"},
        {"3.10", "tpNF", "", [](const TIde& i) { return EnumName(i.tpNF()); }, "tnEntrada"},
        {"3.10", "tpImp", "2", [](const TIde& i) { return EnumName(i.tpImp()); }, "tiPaisagem"},
        {"3.10", "procEmi", "1", [](const TIde& i) { return EnumName(i.procEmi()); }, "peAvusaFisco"},
        {"3.10", "dhCont", "2015-06-01T10:20:30-03:00", [](const TIde& i) { return QString::number(i.dhCont()); },
         QString::number(DH(2015, 6, 1, 10, 20, 30))},
        {"2.00", "dhCont", "2012-05-10T09:15:00", [](const TIde& i) { return QString::number(i.dhCont()); },
         QString::number(DH(2012, 5, 10, 9, 15))},
    };
    for (const Caso& c : casos) {
        // For example tpAmb and 2 give <tpAmb>2</tpAmb>, placed after the key identification in
        // ide.
        const QString ide = QStringLiteral("<%1>%2</%1>").arg(c.elemento, c.valor);
        Leitura leitura = Le(Documento(c.versao, ide));
        ASSERT_FALSE(leitura.falhou) << leitura.erro.toStdString();
        EXPECT_EQ(c.campo(leitura.nota->Identificacao()), c.esperado)
            << c.versao.toStdString() << " " << ide.toStdString();
    }
}

TEST(LeituraNFe, RecipientAndCarrierNumbersFollowTheElementGiven) {
    // A CNPJ of blanks counts as present (recipient); the carrier's CNPJ is trimmed first.
    Leitura leitura = Le(Doc310("<dest><CNPJ>  </CNPJ><CPF>12345678909</CPF></dest>"
                                "<transp><transporta><CNPJ> </CNPJ><CPF>11144477735</CPF></transporta></transp>"));
    ASSERT_FALSE(leitura.falhou);
    EXPECT_EQ(leitura.nota->Destinatario().TipoPessoa(), TTipoPessoa::tpPessoaJuridica);
    // The blank CNPJ is taken and padded on the left with zeros to 14 characters, 12 zeros and the
    // 2 blanks; the CPF is not read.
    EXPECT_EQ(leitura.nota->Destinatario().CNPJCPF(), "000000000000  ");
    // The carrier's CNPJ of one blank trims to empty, so its CPF is used and the person type is
    // natural.
    EXPECT_EQ(leitura.nota->Frete().TipoPessoa(), TTipoPessoa::tpPessoaFisica);
    EXPECT_EQ(leitura.nota->Frete().CNPFCPF(), "11144477735");
}

TEST(LeituraNFe, ItemsWithoutCodeAreSkippedAndAbsentGroupsGiveDefaults) {
    // The second item's cProd of three blanks makes it skipped, so the two read items are A1 at
    // index 0 and C3 at index 1.
    Leitura leitura = Le(Doc310(Item("A1", "<qCom>2,5</qCom>") + Item("   ", "<qCom>1</qCom>") +
                                Item("C3", "<indTot>0</indTot><comb><cProdANP></cProdANP></comb>")));
    ASSERT_FALSE(leitura.falhou);
    ASSERT_EQ(leitura.nota->Produtos().Count(), 2);
    const TProduto& a = leitura.nota->Produtos()[0];
    EXPECT_EQ(a.cProd(), "A1");
    EXPECT_EQ(a.qCom(), 0); // a decimal comma is malformed
    // Absent indTot gives 1, the absent vehicle group toOutros and year 0, and absent PIS groups
    // an empty code and a zero value.
    EXPECT_EQ(a.indTot(), 1);
    EXPECT_EQ(a.veicProd().tpOp(), TTipoOperacaoVeic::toOutros);
    EXPECT_EQ(a.veicProd().anoFab(), 0);
    EXPECT_TRUE(a.Imposto().Pis().CST().isEmpty());
    EXPECT_EQ(a.Imposto().PisST().vPIS(), 0);
    const TProduto& c = leitura.nota->Produtos()[1];
    EXPECT_EQ(c.cProd(), "C3");
    EXPECT_EQ(c.indTot(), 0);
    // An empty cProdANP inside a present comb stays empty.
    EXPECT_TRUE(c.cProdANP().isEmpty());
}

TEST(LeituraNFe, IcmsGroupsAreTestedInTheLayoutsOrder) {
    const QString icms00 = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC>"
                           "<pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00>";
    const QString sn102 = "<ICMSSN102><orig>2</orig><CSOSN>102</CSOSN></ICMSSN102>";
    const QString icms40 = "<ICMS40><orig>1</orig><CST>41</CST><vICMSDeson>0</vICMSDeson>"
                           "<motDesICMS>9</motDesICMS></ICMS40>";
    const QString blank00 = "<ICMS00><orig>5</orig><CST>  </CST><vBC>7.00</vBC></ICMS00>";
    // Wraps the given ICMS groups into one item X with no prod extras and checks that the read
    // does not fail.
    auto le = [&](const QString& versao, const QString& icms) {
        Leitura leitura = Le(Documento(versao, QString(), Item("X", "", "<ICMS>" + icms + "</ICMS>")));
        EXPECT_FALSE(leitura.falhou);
        return leitura;
    };

    // 3.10: the simple-national group comes later and overwrites code and origin, the values stay.
    Leitura a = le("3.10", icms00 + sn102);
    const TIcms& ia = a.nota->Produtos()[0].Imposto().ICMS();
    EXPECT_EQ(ia.CST(), "102");
    EXPECT_EQ(ia.orig(), "2");
    // vBC 100, vICMS 18 and modBC 3, read as miValorOperacao, remain from ICMS00.
    EXPECT_EQ(ia.vBC(), 100);
    EXPECT_EQ(ia.vICMS(), 18);
    EXPECT_EQ(ia.modBC(), TModDetBaseCalculoICMS::miValorOperacao);

    // 3.10: ICMS40 with no relieved amount leaves the reason alone.
    Leitura b = le("3.10", icms40);
    EXPECT_EQ(b.nota->Produtos()[0].Imposto().ICMS().vICMSDeson(), 0);
    EXPECT_TRUE(b.nota->Produtos()[0].Imposto().ICMS().motDesICMS().isEmpty());

    // 2.00 tests ICMS40 first: a later ICMS00 wins.
    Leitura c = le("2.00", icms40 + icms00);
    EXPECT_EQ(c.nota->Produtos()[0].Imposto().ICMS().CST(), "00");
    EXPECT_EQ(c.nota->Produtos()[0].Imposto().ICMS().orig(), "0");
    // The same groups under 3.10 keep ICMS40's code 41, so 3.10 tests ICMS00 before ICMS40 and the
    // later group wins.
    Leitura c2 = le("3.10", icms40 + icms00);
    EXPECT_EQ(c2.nota->Produtos()[0].Imposto().ICMS().CST(), "41");

    // A group whose code holds only blanks is not there.
    Leitura d = le("3.10", blank00);
    EXPECT_TRUE(d.nota->Produtos()[0].Imposto().ICMS().CST().isEmpty());
    // The vBC 7.00 of the blank-coded group is not read either.
    EXPECT_EQ(d.nota->Produtos()[0].Imposto().ICMS().vBC(), 0);
}

TEST(LeituraNFe, PrintOptionsAndDpecRegistration) {
    auto infAdic = [](const QString& obs) { return "<infAdic>" + obs + "</infAdic>"; };
    auto obs = [](const QString& texto) { return "<obsCont xCampo=\"X\"><xTexto>" + texto + "</xTexto></obsCont>"; };

    // The observation text is split at ';' into three ObsCont entries, each named by its key:
    // PDESC=S sets ImpPerDesc, VDESC=N clears ImpValDesc, IMPCRT=S gives ImpCRT "S", and the flags
    // not named stay false.
    Leitura a = Le(Doc310(infAdic(obs("PDESC=S;VDESC=N;IMPCRT=S"))));
    EXPECT_TRUE(a.nota->ImpPerDesc());
    EXPECT_FALSE(a.nota->ImpValDesc());
    EXPECT_FALSE(a.nota->ImpTotDesc());
    EXPECT_FALSE(a.nota->ImpDtHrSaida());
    EXPECT_EQ(a.nota->ImpCRT(), "S");
    ASSERT_EQ(a.nota->ObsCont().Count(), 3);
    EXPECT_EQ(a.nota->ObsCont()[2].xCampo(), "IMPCRT");

    // Without infAdic the four flags and the regime option are reset; NaoImpIPIItem, TranspBranco and the
    // DPEC registration are left as they were. A single observation leaves the registration too.
    for (const QString& grupos : {QString(), infAdic(obs("SEMIPI=N"))}) {
        // Leitura starts with a fresh invoice, so these setters give the reader values to reset or
        // keep.
        Leitura b;
        b.nota->set_ImpPerDesc(true);
        b.nota->set_ImpDtHrSaida(true);
        b.nota->set_ImpCRT("S");
        b.nota->set_NaoImpIPIItem(true);
        b.nota->set_TranspBranco("S");
        b.nota->set_RegDpec("antes");
        LeEm(Doc310(grupos), b);
        EXPECT_FALSE(b.nota->ImpPerDesc());
        EXPECT_FALSE(b.nota->ImpDtHrSaida());
        EXPECT_EQ(b.nota->ImpCRT(), "N");
        // NaoImpIPIItem survives only without infAdic; the SEMIPI=N observation makes it false.
        EXPECT_EQ(b.nota->NaoImpIPIItem(), grupos.isEmpty());
        EXPECT_EQ(b.nota->TranspBranco(), "S");
        EXPECT_EQ(b.nota->RegDpec(), "antes");
    }

    // Layout 2.00 takes the registration from obsFisco, always: without one it becomes empty.
    Leitura c;
    c.nota->set_RegDpec("antes");
    // The second observation is not taken as a registration: 2.00 finds no obsFisco, while PDESC=S
    // is still read.
    LeEm(Doc200(infAdic(obs("PDESC=S") + obs("REG-NA-SEGUNDA"))), c);
    EXPECT_TRUE(c.nota->RegDpec().isEmpty());
    EXPECT_TRUE(c.nota->ImpPerDesc());
    Leitura d;
    d.nota->set_RegDpec("antes");
    LeEm(Doc200(QString()), d);
    EXPECT_TRUE(d.nota->RegDpec().isEmpty());
}

TEST(LeituraNFe, ProtocolWithoutNfeProc) {
    // Layout 3.10 reads the (absent) protocol: empty, and no time is invented for it.
    Leitura a;
    // Both values are set before reading so that the reset to empty and 0 shows.
    a.nota->Protocolo().set_nProt("antes");
    a.nota->Protocolo().set_DtHrAutorizacao(DH(2020, 1, 1));
    LeEm(Doc310(QString()), a);
    EXPECT_TRUE(a.nota->Protocolo().nProt().isEmpty());
    EXPECT_EQ(a.nota->Protocolo().DtHrAutorizacao(), 0);

    // Layout 2.00 without nfeProc leaves the protocol alone.
    Leitura b;
    b.nota->Protocolo().set_nProt("antes");
    b.nota->Protocolo().set_DtHrAutorizacao(DH(2020, 1, 1));
    LeEm(Doc200(QString()), b);
    EXPECT_EQ(b.nota->Protocolo().nProt(), "antes");
    EXPECT_EQ(b.nota->Protocolo().DtHrAutorizacao(), DH(2020, 1, 1));

    // A protocol with an unreadable reception time keeps its number and an empty time.
    const QString proc = QStringLiteral("<nfeProc xmlns=\"%1\" versao=\"3.10\">%2<protNFe><infProt><nProt>1</nProt>"
                                        "<dhRecbto>ontem</dhRecbto></infProt></protNFe></nfeProc>")
                             .arg(kNs, Doc310(QString()));
    Leitura c = Le(proc);
    EXPECT_EQ(c.nota->Protocolo().nProt(), "1");
    EXPECT_EQ(c.nota->Protocolo().DtHrAutorizacao(), 0);
}

TEST(LeituraNFe, LayoutIsChosenByTheExactVersionAttribute) {
    QString aspasSimples = Doc310(QString());
    // The single-quoted attribute is well-formed XML yet reads as layout 2.00: the choice compares
    // the attribute as written, quotes included, and "3.00" falls to 2.00 as well.
    aspasSimples.replace("versao=\"3.10\"", "versao='3.10'");
    EXPECT_EQ(Le(aspasSimples).nota->Versao(), TVersao::tv200);
    EXPECT_EQ(Le(Doc310(QString())).nota->Versao(), TVersao::tv310);
    EXPECT_EQ(Le(Documento("3.00", QString())).nota->Versao(), TVersao::tv200);
}

TEST(LeituraNFe, FailuresAreReportedAndKeepWhatWasRead) {
    // Not well-formed: the 3.10 reader fails before any step; no key can be formed from nothing.
    Leitura a = Le(QStringLiteral("<NFe><infNFe versao=\"3.10\"><ide><cUF>35</ide></infNFe></NFe>"));
    EXPECT_TRUE(a.falhou);
    EXPECT_EQ(a.erro, "Erro ao montar Nota");
    // The version is set before the failure, so a failed 3.10 read still reports tv310, and no key
    // is stored.
    EXPECT_EQ(a.nota->Versao(), TVersao::tv310);
    EXPECT_TRUE(a.nota->ChaveDeAcessoGravada().isEmpty());

    // A document without NFe at all.
    Leitura b = Le(QStringLiteral("<outro><x/></outro>"));
    EXPECT_TRUE(b.falhou);
    // Missing NFe and malformed text give the same error text.
    EXPECT_EQ(b.erro, "Erro ao montar Nota");

    // A document that reads well but whose key cannot be formed raises the key's error.
    Leitura c;
    // The ten-digit nNF is added after dhEmi and the replace removes the one-digit nNF of
    // kIdeChave, so the document reads but its key cannot be formed: ConverteXMLNota throws
    // instead of returning, and the key stays empty.
    EXPECT_THROW(LeEm(Doc310(QString(), "<nNF>1234567890</nNF>").replace("<nNF>1</nNF>", ""), c), rtl::EConvertError);
    EXPECT_TRUE(c.nota->ChaveDeAcessoGravada().isEmpty());
}

TEST(LeituraNFe, AKeyTheInvoiceAlreadyHadStays) {
    Leitura leitura;
    leitura.nota->set_ChaveDeAcesso("chave anterior");
    LeEm(Doc310(QString()), leitura);
    // ChaveDeAcesso still returns the key set before reading, not one formed from the document.
    EXPECT_EQ(leitura.nota->ChaveDeAcesso(), "chave anterior");
}

// The document a stored XML starts with: cut where its root ends when another document follows, the text as it
// is otherwise.
TEST(PrimeiroDocumento, TheAuthorisedDocumentBeforeTheCancellationAnswer) {
    // Trimmed so that the expected texts match: when another document follows, the cut is at the
    // root's end, which would drop a trailing line break of the fixture.
    const QString proc = LeArquivo(Fixture("310_nfeproc_55.xml")).trimmed();
    const QString resposta =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<retEnvEvento versao=\"1.00\"><cStat>128</cStat>"
                       "<xMotivo>Lote processado</xMotivo></retEnvEvento>");
    // The cut happens only when a well-formed root is followed by more markup: trailing blanks, a
    // text without XML and a root broken before its end come back whole, while a comment after the
    // root is cut with what follows it.
    const struct {
        const char* nome;
        QString texto, esperado;
    } casos[] = {
        {"a document alone", proc, proc},
        {"a document and the answer", proc + resposta, proc},
        {"trailing blanks", proc + "\r\n  ", proc + "\r\n  "},
        {"an empty element as root", "<nfeProc versao=\"3.10\"/>" + resposta, "<nfeProc versao=\"3.10\"/>"},
        {"a root with a comment after it", "<a><b/></a><!-- x --><c/>", "<a><b/></a>"},
        {"an empty text", QString(), QString()},
        {"no XML", "texto qualquer", "texto qualquer"},
        {"broken before its end", "<a><b></a><c/>", "<a><b></a><c/>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(PrimeiroDocumentoXml(c.texto), c.esperado);
    }
    // The document read from the joined text is the invoice of the document alone.
    Leitura sozinho = Le(proc);
    // The cut text reads without failure and forms the same key as the fixture alone, a non-empty
    // one.
    Leitura juntos = Le(PrimeiroDocumentoXml(proc + resposta));
    EXPECT_FALSE(juntos.falhou);
    EXPECT_EQ(juntos.nota->ChaveDeAcessoGravada(), sozinho.nota->ChaveDeAcessoGravada());
    EXPECT_FALSE(juntos.nota->ChaveDeAcessoGravada().isEmpty());
}

TEST(TNFeSerializer, FormataDataHoraUTCAlwaysSignsTheOffset) {
    const std::pair<int, QString> casos[] = {{-3, "2015-06-01T10:20:30-03:00"},
                                             {-5, "2015-06-01T10:20:30-05:00"},
                                             {0, "2015-06-01T10:20:30+00:00"},
                                             {1, "2015-06-01T10:20:30+01:00"}};
    for (const auto& [fuso, esperado] : casos) {
        TNotaFiscalEletronica nota;
        nota.set_TimeZone(fuso);
        TNFeSerializer serializer;
        QString erro;
        // XMLToNota is the only link shown between nota, whose zone was just set, and the
        // serializer that formats.
        serializer.XMLToNota(Doc310(QString()), nota, erro);
        // The clock time is written unchanged for every zone and only the suffix changes, signed
        // even at zero: zone 0 gives +00:00 and -5 gives -05:00.
        EXPECT_EQ(serializer.FormataDataHoraUTC(DH(2015, 6, 1, 10, 20, 30)), esperado);
    }
}

TEST(LocaleBrasileiro, IsInEffectWhenAsked) {
    // Skipped unless the program runs under the Brazilian locale, which the support file's global
    // environment sets up from the same variable.
    if (qEnvironmentVariable("NFE_TEST_LOCALE") != QLatin1String("pt_BR"))
        GTEST_SKIP() << "run with NFE_TEST_LOCALE=pt_BR (the ctest entry nfe_xml_pt_BR)";
    // Both Qt's default locale and the C++ global locale must use a comma, so the fixed-format
    // conversions above are checked against a locale that differs from them.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
}
