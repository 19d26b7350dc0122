// The document frame and the identification group: destination, model default, dates and offsets,
// contingency, referenced documents, failures, escaping and the text repair.

#include <gtest/gtest.h>

#include "nfe/xml/nfe_serializer.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/format_settings.h"
#include "writer_test_support.h"

namespace nfewriter {
namespace {

using namespace nfe;

// Fixed instant that ScopedClock installs as the runtime clock in the contingency tests; the
// expected dhCont values at 2015-06-01 09:30:00 come from it, with -03:00 appended in 3.10.
const QDateTime kAgora(QDate(2015, 6, 1), QTime(9, 30, 0));
const QString kJustificativa = QStringLiteral("Contingencia em funcao de problemas tecnico de internet");

// One row of the idDest table: the layout, emitter and recipient states, the idDest value set in
// the model, the CFOP given to the last item and the text expected in ide/idDest.
struct CasoDestino {
    TVersao versao;
    const char* ufEmit;
    const char* ufDest;
    int idDest;       // model value
    const char* cfop; // CFOP of the last item; nullptr for an invoice without items
    const char* esperado;
};

class DestinoTest : public ::testing::TestWithParam<CasoDestino> {};

// Each row starts from NotaBase of its layout and overwrites both states and the model value. It
// then either appends item P2 with the row's CFOP, making it the last item, or empties the item
// list, and reads back the written ide/idDest.
TEST_P(DestinoTest, IdDestFollowsTheStatesAndTheLastItem) {
    const CasoDestino& c = GetParam();
    auto nota = NotaBase(c.versao);
    nota->Emitente().enderEmit().set_UF(QLatin1String(c.ufEmit));
    nota->Destinatario().enderDest().set_UF(QLatin1String(c.ufDest));
    nota->Identificacao().set_idDest(c.idDest);
    if (c.cfop) {
        NovoItem(*nota, QStringLiteral("P2")).set_CFOP(QLatin1String(c.cfop));
    } else {
        // Removes the base item too, so the written document has no item and no CFOP at all, and
        // the writer must still produce idDest.
        nota->Produtos().Clear();
    }
    EXPECT_EQ(Escrito(*nota).Texto(QStringLiteral("ide/idDest")).toStdString(), c.esperado);
}

// Traced rows: in 3.10 with model value 0, equal states give 1 even with CFOP 6102, and SP to RJ
// gives 2. Toward EX the last item decides: 7102 gives 3, while 5102 and 1102 give 1, and no item
// gives 3. A model value of 2 in 3.10 is written as given. In 3.00 a model value of 1 is not kept:
// EX gives 3 even with CFOP 5102, and RJ gives 2.
INSTANTIATE_TEST_SUITE_P(Casos, DestinoTest,
                         ::testing::Values(CasoDestino{TVersao::tv310, "SP", "SP", 0, "6102", "1"},
                                           CasoDestino{TVersao::tv310, "SP", "RJ", 0, "5102", "2"},
                                           CasoDestino{TVersao::tv310, "SP", "EX", 0, "7102", "3"},
                                           CasoDestino{TVersao::tv310, "SP", "EX", 0, "5102", "1"},
                                           CasoDestino{TVersao::tv310, "SP", "EX", 0, "1102", "1"},
                                           CasoDestino{TVersao::tv310, "SP", "EX", 0, nullptr, "3"},
                                           CasoDestino{TVersao::tv310, "SP", "SP", 2, "5102", "2"},
                                           CasoDestino{TVersao::tv300, "SP", "EX", 1, "5102", "3"},
                                           CasoDestino{TVersao::tv300, "SP", "RJ", 1, "5102", "2"}));

// Two behaviours are pinned. 3.10 replaces an empty model with 55, and 2.00 writes 55 whatever the
// model holds, here 65. In both layouts the value written is also stored back into the invoice, so
// modNF() reads 55 after the write.
TEST(CabecalhoTest, ModelDefaultIsWrittenAndKeptInTheInvoice) {
    auto v310 = NotaBase(TVersao::tv310);
    v310->Identificacao().set_modNF(QString());
    EXPECT_EQ(Escrito(*v310).Texto(QStringLiteral("ide/mod")), QStringLiteral("55"));
    EXPECT_EQ(v310->Identificacao().modNF(), QStringLiteral("55"));
    // The access key is built after the default, with model 55 in it.
    EXPECT_EQ(v310->ChaveDeAcessoGravada().mid(20, 2), QStringLiteral("55"));

    auto v200 = NotaBase(TVersao::tv200);
    v200->Identificacao().set_modNF(QStringLiteral("65"));
    EXPECT_EQ(Escrito(*v200).Texto(QStringLiteral("ide/mod")), QStringLiteral("55"));
    EXPECT_EQ(v200->Identificacao().modNF(), QStringLiteral("55"));
}

TEST(CabecalhoTest, DatesOfIssueAndExitPerLayout) {
    // TDateTime built as date plus time of day, 2015-06-02 08:05:09; the 2.00 check shows only its
    // date part survives.
    const TDateTime saida = rtl::EncodeDate(2015, 6, 2) + rtl::EncodeTime(8, 5, 9, 0);
    auto v200 = NotaBase(TVersao::tv200);
    v200->Identificacao().set_dhSaiEnt(saida);
    const Documento d200 = Escrito(*v200);
    EXPECT_EQ(d200.Texto(QStringLiteral("ide/dEmi")), QStringLiteral("2015-06-01"));
    EXPECT_EQ(d200.Texto(QStringLiteral("ide/dSaiEnt")), QStringLiteral("2015-06-02"));

    auto v310 = NotaBase(TVersao::tv310);
    v310->Identificacao().set_dhSaiEnt(saida);
    EXPECT_EQ(Escrito(*v310).Texto(QStringLiteral("ide/dhSaiEnt")), QStringLiteral("2015-06-02T08:05:09-03:00"));
    // No exit date when it is not set, nor for a consumer invoice.
    v310->Identificacao().set_modNF(QStringLiteral("65"));
    // Empties the access key the earlier write recorded, which carries model 55, before the same
    // invoice is written again as model 65. The exit date set above is still in the model, so its
    // absence is due to model 65 alone.
    v310->set_ChaveDeAcesso(QString());
    EXPECT_FALSE(Escrito(*v310).Tem(QStringLiteral("ide/dhSaiEnt")));
    // NotaBase sets no exit date in any layout, so neither the date-only nor the date-time element
    // may appear.
    for (TVersao versao : {TVersao::tv200, TVersao::tv300, TVersao::tv310}) {
        auto nota = NotaBase(versao);
        const Documento d = Escrito(*nota);
        EXPECT_FALSE(d.Tem(QStringLiteral("ide/dSaiEnt")) || d.Tem(QStringLiteral("ide/dhSaiEnt")));
    }
}

// All four rows keep the clock time 10:20:30 of the base issue date, so TimeZone only supplies the
// suffix and does not shift the time. Zero gets a plus sign, and -10 keeps both digits.
TEST(CabecalhoTest, OffsetsAlwaysCarryASignAndTwoDigitHours) {
    const struct {
        int fuso;
        const char* esperado;
    } casos[] = {{-3, "2015-06-01T10:20:30-03:00"},
                 {0, "2015-06-01T10:20:30+00:00"},
                 {2, "2015-06-01T10:20:30+02:00"},
                 {-10, "2015-06-01T10:20:30-10:00"}};
    for (const auto& c : casos) {
        auto nota = NotaBase(TVersao::tv310);
        nota->set_TimeZone(c.fuso);
        EXPECT_EQ(Escrito(*nota).Texto(QStringLiteral("ide/dhEmi")).toStdString(), c.esperado) << c.fuso;
    }
}

// One contingency row: layout, emission mode, whether the model's own dhCont and xJust are filled,
// the expected tpEmis text and the expected dhCont and xJust texts.
struct CasoContingencia {
    TVersao versao;
    TFormaEmissao tpEmis;
    bool valoresDoModelo; // model dhCont 2015-05-31 22:00:00 and xJust "Falha no servidor da SEFAZ"
    const char* tpEmisEsperado;
    const char* dhCont; // nullptr: no dhCont
    const char* xJust;  // nullptr: no xJust
};

class ContingenciaTest : public ::testing::TestWithParam<CasoContingencia> {};

TEST_P(ContingenciaTest, EntryTimeAndJustification) {
    const CasoContingencia& c = GetParam();
    // While relogio lives, the runtime clock reads kAgora, so a dhCont the writer takes from the
    // time of writing is 2015-06-01 09:30:00 on every run.
    rtl::ScopedClock relogio(kAgora);
    auto nota = NotaBase(c.versao);
    nota->Identificacao().set_tpEmis(c.tpEmis);
    if (c.valoresDoModelo) {
        nota->Identificacao().set_dhCont(rtl::EncodeDate(2015, 5, 31) + rtl::EncodeTime(22, 0, 0, 0));
        nota->Identificacao().set_xJust(QStringLiteral("Falha no servidor da SEFAZ"));
    }
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Texto(QStringLiteral("ide/tpEmis")).toStdString(), c.tpEmisEsperado);
    // Presence is checked for both elements even when no text is expected, so a mode that must
    // write nothing fails if either element appears.
    EXPECT_EQ(d.Tem(QStringLiteral("ide/dhCont")), c.dhCont != nullptr);
    EXPECT_EQ(d.Tem(QStringLiteral("ide/xJust")), c.xJust != nullptr);
    if (c.dhCont) {
        EXPECT_EQ(d.Texto(QStringLiteral("ide/dhCont")).toStdString(), c.dhCont);
    }
    if (c.xJust) {
        EXPECT_EQ(d.Texto(QStringLiteral("ide/xJust")).toStdString(), c.xJust);
    }
    // dhCont stands right before xJust, at the end of the group's fixed part.
    if (c.dhCont && c.xJust) {
        // Filhos lists the child names of ide joined by commas, so endsWith checks their order,
        // not only their presence.
        EXPECT_TRUE(d.Filhos(QStringLiteral("ide")).endsWith(QLatin1String("verProc,dhCont,xJust")));
    }
}

// Expected texts: the writer's default justification, and the justification that the rows with
// valoresDoModelo put in the model.
const char* const kPadrao = "Contingencia em funcao de problemas tecnico de internet";
const char* const kDoModelo = "Falha no servidor da SEFAZ";

// Beyond the rows' own notes: 2.00 and 3.00 write dhCont with no offset. A normal emission writes
// neither element even with both set in the model. Mode 3 without model values writes neither in
// 2.00. Mode 7 ignores the model values and writes the time of writing and the default text.
INSTANTIATE_TEST_SUITE_P(
    Casos, ContingenciaTest,
    ::testing::Values(
        // 3.10: the time of writing with the offset and the default text, whatever the model holds.
        CasoContingencia{TVersao::tv310, TFormaEmissao::feDPEC, true, "4", "2015-06-01T09:30:00-03:00", kPadrao},
        CasoContingencia{TVersao::tv310, TFormaEmissao::feNormal, true, "1", nullptr, nullptr},
        // The model's extra off-line modes follow the rules of mode 2.
        CasoContingencia{TVersao::tv310, TFormaEmissao::feContingenciaOffLineNFCe, false, "9",
                         "2015-06-01T09:30:00-03:00", kPadrao},
        // 2.00 and 3.00: the model's values for 2, 3 and 4; the default text (with the time inserted
        // late) when no justification was written for 2, 4, 6 and 7.
        CasoContingencia{TVersao::tv300, TFormaEmissao::feContingenciaOFF, true, "2", "2015-05-31T22:00:00", kDoModelo},
        CasoContingencia{TVersao::tv200, TFormaEmissao::feSVCAN, false, "6", "2015-06-01T09:30:00", kPadrao},
        CasoContingencia{TVersao::tv200, TFormaEmissao::feSVCRS, true, "7", "2015-06-01T09:30:00", kPadrao},
        CasoContingencia{TVersao::tv200, TFormaEmissao::feContingenciaSCAN, false, "3", nullptr, nullptr},
        CasoContingencia{TVersao::tv300, TFormaEmissao::feContingenciaSCAN, true, "3", "2015-05-31T22:00:00",
                         kDoModelo},
        CasoContingencia{TVersao::tv200, TFormaEmissao::feContingenciaFSDA, false, "5", "2015-06-01T09:30:00",
                         kPadrao}));

// A return purpose is left out of ide entirely in 2.00 and 3.00, not replaced by another code;
// only 3.10 writes finNFe, as 4.
TEST(CabecalhoTest, ReturnPurposeExistsOnlyIn310) {
    for (TVersao versao : {TVersao::tv200, TVersao::tv300, TVersao::tv310}) {
        auto nota = NotaBase(versao);
        nota->Identificacao().set_finNFe(TFinalidade::fnDevolucaoRetorno);
        const Documento d = Escrito(*nota);
        EXPECT_EQ(d.Tem(QStringLiteral("ide/finNFe")), versao == TVersao::tv310);
        if (versao == TVersao::tv310) {
            EXPECT_EQ(d.Texto(QStringLiteral("ide/finNFe")), QStringLiteral("4"));
        }
    }
}

// In 3.00 the model's indFinal 0 and indPres 9 are not written as given; with a natural-person
// recipient, both come out as 1.
TEST(CabecalhoTest, Layout300DerivesFinalConsumerAndPresence) {
    auto nota = NotaBase(TVersao::tv300);
    nota->Identificacao().set_indFinal(QStringLiteral("0"));
    nota->Identificacao().set_indPres(QStringLiteral("9"));
    nota->Destinatario().set_TipoPessoa(TTipoPessoa::tpPessoaFisica);
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Texto(QStringLiteral("ide/indFinal")), QStringLiteral("1"));
    EXPECT_EQ(d.Texto(QStringLiteral("ide/indPres")), QStringLiteral("1"));
}

// Appends six references in this order: an access key, a refNF with every field set, two refNFP
// that differ only in the CNPJCPF number, a refECF, and an entry with nothing set. Neither refNFP
// gets a serie.
void Referencias(TNotaFiscalEletronica& nota) {
    TObjectList<TNFref>& refs = nota.Identificacao().NFref();
    refs.Add().set_refNFe(QStringLiteral("35150598765432000198550010000012341000012346"));
    TRefNF& nf = refs.Add().RefNF();
    nf.set_cUF(35);
    nf.set_AAMM(QStringLiteral("1505"));
    nf.set_CNPJ(QStringLiteral("76543210000198"));
    nf.set_modelo(QStringLiteral("01"));
    nf.set_serie(2);
    nf.set_nNF(100);
    // The same setter receives an 11-digit and a 14-digit number; ReferencedDocuments expects them
    // under CPF and CNPJ respectively.
    for (const char* numero : {"11144477735", "76543210000198"}) {
        TRefNFP& nfp = refs.Add().RefNFP();
        nfp.set_cUF(41);
        nfp.set_AAMM(QStringLiteral("1504"));
        nfp.set_CNPJCPF(QLatin1String(numero));
        nfp.set_IE(QStringLiteral("ISENTO"));
        nfp.set_modelo(QStringLiteral("04"));
        nfp.set_nNF(55);
    }
    TRefECF& ecf = refs.Add().RefECF();
    ecf.set_modelo(QStringLiteral("2D"));
    ecf.set_nECF(QStringLiteral("001"));
    ecf.set_nCOO(QStringLiteral("000123"));
    refs.Add(); // fills nothing
}

// NFref indexes are 1-based and follow the order of Referencias. set_modelo comes out as the mod
// element, and a refNFP serie that was never set is written as 0. The empty sixth entry is still
// written, as an NFref with no children.
TEST(CabecalhoTest, ReferencedDocuments) {
    auto nota = NotaBase(TVersao::tv310);
    Referencias(*nota);
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Filhos(QStringLiteral("ide/NFref[1]")), QStringLiteral("refNFe"));
    EXPECT_EQ(d.Filhos(QStringLiteral("ide/NFref[2]/refNF")), QStringLiteral("cUF,AAMM,CNPJ,mod,serie,nNF"));
    EXPECT_EQ(d.Texto(QStringLiteral("ide/NFref[2]/refNF/serie")), QStringLiteral("2"));
    EXPECT_EQ(d.Filhos(QStringLiteral("ide/NFref[3]/refNFP")), QStringLiteral("cUF,AAMM,CPF,IE,mod,serie,nNF"));
    EXPECT_EQ(d.Filhos(QStringLiteral("ide/NFref[4]/refNFP")), QStringLiteral("cUF,AAMM,CNPJ,IE,mod,serie,nNF"));
    EXPECT_EQ(d.Texto(QStringLiteral("ide/NFref[4]/refNFP/serie")), QStringLiteral("0"));
    EXPECT_EQ(d.Filhos(QStringLiteral("ide/NFref[5]/refECF")), QStringLiteral("mod,nECF,nCOO"));
    EXPECT_TRUE(d.Tem(QStringLiteral("ide/NFref[6]")));
    EXPECT_EQ(d.Filhos(QStringLiteral("ide/NFref[6]")), QString());
}

// 2.00 and 3.00 put the references right after cMunFG; 3.10 closes ide with them, after the contingency
// pair, where its published schema has them.
TEST(CabecalhoTest, ReferencedDocumentsStandWhereEachLayoutHasThem) {
    rtl::ScopedClock relogio(kAgora);
    for (TVersao versao : {TVersao::tv200, TVersao::tv300, TVersao::tv310}) {
        auto nota = NotaBase(versao);
        // In 3.10, mode 2 makes the writer add dhCont and xJust, so the expected tail checks that
        // NFref comes after that pair. The clock fixed above keeps that dhCont the same on each
        // run.
        nota->Identificacao().set_tpEmis(TFormaEmissao::feContingenciaOFF);
        nota->Identificacao().NFref().Add().set_refNFe(QStringLiteral("35150598765432000198550010000012341000012346"));
        const QString filhos = Escrito(*nota).Filhos(QStringLiteral("ide"));
        if (versao == TVersao::tv310) {
            EXPECT_TRUE(filhos.endsWith(QLatin1String("cMunFG,tpImp,tpEmis,cDV,tpAmb,finNFe,indFinal,indPres,procEmi,"
                                                      "verProc,dhCont,xJust,NFref")))
                << filhos.toStdString();
        } else {
            EXPECT_TRUE(filhos.contains(QLatin1String("cMunFG,NFref,tpImp"))) << filhos.toStdString();
        }
    }
}

// Escreve reports ok, the text and a message. A failed write hands out no partial text, and its
// message starts with \n\r and names the offending element.
TEST(CabecalhoTest, FailureLeavesNoTextAndReportsTheMessage) {
    auto nota = NotaBase(TVersao::tv310);
    nota->Identificacao().set_serie(1000); // does not fit the access key
    const Escrita e = Escreve(*nota);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.xml.isEmpty());
    EXPECT_TRUE(e.erro.startsWith(QLatin1String("\n\r"))) << e.erro.toStdString();
    EXPECT_TRUE(e.erro.contains(QLatin1String("serie"))) << e.erro.toStdString();
}

// A 1.10 invoice fails without any message, unlike the other failures in this file, so erro can be
// empty while ok is false.
TEST(CabecalhoTest, Layout110IsNotWritten) {
    auto nota = NotaBase(TVersao::tv110);
    const Escrita e = Escreve(*nota);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.xml.isEmpty());
    EXPECT_TRUE(e.erro.isEmpty());
}

// The first write checks single escaping: & becomes &amp; exactly once, and reading the document
// back restores both originals, < and > included. The invoice is then reused with only verProc
// broken, so the refusal is due to the U+0001 control character alone.
TEST(CabecalhoTest, TextIsEscapedOnceAndCharactersXmlCannotCarryAreRefused) {
    auto nota = NotaBase(TVersao::tv310);
    nota->Identificacao().set_natOp(QStringLiteral("Venda <especial> & cia"));
    nota->Destinatario().set_xNome(QStringLiteral("Maria & Joao"));
    const Escrita e = Escreve(*nota);
    ASSERT_TRUE(e.ok);
    EXPECT_TRUE(e.xml.contains(QLatin1String("<xNome>Maria &amp; Joao</xNome>"))) << e.xml.toStdString();
    EXPECT_FALSE(e.xml.contains(QLatin1String("&amp;amp;")));
    const Documento d(e.xml);
    EXPECT_EQ(d.Texto(QStringLiteral("ide/natOp")), QStringLiteral("Venda <especial> & cia"));
    EXPECT_EQ(d.Texto(QStringLiteral("dest/xNome")), QStringLiteral("Maria & Joao"));

    nota->Identificacao().set_verProc(QStringLiteral("Pelmar\x01"));
    const Escrita ruim = Escreve(*nota);
    EXPECT_FALSE(ruim.ok);
    EXPECT_TRUE(ruim.xml.isEmpty());
    EXPECT_TRUE(ruim.erro.contains(QLatin1String("verProc"))) << ruim.erro.toStdString();
}

// The text with the UTF-16 unit between the two parts.
QString Com(const char* antes, char16_t unidade, const char* depois) {
    // A C string stops at U+0000 and UTF-8 text cannot hold a lone surrogate, so the unit is
    // appended as a QChar; for example, Com("UN", 0xFFFF, "") is three units long.
    return QString::fromUtf8(antes) + QChar(unidade) + QString::fromUtf8(depois);
}

// Every character XML 1.0 forbids, wherever it stands in a text the model keeps as given: the write ends with
// the message naming the element (and the item), no document is handed out, and the additional information,
// whose failures otherwise let the write go on, is no exception.
TEST(CabecalhoTest, EachCharacterXmlCannotCarryRefusesTheWriteNamingTheElement) {
    using Poe = void (*)(TNotaFiscalEletronica&, const QString&);
    // One refusal case: the layout, a setter that puts the value somewhere in a fresh invoice, the
    // value, and the message text between the fixed prefix and the final period. The setters are
    // captureless lambdas, which lets them convert to the function pointer Poe.
    struct Caso {
        TVersao versao;
        Poe poe;
        QString valor;
        const char* mensagem;
    };
    // Item elements add "no item N" with the item's 1-based position: uCom goes on base item 1,
    // and cEAN on the appended P2, item 2. The code is printed as U+ with four upper-case hex
    // digits. Lone high and low surrogates are refused like U+FFFE, U+FFFF and controls below
    // U+0020.
    const Caso casos[] = {
        {TVersao::tv310, [](TNotaFiscalEletronica& n, const QString& v) { n.Produtos()[0].set_uCom(v); },
         Com("UN", 0xFFFF, ""), "o elemento prod/uCom contém um caractere inválido (U+FFFF) no item 1"},
        {TVersao::tv310, [](TNotaFiscalEletronica& n, const QString& v) { NovoItem(n, "P2").set_cEAN(v); },
         Com("789", 0xFFFE, "1"), "o elemento prod/cEAN contém um caractere inválido (U+FFFE) no item 2"},
        {TVersao::tv310, [](TNotaFiscalEletronica& n, const QString& v) { n.Frete().set_marca(v); },
         Com("nul", 0x0000, "fim"), "o elemento vol/marca contém um caractere inválido (U+0000)"},
        {TVersao::tv200, [](TNotaFiscalEletronica& n, const QString& v) { n.Identificacao().set_verProc(v); },
         Com("Pelmar", 0x001F, " 1.0"), "o elemento ide/verProc contém um caractere inválido (U+001F)"},
        {TVersao::tv310, [](TNotaFiscalEletronica& n, const QString& v) { n.set_xNEmp(v); }, Com("EMP-", 0xD83D, "77"),
         "o elemento compra/xNEmp contém um caractere inválido (U+D83D)"},
        {TVersao::tv310,
         [](TNotaFiscalEletronica& n, const QString& v) {
             TObsCont& o = n.ObsCont().Add();
             o.set_xCampo(v);
             o.set_xTexto(QStringLiteral("10"));
         },
         Com("PDESC", 0xDE00, ""), "o elemento obsCont/xTexto contém um caractere inválido (U+DE00)"},
        {TVersao::tv300, [](TNotaFiscalEletronica& n, const QString& v) { n.Exporta().set_UFEmbarq(v); },
         Com("S", 0x0008, "P"), "o elemento exporta/UFEmbarq contém um caractere inválido (U+0008)"},
    };
    // Each case builds a fresh invoice, so one bad value cannot cause the next case's failure;
    // SCOPED_TRACE labels any failure with the expected message.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        auto nota = NotaBase(c.versao);
        c.poe(*nota, c.valor);
        const Escrita e = Escreve(*nota);
        EXPECT_FALSE(e.ok);
        EXPECT_TRUE(e.xml.isEmpty());
        // The whole message is compared, so the \n\r prefix, the fixed sentence and the closing
        // period are all part of what is checked.
        EXPECT_EQ(e.erro.toStdString(), std::string("\n\rXML da NF-e não gerado: ") + c.mensagem + ".");
    }

    // Accented letters, "&", "<", quotes and a character beyond U+FFFF (a surrogate pair) are written as given.
    auto nota = NotaBase(TVersao::tv310);
    const QString marca = QStringLiteral("Peças & <Cia> \"São João\" 'ótima'");
    // U+1D11E becomes a high and low surrogate pair, two UTF-16 units, which must pass where the
    // lone D83D above was refused.
    const QString empenho = QStringLiteral("Empenho nº 5 ") + QString::fromUcs4(U"\U0001D11E");
    nota->Frete().set_marca(marca);
    nota->set_xNEmp(empenho);
    const Documento d = Escrito(*nota);
    // Messages name the element by parent and name only, vol/marca, while its path in the document
    // is transp/vol/marca.
    EXPECT_EQ(d.Texto(QStringLiteral("transp/vol/marca")), marca);
    EXPECT_EQ(d.Texto(QStringLiteral("compra/xNEmp")), empenho);
}

// A lone "-" in the emitter's IE becomes an empty IE element directly after enderEmit closes,
// while the same marker in nro is written as a literal hyphen.
TEST(CabecalhoTest, EmptyMarkerBecomesAnEmptyElementOnlyWhereTheLayoutWantsOne) {
    auto nota = NotaBase(TVersao::tv310);
    nota->Emitente().set_IE(QStringLiteral("-"));
    nota->Emitente().enderEmit().set_nro(QStringLiteral("-"));
    const Escrita e = Escreve(*nota);
    EXPECT_TRUE(e.xml.contains(QLatin1String("<fone>1155550100</fone></enderEmit><IE></IE>"))) << e.xml.toStdString();
    EXPECT_TRUE(e.xml.contains(QLatin1String("<nro>-</nro>")));
}

TEST(CabecalhoTest, NumbersUseAPointWhateverTheProcessSettings) {
    // guarda restores the process format settings when the test ends, so the comma decimal and
    // point thousands separators set below do not leak into other tests.
    rtl::ScopedFormatSettings guarda;
    rtl::FormatSettings().DecimalSeparator = QLatin1Char(',');
    rtl::FormatSettings().ThousandSeparator = QLatin1Char('.');
    auto nota = NotaBase(TVersao::tv200);
    nota->TotalICMS().set_vNF(1234567.5);
    // 1234567.5 comes out with a point, two decimals and no thousands separator; the check after
    // it shows the write leaves the process settings as it found them.
    EXPECT_EQ(Escrito(*nota).Texto(QStringLiteral("total/ICMSTot/vNF")), QStringLiteral("1234567.50"));
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QLatin1Char(','));
}

// Halves are rounded as the runtime rounds: on the decimal text of the value, away from zero.
TEST(CabecalhoTest, HalvesRoundAwayFromZero) {
    // As doubles, 2.675 and 1.005 lie slightly below their halves, yet both round up, which
    // rounding the binary value would not give. -0.004 rounds to zero and is written as 0.00,
    // without a minus sign.
    const struct {
        double valor;
        const char* texto;
    } casos[] = {{2.675, "2.68"}, {0.125, "0.13"}, {-2.675, "-2.68"}, {1.005, "1.01"}, {-0.004, "0.00"}};
    for (const auto& c : casos) {
        auto nota = NotaBase(TVersao::tv310);
        nota->TotalICMS().set_vOutro(c.valor);
        EXPECT_EQ(Escrito(*nota).Texto(QStringLiteral("total/ICMSTot/vOutro")).toStdString(), c.texto) << c.valor;
    }
}

} // namespace
} // namespace nfewriter
