// Issuer, recipient (identification, registration, homologation values), pick-up and delivery places and
// authorised downloaders.

#include <gtest/gtest.h>

#include "writer_test_support.h"

namespace nfewriter {
namespace {

using namespace nfe;

// Checks how the writer emits the parties of a note. This covers which identifier the recipient
// gets and how it is padded or replaced in homologation, and the registration indicator and IE by
// layout, model and final-consumer flag. It also covers blank issuer values, a recipient with no
// address, the pick-up and delivery places, and the authorised downloaders. Each test starts from
// NotaBase, changes the model and reads the XML through Escrito or Escreve. The parameterised
// suites take one case struct per run: its fields give the model inputs and the text the written
// element must hold, and a null expected text means the element must be absent.
struct CasoIdentificacao {
    TVersao versao;
    TTipoAmbiente tpAmb;
    const char* uf;
    const char* numero; // CNPJCPF (11 characters: a CPF) or, for "EX", idEstrangeiro
    // Name expected as the first child of dest once the identifier is chosen.
    const char* elemento;
    // Expected text of that element; empty when the element is written empty.
    const char* texto;
};

class IdentificacaoTest : public ::testing::TestWithParam<CasoIdentificacao> {};

TEST_P(IdentificacaoTest, RecipientIsIdentifiedFirst) {
    const CasoIdentificacao& c = GetParam();
    auto nota = NotaBase(c.versao);
    nota->Identificacao().set_tpAmb(c.tpAmb);
    TDestinatario& D = nota->Destinatario();
    D.enderDest().set_UF(QLatin1String(c.uf));
    // EX marks a foreign recipient, so the number goes to idEstrangeiro instead of CNPJCPF.
    if (QLatin1String(c.uf) == QLatin1String("EX")) {
        D.set_idEstrangeiro(QLatin1String(c.numero));
    } else {
        const QString numero = QLatin1String(c.numero);
        // An 11-character number is set as an individual, any other length as a company.
        D.set_TipoPessoa(numero.length() == 11 ? TTipoPessoa::tpPessoaFisica : TTipoPessoa::tpPessoaJuridica);
        D.set_CNPJCPF(numero);
    }
    const Documento d = Escrito(*nota);
    // The identifier must be dest's first child, so only the first name in the child list is
    // compared.
    EXPECT_EQ(d.Filhos(QStringLiteral("dest")).section(QLatin1Char(','), 0, 0).toStdString(), c.elemento);
    EXPECT_EQ(d.Texto(QStringLiteral("dest/") + QLatin1String(c.elemento)).toStdString(), c.texto);
}

// Short aliases keep the case tables readable.
constexpr auto P = TTipoAmbiente::taProducao;
constexpr auto H = TTipoAmbiente::taHomologacao;

INSTANTIATE_TEST_SUITE_P(
    Casos, IdentificacaoTest,
    ::testing::Values(CasoIdentificacao{TVersao::tv310, P, "SP", "12345678909", "CPF", "12345678909"},
                      CasoIdentificacao{TVersao::tv310, P, "SP", "87654321000198", "CNPJ", "87654321000198"},
                      CasoIdentificacao{TVersao::tv310, H, "SP", "12345678909", "CNPJ", "99999999000191"},
                      CasoIdentificacao{TVersao::tv310, H, "SP", "87654321000198", "CNPJ", "87654321000198"},
                      CasoIdentificacao{TVersao::tv310, P, "EX", "AB12", "idEstrangeiro", "0000000000000000AB12"},
                      CasoIdentificacao{TVersao::tv310, P, "EX", "ABCDEFGHIJKLMNOPQRSTUVWXY", "idEstrangeiro",
                                        "ABCDEFGHIJKLMNOPQRST"},
                      CasoIdentificacao{TVersao::tv200, P, "EX", "AB12", "CNPJ", ""},
                      CasoIdentificacao{TVersao::tv200, P, "SP", "12345678909", "CPF", "12345678909"},
                      CasoIdentificacao{TVersao::tv200, H, "SP", "12345678909", "CNPJ", ""},
                      CasoIdentificacao{TVersao::tv300, H, "SP", "87654321000198", "CNPJ", "99999999000191"},
                      CasoIdentificacao{TVersao::tv300, P, "SP", "87654321000198", "CNPJ", "87654321000198"}));

TEST(DestinatarioTest, Homologation310ReplacesACpfRecipient) {
    auto nota = NotaBase(TVersao::tv310);
    nota->Identificacao().set_tpAmb(TTipoAmbiente::taHomologacao);
    TDestinatario& D = nota->Destinatario();
    D.set_TipoPessoa(TTipoPessoa::tpPessoaFisica);
    D.set_CNPJCPF(QStringLiteral("12345678909"));
    const Documento d = Escrito(*nota);
    // In 3.10 homologation the CPF recipient also gets the fixed name, indicator 9 and no IE.
    EXPECT_EQ(d.Texto(QStringLiteral("dest/xNome")),
              QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_EQ(d.Texto(QStringLiteral("dest/indIEDest")), QStringLiteral("9"));
    EXPECT_FALSE(d.Tem(QStringLiteral("dest/IE")));
    EXPECT_FALSE(d.Tem(QStringLiteral("dest/CPF")));
    // This checks the model, not the XML: after the write, the recipient's IE reads empty.
    EXPECT_TRUE(nota->Destinatario().IE().isEmpty());
}

// One indicator case: layout, environment, model, state, the model's indicator and IE, the
// final-consumer flag, and what the XML must show.
struct CasoInscricao {
    TVersao versao;
    TTipoAmbiente tpAmb;
    const char* modelo;
    const char* uf;
    const char* indIEDest; // model value
    const char* ie;        // model value
    // indFinal as set in ide.
    const char* indFinal;
    const char* indicador; // written indIEDest (3.10); nullptr for the other layouts
    const char* ieEscrito; // written IE text; nullptr: no IE element
};

class InscricaoTest : public ::testing::TestWithParam<CasoInscricao> {};

TEST_P(InscricaoTest, IndicatorAndRegistration) {
    const CasoInscricao& c = GetParam();
    auto nota = NotaBase(c.versao);
    nota->Identificacao().set_tpAmb(c.tpAmb);
    nota->Identificacao().set_modNF(QLatin1String(c.modelo));
    nota->Identificacao().set_indFinal(QLatin1String(c.indFinal));
    TDestinatario& D = nota->Destinatario();
    D.enderDest().set_UF(QLatin1String(c.uf));
    D.set_indIEDest(QLatin1String(c.indIEDest));
    D.set_IE(QLatin1String(c.ie));
    const Documento d = Escrito(*nota);
    // A null indicador means the layout has no indIEDest, so its absence is checked instead.
    if (c.indicador) {
        EXPECT_EQ(d.Texto(QStringLiteral("dest/indIEDest")).toStdString(), c.indicador);
    } else {
        EXPECT_FALSE(d.Tem(QStringLiteral("dest/indIEDest")));
    }
    // Presence and text are checked separately, because an IE can be written empty.
    EXPECT_EQ(d.Tem(QStringLiteral("dest/IE")), c.ieEscrito != nullptr);
    if (c.ieEscrito) {
        EXPECT_EQ(d.Texto(QStringLiteral("dest/IE")).toStdString(), c.ieEscrito);
    }
}

// In 3.10, ISENTO gives indicator 2, or 9 for a final consumer, and no IE. Punctuation is removed,
// so 637.214.006-110 is written as 637214006110 with indicator 1. An empty IE or model 65 gives 9,
// and a model indicator of 2 is kept. In 3.00 homologation, and in 2.00 for a punctuation-only or
// homologation IE, the element stays but is empty. 2.00 writes ISENTO as it is; 3.00 drops it.
INSTANTIATE_TEST_SUITE_P(
    Casos, InscricaoTest,
    ::testing::Values(CasoInscricao{TVersao::tv310, P, "55", "SP", "", "ISENTO", "0", "2", nullptr},
                      CasoInscricao{TVersao::tv310, P, "55", "SP", "", "ISENTO", "1", "9", nullptr},
                      CasoInscricao{TVersao::tv310, P, "55", "SP", "", "637.214.006-110", "0", "1", "637214006110"},
                      CasoInscricao{TVersao::tv310, P, "55", "SP", "", "", "0", "9", nullptr},
                      CasoInscricao{TVersao::tv310, P, "55", "SP", "2", "637214006110", "1", "2", "637214006110"},
                      CasoInscricao{TVersao::tv310, P, "65", "SP", "", "637214006110", "0", "9", nullptr},
                      CasoInscricao{TVersao::tv310, H, "55", "SP", "", "637214006110", "0", "1", "637214006110"},
                      CasoInscricao{TVersao::tv300, H, "55", "SP", "", "637214006110", "0", nullptr, ""},
                      CasoInscricao{TVersao::tv300, P, "55", "SP", "", "ISENTO", "0", nullptr, nullptr},
                      CasoInscricao{TVersao::tv300, P, "65", "SP", "", "637214006110", "0", nullptr, nullptr},
                      CasoInscricao{TVersao::tv200, P, "55", "SP", "", "ISENTO", "0", nullptr, "ISENTO"},
                      CasoInscricao{TVersao::tv200, P, "55", "SP", "", "./-", "0", nullptr, ""},
                      CasoInscricao{TVersao::tv200, H, "55", "SP", "", "637214006110", "0", nullptr, ""}));

TEST(EmitenteTest, OptionalAndBlankValuesPerLayout) {
    for (TVersao versao : {TVersao::tv200, TVersao::tv310}) {
        auto nota = NotaBase(versao);
        TEmitente& E = nota->Emitente();
        // The blank xCpl and IE and the empty fone and xFant are all expected absent in both
        // layouts.
        E.enderEmit().set_xCpl(QStringLiteral("   "));
        E.enderEmit().set_fone(QString());
        E.set_xFant(QString());
        E.set_IE(QStringLiteral("  "));
        E.set_IM(QStringLiteral("  "));
        const Escrita e = Escreve(*nota);
        const Documento d(e.xml);
        const bool l200 = versao == TVersao::tv200;
        EXPECT_FALSE(d.Tem(QStringLiteral("emit/enderEmit/xCpl")));
        // The layouts accept neither an empty telephone nor an empty trade name.
        EXPECT_FALSE(d.Tem(QStringLiteral("emit/enderEmit/fone")));
        EXPECT_FALSE(d.Tem(QStringLiteral("emit/xFant")));
        EXPECT_FALSE(d.Tem(QStringLiteral("emit/IE")));
        // "Only when not empty" does not trim; layout 2.00 still drops a blank value.
        EXPECT_EQ(e.xml.contains(QLatin1String("<IM>  </IM>")), !l200);
        EXPECT_EQ(d.Tem(QStringLiteral("emit/IM")), !l200);
    }
}

// A consumer without an address: no enderDest where the layout makes it optional; layout 2.00 requires it,
// so the write fails there.
TEST(DestinatarioTest, RecipientWithoutAddress) {
    // Each layout gets a fresh note. Every text field of the address is cleared and the codes are
    // zeroed.
    for (TVersao versao : {TVersao::tv200, TVersao::tv300, TVersao::tv310}) {
        auto nota = NotaBase(versao);
        TEndereco& e = nota->Destinatario().enderDest();
        for (auto set : {&TEndereco::set_xLgr, &TEndereco::set_nro, &TEndereco::set_xBairro, &TEndereco::set_xMun,
                         &TEndereco::set_UF, &TEndereco::set_xPais, &TEndereco::set_fone})
            (e.*set)(QString());
        e.set_cMun(0);
        e.set_CEP(0);
        e.set_cPais(0);
        // In 2.00 the write stops at the first empty address value, xLgr.
        if (versao == TVersao::tv200) {
            const Escrita e = Escreve(*nota);
            EXPECT_FALSE(e.ok);
            EXPECT_TRUE(e.erro.contains(QStringLiteral("enderDest/xLgr está vazio."))) << e.erro.toStdString();
        } else {
            // In 3.00 and 3.10 the whole enderDest is left out.
            EXPECT_FALSE(Escrito(*nota).Tem(QStringLiteral("dest/enderDest")));
        }
    }
}

// Inputs for the place check: note type, presence indicator and recipient state, plus the group
// expected, or null for none.
struct CasoLocal {
    TTipoNota tpNF;
    const char* indPres;
    const char* ufDest;
    const char* grupo; // nullptr: no place
};

class LocalTest : public ::testing::TestWithParam<CasoLocal> {};

TEST_P(LocalTest, PickUpOrDeliveryPlaceCarriesTheRecipientAndTheIssuersAddress) {
    const CasoLocal& c = GetParam();
    auto nota = NotaBase(TVersao::tv310);
    nota->Identificacao().set_tpNF(c.tpNF);
    nota->Identificacao().set_indPres(QLatin1String(c.indPres));
    nota->Destinatario().enderDest().set_UF(QLatin1String(c.ufDest));
    const Documento d = Escrito(*nota);
    // A null grupo gives a null string, which matches neither name, so both groups are checked
    // absent.
    const QString g = QLatin1String(c.grupo);
    for (const QString& outro : {QStringLiteral("retirada"), QStringLiteral("entrega")}) {
        if (outro != g) {
            EXPECT_FALSE(d.Tem(outro));
        }
    }
    if (!c.grupo) return;
    EXPECT_EQ(d.Filhos(g), QStringLiteral("CNPJ,xLgr,nro,xBairro,cMun,xMun,UF"));
    EXPECT_EQ(d.Texto(g + QStringLiteral("/CNPJ")), QStringLiteral("87654321000198"));
    EXPECT_EQ(d.Texto(g + QStringLiteral("/xLgr")), QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(d.Texto(g + QStringLiteral("/UF")), QStringLiteral("SP"));
    // The place sits right after dest and before the first det.
    EXPECT_TRUE(d.Filhos(QString()).startsWith(QStringLiteral("ide,emit,dest,") + g + QStringLiteral(",det")));
}

// An entry note with in-person presence and a same-state recipient yields retirada. An exit to
// another state yields entrega. The same state, or indPres 2, yields neither.
INSTANTIATE_TEST_SUITE_P(Casos, LocalTest,
                         ::testing::Values(CasoLocal{TTipoNota::tnEntrada, "1", "SP", "retirada"},
                                           CasoLocal{TTipoNota::tnSaida, "1", "RJ", "entrega"},
                                           CasoLocal{TTipoNota::tnSaida, "1", "SP", nullptr},
                                           CasoLocal{TTipoNota::tnSaida, "2", "RJ", nullptr}));

TEST(AutXMLTest, DownloadersByCpfOrCnpj) {
    auto nota = NotaBase(TVersao::tv310);
    // The 11-digit number is written as CPF and the 14-digit one as CNPJ. Each authorisation
    // becomes its own autXML between dest and det.
    nota->AutXML().Add().set_CNPJCPF(QStringLiteral("11144477735"));
    nota->AutXML().Add().set_CNPJCPF(QStringLiteral("76543210000198"));
    const Documento d = Escrito(*nota);
    EXPECT_TRUE(d.Filhos(QString()).startsWith(QStringLiteral("ide,emit,dest,autXML,autXML,det")));
    EXPECT_EQ(d.Texto(QStringLiteral("autXML[1]/CPF")), QStringLiteral("11144477735"));
    EXPECT_EQ(d.Texto(QStringLiteral("autXML[2]/CNPJ")), QStringLiteral("76543210000198"));

    auto v300 = NotaBase(TVersao::tv300);
    v300->AutXML().Add().set_CNPJCPF(QStringLiteral("11144477735"));
    // Layout 3.00 writes no autXML even when one is set.
    EXPECT_FALSE(Escrito(*v300).Tem(QStringLiteral("autXML")));
}

} // namespace
} // namespace nfewriter
