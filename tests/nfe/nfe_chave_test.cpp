// Access key, contingency code and their check digit.

#include <gtest/gtest.h>

#include "nfe/nfe_chave.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "platform/rtl/exceptions.h"

using namespace nfe;

namespace {

// Issued in São Paulo on 5 March 2016, series 1, number 12345, numeric code 12345.
void Preenche(TNotaFiscalEletronica& nota) {
    // Every value set here feeds the access key, traced as 35 + 1603 (year and month of dhEmi) +
    // the CNPJ + 55 + 001 + 000012345 + emission digit + 00012345 + check digit in the keys below.
    TIde& ide = nota.Identificacao();
    ide.set_cUF(35);
    ide.set_dhEmi(rtl::EncodeDate(2016, 3, 5) + rtl::EncodeTime(10, 20, 30, 0));
    ide.set_modNF("55");
    ide.set_serie(1);
    ide.set_nNF(12345);
    ide.set_cNF(12345);
    // Given as fourteen plain digits, because the key copies them as they are and a formatted CNPJ
    // makes GeraChave throw in the failing cases.
    nota.Emitente().set_CNPJ("98765432000198");
}

} // namespace

// Digits are weighted from the right starting at 2, and the digit is 11 minus the sum's remainder
// by 11, except that remainders 0 and 1 give 0; with the third argument true the remainder itself
// comes back, so "5" (5*2 = 10) gives "10".
TEST(Modulo11, CheckDigits) {
    struct Caso {
        const char* texto;
        bool resto;
        const char* digito;
    };
    const Caso casos[] = {
        {"12", false, "4"}, // 2*2 + 1*3 = 7, 11 - 7
        {"0", false, "0"},  // remainder 0
        {"6", false, "0"},  // remainder 1
        {"5", false, "1"},  // remainder 10
        {"5", true, "10"},  // the remainder itself
        {"1", false, "9"},
        // weights run 2..9 and start again at 2: the ninth digit from the right weighs 2
        {"100000000", false, "9"},
        {"", false, "0"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Modulo11(c.texto, 9, c.resto), c.digito) << c.texto;
    // Any character other than a digit, including a sign, a space or a decimal point, raises
    // EConvertError instead of being skipped.
    for (const char* invalido : {"12a", "-1", "1 2", "1.5"})
        EXPECT_THROW(Modulo11(invalido, 9, false), rtl::EConvertError) << invalido;
}

// Only the emission digit, the character before the last nine, differs between cases (1 normal, 2
// OFF, 3 SCAN, 4 DPEC, 5 FSDA, 6 SVCAN, 7 SVCRS, 9 offline NFC-e), and the last character is
// recomputed each time and also stored as cDV.
TEST(ChaveDeAcesso, IsBuiltFromTheInvoiceWithTheEmissionDigit) {
    const std::pair<TFormaEmissao, const char*> casos[] = {
        {TFormaEmissao::feNormal, "35160398765432000198550010000123451000123450"},
        {TFormaEmissao::feContingenciaOFF, "35160398765432000198550010000123452000123458"},
        {TFormaEmissao::feContingenciaSCAN, "35160398765432000198550010000123453000123456"},
        {TFormaEmissao::feDPEC, "35160398765432000198550010000123454000123454"},
        {TFormaEmissao::feSVCAN, "35160398765432000198550010000123456000123450"},
        {TFormaEmissao::feSVCRS, "35160398765432000198550010000123457000123459"},
        {TFormaEmissao::feContingenciaFSDA, "35160398765432000198550010000123455000123452"},
        {TFormaEmissao::feContingenciaOffLineNFCe, "35160398765432000198550010000123459000123455"},
    };
    for (const auto& [forma, chave] : casos) {
        TNotaFiscalEletronica nota;
        Preenche(nota);
        nota.Identificacao().set_tpEmis(forma);
        EXPECT_EQ(nota.ChaveDeAcesso(), chave) << EnumName(forma).toStdString();
        EXPECT_EQ(nota.Identificacao().cDV(), QString(chave).right(1).toInt());
    }
}

// The code 1234567890 appears in the key as 34567890, between emission digit 1 and check digit 1.
TEST(ChaveDeAcesso, NumericCodeKeepsItsLastEightDigits) {
    TNotaFiscalEletronica nota;
    Preenche(nota);
    nota.Identificacao().set_cNF(1234567890);
    EXPECT_EQ(nota.ChaveDeAcesso(), "35160398765432000198550010000123451345678901");
}

// The first call builds and keeps the key, so the later number 999 is not seen; a key given to
// set_ChaveDeAcesso survives GeraChave, and only after clearing it is the key built again, with
// 999 padded to nine digits at offset 25 (2 + 4 + 14 + 2 + 3).
TEST(ChaveDeAcesso, IsBuiltOnceAndAWrittenKeyStays) {
    TNotaFiscalEletronica nota;
    Preenche(nota);
    const QString primeira = nota.ChaveDeAcesso();
    nota.Identificacao().set_nNF(999);
    EXPECT_EQ(nota.ChaveDeAcesso(), primeira);

    nota.set_ChaveDeAcesso("35999999999999999999999999999999999999999999");
    nota.GeraChave();
    EXPECT_EQ(nota.ChaveDeAcesso(), "35999999999999999999999999999999999999999999");

    nota.set_ChaveDeAcesso("");
    EXPECT_EQ(nota.ChaveDeAcesso().mid(25, 9), "000000999");
}

// Each case breaks one field's width or sign: a three-digit series, a nine-digit number, a
// two-digit state, a non-empty model, a plain-digit CNPJ and a non-negative code. GeraChave then
// throws, stores no key and leaves cDV at 0.
TEST(ChaveDeAcesso, ValuesThatDoNotFitTheirPlaceAreErrorsAndStoreNothing) {
    const std::function<void(TNotaFiscalEletronica&)> casos[] = {
        [](TNotaFiscalEletronica& n) { n.Identificacao().set_serie(1000); },
        [](TNotaFiscalEletronica& n) { n.Identificacao().set_nNF(1234567890); },
        [](TNotaFiscalEletronica& n) { n.Identificacao().set_nNF(-1); },
        [](TNotaFiscalEletronica& n) { n.Identificacao().set_cUF(100); },
        [](TNotaFiscalEletronica& n) { n.Identificacao().set_modNF(""); },
        [](TNotaFiscalEletronica& n) { n.Emitente().set_CNPJ("98.765.432/0001-98"); },
        [](TNotaFiscalEletronica& n) { n.Identificacao().set_cNF(-5); },
    };
    int i = 0;
    for (const auto& estraga : casos) {
        TNotaFiscalEletronica nota;
        Preenche(nota);
        estraga(nota);
        EXPECT_THROW(nota.GeraChave(), rtl::EConvertError) << "case " << i;
        EXPECT_TRUE(nota.ChaveDeAcessoGravada().isEmpty()) << "case " << i;
        EXPECT_EQ(nota.Identificacao().cDV(), 0) << "case " << i;
        ++i;
    }
}

// Unlike the key, this code is not kept: each read uses the current totals, so changing vICMS and
// vST changes it, and a negative vNF raises EConvertError.
TEST(DadosAdicionais, ContingencyCodeIsRebuiltOnEveryRead) {
    TNotaFiscalEletronica nota;
    Preenche(nota);
    nota.TotalICMS().set_vNF(1234.5);
    EXPECT_EQ(nota.DadosAdicionais(), "352987654320001980000000012345022051");
    nota.TotalICMS().set_vICMS(10);
    nota.TotalICMS().set_vST(0.01);
    EXPECT_EQ(nota.DadosAdicionais(), "352987654320001980000000012345011050");

    nota.TotalICMS().set_vNF(-1);
    EXPECT_THROW(nota.DadosAdicionais(), rtl::EConvertError);
}
