// Setter rules and initial values of the invoice model.

#include <gtest/gtest.h>

#include "nfe/nfe_dump.h"
#include "nfe/nota_fiscal_eletronica.h"

using namespace nfe;

TEST(NotaFiscalEletronica, NewInvoiceHoldsOnlyTheConstructorDefaults) {
    TNotaFiscalEletronica nota;
    // Everything starts at zero, empty, false or the first value, except the tax-regime print option.
    EXPECT_EQ(DumpNota(nota), QStringLiteral("ImpCRT=N\n"));
    // A lone TProduto starts with indTot 0 and an empty IPI CST; the 00 padding seen below comes
    // only from set_CST, not from construction.
    TProduto produto;
    EXPECT_EQ(produto.indTot(), 0);
    EXPECT_TRUE(produto.Imposto().IPI().CST().isEmpty());
}

// set_CNPJCPF left-pads with zeros to 14 characters for a company and 11 otherwise, and keeps only
// the leftmost characters of a longer value, so 123456789012 for a person becomes 12345678901.
// Spaces are not removed, so "1 2" becomes 000000001 2.
TEST(NotaFiscalEletronica, TaxNumbersArePaddedByTheirKind) {
    struct Caso {
        TTipoPessoa tipo;
        QString valor;
        QString esperado;
    };
    const Caso destinatarios[] = {
        {TTipoPessoa::tpPessoaJuridica, "98765432000198", "98765432000198"},
        // The kind is read when the number is set: a CPF set on a company gets 14 characters.
        {TTipoPessoa::tpPessoaJuridica, "12345678909", "00012345678909"},
        {TTipoPessoa::tpPessoaFisica, "12345678909", "12345678909"},
        {TTipoPessoa::tpPessoaFisica, "", "00000000000"},
        {TTipoPessoa::tpPessoaJuridica, "", "00000000000000"},
        {TTipoPessoa::tpPessoaFisica, "123456789012", "12345678901"},
        {TTipoPessoa::tpOutros, "1 2", "000000001 2"},
    };
    for (const Caso& c : destinatarios) {
        TDestinatario dest;
        dest.set_TipoPessoa(c.tipo);
        dest.set_CNPJCPF(c.valor);
        EXPECT_EQ(dest.CNPJCPF(), c.esperado) << c.valor.toStdString();
    }

    // TEmitente has no kind: its CNPJ is fitted to 14, so empty gives fourteen zeros and fifteen
    // digits lose the last one.
    TEmitente emitente;
    emitente.set_CNPJ("");
    EXPECT_EQ(emitente.CNPJ(), "00000000000000");
    emitente.set_CNPJ("123456789012345");
    EXPECT_EQ(emitente.CNPJ(), "12345678901234");
}

// Unlike TDestinatario, a blank value leaves the stored number unchanged, and the width still
// follows the kind set beforehand.
TEST(NotaFiscalEletronica, CarrierAndDownloaderKeepTheirNumberWhenGivenBlanks) {
    TFrete frete;
    frete.set_TipoPessoa(TTipoPessoa::tpPessoaJuridica);
    frete.set_CNPFCPF("87654321000198");
    frete.set_CNPFCPF("   ");
    EXPECT_EQ(frete.CNPFCPF(), "87654321000198");
    frete.set_TipoPessoa(TTipoPessoa::tpPessoaFisica);
    frete.set_CNPFCPF("98765432100");
    EXPECT_EQ(frete.CNPFCPF(), "98765432100");

    // TautXML keeps an empty value empty and pads ten digits with one zero to the CPF width of 11.
    TautXML aut;
    aut.set_CNPJCPF("");
    EXPECT_EQ(aut.CNPJCPF(), "");
    aut.set_CNPJCPF("1234567890");
    EXPECT_EQ(aut.CNPJCPF(), "01234567890");
    // A formatted CPF has 14 characters and falls under the CNPJ width, unchanged.
    aut.set_CNPJCPF("123.456.789-09");
    EXPECT_EQ(aut.CNPJCPF(), "123.456.789-09");
    aut.set_CNPJCPF(" ");
    EXPECT_EQ(aut.CNPJCPF(), "123.456.789-09");
}

// ICMS keeps a three-character code but pads shorter ones to two and cuts longer ones to their
// first two, so 1234 gives 12. IPI's width is two, so 999 gives 99.
TEST(NotaFiscalEletronica, TaxCodesAndNcmFollowTheirWidths) {
    const std::pair<QString, QString> icms[] = {{"101", "101"}, {"0", "00"},    {"", "00"},
                                                {"4", "04"},    {"1234", "12"}, {"40", "40"}};
    for (const auto& [valor, esperado] : icms) {
        TIcms g;
        g.set_CST(valor);
        EXPECT_EQ(g.CST(), esperado) << valor.toStdString();
    }
    const std::pair<QString, QString> ipi[] = {{"5", "05"}, {"", "00"}, {"999", "99"}, {"50", "50"}};
    for (const auto& [valor, esperado] : ipi) {
        TIPI g;
        g.set_CST(valor);
        EXPECT_EQ(g.CST(), esperado) << valor.toStdString();
    }
    // NCM is cut to its first eight characters, and a shorter value is not padded.
    TProduto p;
    p.set_NCM("870321001");
    EXPECT_EQ(p.NCM(), "87032100");
    p.set_NCM("87032100");
    EXPECT_EQ(p.NCM(), "87032100");
    p.set_NCM("8703");
    EXPECT_EQ(p.NCM(), "8703");
}

// Setters trim and drop accents, and they turn tabs and each line-break character into a space, so
// CR LF in infCpl gives two spaces and nº becomes no.
TEST(NotaFiscalEletronica, TextsAreCleanedForXml) {
    TNotaFiscalEletronica nota;
    nota.Identificacao().set_natOp("  Venda de veículo\tnovo ");
    EXPECT_EQ(nota.Identificacao().natOp(), "Venda de veiculo novo");
    nota.set_infCpl("Linha um\r\nLinha dois\n");
    EXPECT_EQ(nota.infCpl(), "Linha um  Linha dois");
    nota.set_infAdFisco("Ação fiscal\r");
    EXPECT_EQ(nota.infAdFisco(), "Acao fiscal");

    TDestinatario& dest = nota.Destinatario();
    // The ampersand is escaped only when spaced, as in the first name. IE loses every space, while
    // the phone keeps its parentheses, space and dash.
    dest.set_xNome("Silva & Souza Ltda");
    EXPECT_EQ(dest.xNome(), "Silva &amp; Souza Ltda");
    dest.set_xNome("Silva&Souza");
    EXPECT_EQ(dest.xNome(), "Silva&Souza");
    dest.set_IE(" 110 042 490 114 ");
    EXPECT_EQ(dest.IE(), "110042490114");
    dest.set_Email("cliente@exemplo.com.br");
    EXPECT_EQ(dest.Email(), "cliente@exemplo.com.br");

    nota.Emitente().enderEmit().set_xLgr("Rua São João, nº 10");
    EXPECT_EQ(nota.Emitente().enderEmit().xLgr(), "Rua Sao Joao, no 10");
    nota.Emitente().enderEmit().set_fone("(11) 5555-0100");
    EXPECT_EQ(nota.Emitente().enderEmit().fone(), "(11) 5555-0100"); // stored as given
}

// Add without an argument creates the entry and Add with a unique_ptr takes ownership, and both
// return the entry for chaining. Items checks the index, so Count itself and -1 raise EListError.
TEST(NotaFiscalEletronica, ListsOwnTheirEntriesAndCheckPositions) {
    TNotaFiscalEletronica nota;
    nota.Produtos().Add().set_cProd("A1");
    nota.Produtos().Add(std::make_unique<TProduto>()).set_cProd("B2");
    ASSERT_EQ(nota.Produtos().Count(), 2);
    EXPECT_EQ(nota.Produtos()[1].cProd(), "B2");
    EXPECT_THROW(nota.Produtos().Items(2), rtl::EListError);
    EXPECT_THROW(nota.Produtos().Items(-1), rtl::EListError);
    nota.Produtos().Clear();
    EXPECT_EQ(nota.Produtos().Count(), 0);
}
