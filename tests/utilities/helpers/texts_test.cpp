/*
 * Checks the string and number helpers against tables of inputs and expected results. The helpers
 * covered are rounding and truncation, padding and masks, CNPJ and CPF formatting and validation,
 * splitting and counting, accent removal, XML cleaning, tag lookup and password strength. Each row
 * is passed to its helper, and the input is streamed into the failure message so a failing row can
 * be told apart.
 */
#include <gtest/gtest.h>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

namespace {

TEST(Numeros, TruncaDecimais) {
    struct Caso {
        double valor;
        int decimais;
        double esperado;
    } casos[] = {
        {1.2349, 2, 1.23}, {1.2399, 2, 1.24}, // rounded at the third decimal, then cut {1.2, 2, 1.2},   {5.0, 2, 5.0},
        {1.2999, 2, 1.3},                     // the fraction is rounded at the third decimal first, as the rule says
        {2.94, 0, 2.0},    {2.95, 0, 3.0},    {-1.2349, 2, -1.23}, {0.0, 3, 0.0},
    };
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so each expected value must be
    // the double nearest the result.
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TruncaDecimais(c.valor, c.decimais), c.esperado) << c.valor;
}

TEST(Numeros, Arredonda) {
    struct Caso {
        double valor;
        int expoente;
        double esperado;
    } casos[] = {
        {2.675, -2, 2.68},   {2.665, -2, 2.67}, {2.674, -2, 2.67}, {1.005, -2, 1.01},
        {-2.675, -2, -2.67}, {1234.5, 0, 1235}, {1250, 2, 1300},   {0.125, -1, 0.1},
    };
    // A tolerance of 1e-9 absorbs the binary error of values such as 2.68, which no double holds
    // exactly.
    for (const auto& c : casos)
        EXPECT_NEAR(Arredonda(c.valor, c.expoente), c.esperado, 1e-9) << c.valor;
}

// 'd', 'D', 'R' and '>' pad on the left and 'L' on the right. A longer text keeps its first
// characters. "ab  cdef" at width 4 is cut to "ab  ", and the right-aligned result "  ab" shows
// the trailing blanks are dropped before padding.
TEST(Textos, PaddingAndAlignment) {
    EXPECT_EQ(AlinhaTexto("abc", 5, 'd'), "  abc");
    EXPECT_EQ(AlinhaTexto("abc", 5, 'R'), "  abc");
    EXPECT_EQ(AlinhaTexto("abc", 5, '>'), "  abc");
    EXPECT_EQ(AlinhaTexto("abc", 5, 'L'), "abc  ");
    EXPECT_EQ(AlinhaTexto("abcdef", 4, 'L'), "abcd");
    EXPECT_EQ(AlinhaTexto("ab  cdef", 4, 'D'), "  ab");
    // CompletaBrancos trims both ends, then pads on the right. It leaves a longer text whole
    // instead of cutting it.
    EXPECT_EQ(CompletaBrancos("  ab ", 4), "ab  ");
    EXPECT_EQ(CompletaBrancos("abcdef", 4), "abcdef");
    // When the flag is true, the text is padded on the left with the given character. When it is
    // false, blanks go on the right even though the fill is a null QChar. A longer text is cut to
    // its first characters.
    EXPECT_EQ(CompletaTexto("12", 5, true, '0'), "00012");
    EXPECT_EQ(CompletaTexto("12", 5, false, QChar()), "12   ");
    EXPECT_EQ(CompletaTexto("123456", 4, true, '0'), "1234");
    // Kind "N" zero-fills on the left and "A" blank-fills on the right or cuts; any other kind
    // yields an empty string.
    EXPECT_EQ(FormataCampoFixo("12", "N", 5), "00012");
    EXPECT_EQ(FormataCampoFixo("ab", "A", 4), "ab  ");
    EXPECT_EQ(FormataCampoFixo("abcdef", "A", 4), "abcd");
    EXPECT_EQ(FormataCampoFixo("ab", "X", 4), "");
}

// '#' takes characters from the left, leaving blanks once the value runs out. '9' aligns a shorter
// value to the right ("123" gives "  .123"). '0' zero-pads a trimmed value and keeps a leading
// minus inside the width. Extra characters are dropped, and other mask characters are copied.
TEST(Textos, Masks) {
    struct Caso {
        const char* valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {"12345", "##-###", "12-345"}, {"123", "##-###", "12-3  "}, {"1234567", "##-###", "12-345"},
        {"12345", "99.999", "12.345"}, {"123", "99.999", "  .123"}, {"123", "00000", "00123"},
        {"-123", "00000", "-0123"},    {"  7 ", "000", "007"},      {"abc", "XYZ", "XYZ"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AplicaMascara(c.valor, c.mascara), c.esperado) << c.valor << " " << c.mascara;
    // Aligning to the right end means only the last five digits of "1234567", 34567, fit.
    EXPECT_EQ(AplicaMascaraDireita("123", "##.###"), "  .123");
    EXPECT_EQ(AplicaMascaraDireita("1234567", "##.###"), "34.567");
    // Points, slashes, hyphens, colons, commas and backslashes are removed, while blanks and
    // letters stay.
    EXPECT_EQ(RemoveMascara("12.345.678/0001-90 a:b,c\\d"), "12345678000190 abcd");
}

// Digits are left-padded with zeros to 14 (CNPJ) or 11 (CPF) before punctuation is inserted, so
// "191" is read as 00000000000191.
TEST(Textos, CnpjAndCpf) {
    EXPECT_EQ(FormataCNPJ("191"), "00.000.000/0001-91");
    EXPECT_EQ(FormataCNPJ("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(FormataCPF("12345678909"), "123.456.789-09");
    EXPECT_EQ(FormataCPF("909"), "000.000.009-09");
    struct Caso {
        const char* cnpj;
        bool valido;
    } casos[] = {
        {"11222333000181", true},   {"191", true}, {"11222333000182", false}, {"11444777000161", true},
        {"112223330001810", false}, // longer than 14: invalid, no error
    };
    // A short input passes once padded, as "191" shows. A wrong check digit or a length over 14
    // returns false.
    for (const auto& c : casos)
        EXPECT_EQ(ValidaCNPJ(c.cnpj), c.valido) << c.cnpj;
    EXPECT_FALSE(ValidaCNPJ("11.222.333/0001-81")); // longer than 14
    // An input of 14 or fewer characters holding a non-digit, even a leading blank, throws
    // EConvertError instead of returning false.
    for (const char* ruim : {"12.345/6", "1122233300018A", " 191"})
        EXPECT_THROW(ValidaCNPJ(ruim), rtl::EConvertError) << ruim;
}

// Parts are counted from 1. Position 0, a position past the last part, and an empty part between
// two separators all give an empty string.
TEST(Textos, PartsAndCounts) {
    EXPECT_EQ(ExtraiParte("a;b;;d", 3, ';'), "");
    EXPECT_EQ(ExtraiParte("a;b;;d", 4, ';'), "d");
    EXPECT_EQ(ExtraiParte("a;b;;d", 1, ';'), "a");
    EXPECT_EQ(ExtraiParte("a;b;;d", 5, ';'), "");
    EXPECT_EQ(ExtraiParte("a;b;;d", 0, ';'), "");
    // The count is separators plus one, so an empty text holds one part.
    EXPECT_EQ(ContaPartes("a;b;;d", ';'), 4);
    EXPECT_EQ(ContaPartes("", ';'), 1);
    EXPECT_EQ(ContaCaractere("a;b;;d", ';'), 3);
    // Matches may overlap: "aaaa" holds "aa" at positions 0, 1 and 2, giving 3. Matching is
    // case-sensitive, and an empty needle counts zero.
    struct Ocorrencia {
        const char* texto;
        const char* procurado;
        int n;
    } ocorrencias[] = {{"aaaa", "aa", 3}, {"aaa", "aa", 2}, {"abcabc", "bc", 2}, {"abc", "x", 0},
                       {"", "a", 0},      {"abc", "", 0},   {"ABC", "abc", 0}};
    for (const auto& o : ocorrencias)
        EXPECT_EQ(ContaOcorrencias(o.texto, o.procurado), o.n) << o.texto;
    // A separator may span several characters. Empty parts are kept, including a trailing one, but
    // an empty text gives an empty list.
    EXPECT_EQ(SeparaEmLista("a,b,,c", ","), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(SeparaEmLista("a||b", "||"), QStringList({"a", "b"}));
    EXPECT_TRUE(SeparaEmLista("", ",").isEmpty());
    EXPECT_EQ(SeparaEmLista("a,", ","), QStringList({"a", ""}));
}

// RemoveVirgulasExtremas trims blanks, then removes only one comma at each end.
TEST(Textos, SmallRewrites) {
    EXPECT_EQ(RemoveVirgulasExtremas(" ,a,b, "), "a,b");
    EXPECT_EQ(RemoveVirgulasExtremas(",,a,,"), ",a,");
    // SubstituiTexto edits its third argument in place and replaces non-overlapping matches from
    // the left, so "aaa" becomes "ba".
    QString t = "aXbXXc";
    SubstituiTexto("X", "YY", t);
    EXPECT_EQ(t, "aYYbYYYYc");
    t = "aaa";
    SubstituiTexto("aa", "b", t);
    EXPECT_EQ(t, "ba");
    t = "abc";
    SubstituiTexto("x", "y", t);
    EXPECT_EQ(t, "abc");
    EXPECT_EQ(RemoveEspacos(" a b  c "), "abc");
    // A text of blanks only counts as empty and becomes "-1"; any other text comes back untrimmed.
    EXPECT_EQ(VazioParaMenosUm("  "), "-1");
    EXPECT_EQ(VazioParaMenosUm(" 7"), " 7");
    // Only the exact spelling "True" is true.
    EXPECT_TRUE(TextoParaBoolean("True"));
    EXPECT_FALSE(TextoParaBoolean("true"));
    EXPECT_FALSE(TextoParaBoolean("S"));
}

// Each row holds a pointer to the routine it tests, so three helpers share one table.
// RemoveAcentos maps Portuguese accented letters to plain ones, blanks out ü and + = !, and keeps
// the listed punctuation. RemoveCaracteresEspeciais drops punctuation and symbols but keeps
// blanks; it gives capitals for ç and ã and leaves Ê as it is. ConverteMaiusculas upper-cases
// accented letters as well.
TEST(Textos, AccentsAndCleaning) {
    struct Caso {
        QString (*rotina)(const QString&);
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {RemoveAcentos, "Ação é ótima", "Acao e otima"},
        {RemoveAcentos, "ü", " "},
        {RemoveAcentos, "ÀÁÂÃ àáâã ÉÊ Í Ó ÔÕ Ú Ç", "AAAA aaaa EE I O OO U C"},
        {RemoveAcentos, "a+b=c!", "a b c "},
        {RemoveAcentos, "[x](y)*,@_.:;-\\/", "[x](y)*,@_.:;-\\/"},
        {RemoveCaracteresEspeciais, "12.345/0001-90", "12345000190"},
        {RemoveCaracteresEspeciais, "Conceição ação_1ª@x", "ConceiCAo aCAo1x"},
        {RemoveCaracteresEspeciais, "Êxito", "Êxito"},
        {ConverteMaiusculas, "ação bÉ z", "AÇÃO BÉ Z"},
        {ConverteMaiusculas, "ñ ü", "Ñ Ü"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.rotina(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
}

// Tabs, tildes and carets become blanks, and the result is trimmed. Accents are stripped,
// including from UTF-8 decoded as single bytes. The apostrophe becomes a double quote, º becomes
// o, and ÿ is dropped. Characters listed in extras are kept, and & becomes &amp; only when the
// flag is set.
TEST(Textos, LimpaTextoXML) {
    struct Caso {
        const char* entrada;
        const char* extras;
        bool eComercial;
        const char* esperado;
    } casos[] = {
        {"a\tb", "", false, "a b"},
        {"Ação", "", false, "Acao"},
        {"A & B", "", true, "A &amp; B"},
        {"A & B", "", false, "A & B"},
        {"AÃ§Ã£o", "", false, "Acao"}, // UTF-8 read as single bytes
        {"d'água", "", false, "d\"agua"},
        {"Nº 5 ÑÖÜÿ", "", false, "No 5 NOU"},
        {"  x~y^z  ", "", false, "x y z"},
        {"x~y", "~", false, "x~y"},
        {"ÀÁÂÃÄÇÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜàáâãäçèéêëìíîïñòóôõöùúûü", "", false,
         "AAAAACEEEEIIIIOOOOOUUUUaaaaaceeeeiiiinooooouuuu"},
        {"a\"b!@#$%&*()_+-=\\,.;/[]|<>:?{}", "", false, "a\"b!@#$%&*()_+-=\\,.;/[]|<>:?{}"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LimpaTextoXML(QString::fromUtf8(c.entrada), QString::fromUtf8(c.extras), c.eComercial),
                  QString::fromUtf8(c.esperado))
            << c.entrada;
}

// The value is the text from the first opening of the name to its close. With the flag set, the
// tags are kept. A missing or unclosed tag gives an empty string either way, while a namespace
// prefix or attributes still match.
TEST(Textos, RetornaValorTag) {
    const QString xml = "<a><NFe><infNFe><x>1</x></infNFe></NFe><cStat>100</cStat></a>";
    EXPECT_EQ(RetornaValorTag(xml, "cStat", false), "100");
    EXPECT_EQ(RetornaValorTag(xml, "NFe", true), "<NFe><infNFe><x>1</x></infNFe></NFe>");
    EXPECT_EQ(RetornaValorTag(xml, "x", false), "1");
    EXPECT_EQ(RetornaValorTag(xml, "nada", false), "");
    EXPECT_EQ(RetornaValorTag(xml, "nada", true), "");
    EXPECT_EQ(RetornaValorTag("<a><b>1</a>", "b", false), "");
    EXPECT_EQ(RetornaValorTag("<a><b>1</a>", "b", true), "");
    EXPECT_EQ(RetornaValorTag("<r><ns2:cStat>135</ns2:cStat></r>", "cStat", false), "135");
    EXPECT_EQ(RetornaValorTag("<e a=\"1\">v</e>", "e", false), "v");
    // The first occurrence of the name counts even inside a longer element name.
    EXPECT_EQ(RetornaValorTag("<enviNFe><NFe>z</NFe></enviNFe>", "NFe", true), "iNFe><NFe>z</NFe>");
}

// The comments give each row's score: rows at 40 or 60 map to 0, 70 to 90 map to 1, and 100 maps
// to 2.
TEST(Textos, VerificaForcaSenha) {
    struct Caso {
        const char* senha;
        int forca;
    } casos[] = {
        {"Abcde12", 1},                    // 7 characters, three classes: 70
        {"Abcd12!x", 2},                   // 8 characters, four classes: 100
        {"Abcd1!x", 1},                    // 7 characters, four classes: 90
        {"A1!a_z", 0},                     // 6 characters: weak whatever they are
        {"", 0},          {"abcdefgh", 0}, // 20 + 20
        {"abcdefg1", 0},                   // 20 + 40 = 60
        {"abcdEfg1", 1},                   // 80
        {"ação1234A", 1},                  // accented letters count in no class: 20 + 60
        {"¨¨¨¨¨¨¨A", 0},                   // a sign and a capital: 60
    };
    for (const auto& c : casos)
        EXPECT_EQ(VerificaForcaSenha(QString::fromUtf8(c.senha)), c.forca) << c.senha;
}

// Among these rows, only SC with version 5.0 returns text, 13 characters long; another state or
// version gives an empty string.
TEST(Textos, RetornaCredenciamentoUF) {
    EXPECT_EQ(RetornaCredenciamentoUF("SC", "5.0").size(), 13);
    EXPECT_EQ(RetornaCredenciamentoUF("SP", "5.0"), "");
    EXPECT_EQ(RetornaCredenciamentoUF("SC", "4.0"), "");
}

} // namespace
