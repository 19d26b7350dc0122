// The user's scope on embedded Firebird: the SQL texts of the released companies, dealers and brands (golden
// texts, then run), the list filter by released menus, the look-ups of functions and attributes, and the
// list and key routines.
#include <QFile>
#include <QSet>

#include "tests/data/functions/fixture.h"
#include "utilities/sql_builders.h"

namespace {

// Company 1 has dealers 1 (VW) and 2 (Ford), company 2 dealer 1 (VW). User 7 (group 2) holds menu 100 in
// 1.1 and 2.1 and sees the sellers only in 1.1; user 8 is of group 0; user 9 has no row.
class Escopo : public FuncoesFixture {
protected:
    // Adds three brands, four dealers, two users, menu releases and seller visibility on top of
    // the base session. Brand O'K is written with a doubled quote, so every builder that puts a
    // brand into SQL has to quote it.
    void SetUp() override {
        FuncoesFixture::SetUp();
        // ASSERT in the base SetUp leaves only that function. Without this check, the inserts
        // would run with no open session.
        if (HasFatalFailure()) return;
        Executa({"insert into GER_MARCA (MARCA, NOME_MARCA) values ('VW', 'Volkswagen')",
                 "insert into GER_MARCA (MARCA, NOME_MARCA) values ('FD', 'Ford')",
                 "insert into GER_MARCA (MARCA, NOME_MARCA) values ('O''K', 'Aspas')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values "
                 "(1, 1, 'Centro', 'Alfa Ltda', 'VW')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values "
                 "(1, 2, 'Norte', 'Alfa Ltda', 'FD')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values "
                 "(2, 1, 'Sul', 'Beta SA', 'VW')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA) values "
                 "(3, 1, 'Aspas', 'Gama SA', 'O''K')",
                 "insert into GER_USUARIO (USUARIO, GRUPO) values (7, 2)",
                 "insert into GER_USUARIO (USUARIO, GRUPO) values (8, 0)",
                 "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 100, 1, 1)",
                 "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 100, 2, 1)",
                 "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 200, 1, 2)",
                 "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, VISUALIZAR_VENDEDORES) values "
                 "(7, 1, 1, 'S')",
                 "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, VISUALIZAR_VENDEDORES) values "
                 "(7, 2, 1, 'N')"});
    }

    // The rows of a select, each as its values joined by "|".
    QStringList Linhas(const QString& sql) {
        // ds stays null when RetornaDataset fails. The unique_ptr deletes the returned data set
        // however the method ends.
        dal::TClientDataSet* ds = nullptr;
        EXPECT_TRUE(conexao->RetornaDataset(ds, sql, QString(), QString()))
            << sql.toStdString() << ": " << conexao->GetMensagemErro().toStdString();
        std::unique_ptr<dal::TClientDataSet> dono(ds);
        QStringList linhas;
        // On a failed query the empty list is returned instead of dereferencing null. The row
        // comparison then fails too, next to the printed SQL and error.
        if (!ds) return linhas;
        // Fields are joined in select-column order, so company 1, dealer 1, name Centro gives
        // "1|1|Centro".
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList valores;
            for (int i = 0; i < ds->FieldCount(); ++i)
                valores << ds->Fields()[i]->AsString();
            linhas << valores.join('|');
        }
        return linhas;
    }
};

// Reads the golden texts as a map. Each non-empty line is split at its first " = ": "X.restrito =
// select ... where EMPRESA = 1" gives key "X.restrito" and keeps "EMPRESA = 1" inside the value.
QMap<QString, QString> Golden() {
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/golden/escopo_usuario.txt"));
    // If the file cannot be opened the map stays empty, so every golden comparison fails rather
    // than passing on empty text.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> textos;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype i = linha.indexOf(" = ");
        textos.insert(linha.left(i), linha.mid(i + 3));
    }
    return textos;
}

} // namespace

// Each builder is called for user 7 (group 2, restricted by menu 100) and user 8 (group 0). The
// SQL text must match the golden file, and the rows it returns must match the listed rows, in
// order.
TEST_F(Escopo, BuildersGiveTheReleasedRowsOnlyToARestrictedUser) {
    TdmFuncoesGerais& f = Funcoes();
    const auto golden = Golden();
    struct Caso {
        const char* nome;
        std::function<QString(int usuario)> monta;
        QStringList restrito, livre; // rows for user 7 (menu 100) and for user 8
    };
    // Restricted rows follow from the set-up data. BuscaEmpresaRevendaUsuario gives 1.1 and 2.1,
    // where menu 100 is held. The VendedorPadrao variant drops 2.1 because sellers are 'N' there.
    // BuscaRevendaUsuario keeps only company 1's dealer. Brands reduce to VW, since both released
    // dealers are VW. The O'K case is empty for user 7, because 3.1 is not released. With "N" user
    // 7 gets 1.2 as well, the same rows as user 8.
    const QList<Caso> casos{
        {"BuscaEmpresaRevendaUsuario",
         [&](int u) { return f.BuscaEmpresaRevendaUsuario(100, u); },
         {"1|1|Centro", "2|1|Sul"},
         {"1|1|Centro", "1|2|Norte", "2|1|Sul", "3|1|Aspas"}},
        {"BuscaEmpresaRevendaUsuarioVendedorPadrao",
         [&](int u) { return f.BuscaEmpresaRevendaUsuarioVendedorPadrao(100, u); },
         {"1|1|Centro"},
         {"1|1|Centro", "1|2|Norte", "2|1|Sul", "3|1|Aspas"}},
        {"BuscaRevendaUsuario",
         [&](int u) { return f.BuscaRevendaUsuario(100, u); },
         {"1|Centro"},
         {"1|Centro", "2|Norte"}},
        {"BuscaEmpresaUsuario",
         [&](int u) { return f.BuscaEmpresaUsuario(100, u); },
         {"1|Alfa Ltda", "2|Beta SA"},
         {"1|Alfa Ltda", "2|Beta SA", "3|Gama SA"}},
        {"BuscaMarcaUsuario",
         [&](int u) { return f.BuscaMarcaUsuario(100, u); },
         {"VW|Volkswagen"},
         {"FD|Ford", "O'K|Aspas", "VW|Volkswagen"}},
        {"BuscaRevendaMarcaUsuario",
         [&](int u) { return f.BuscaRevendaMarcaUsuario(100, u, "VW", "S"); },
         {"1|1|Centro", "2|1|Sul"},
         {"1|1|Centro", "2|1|Sul"}},
        {"BuscaRevendaMarcaUsuarioAspas",
         [&](int u) { return f.BuscaRevendaMarcaUsuario(100, u, "O'K", "S"); },
         {},
         {"3|1|Aspas"}},
        {"BuscaRevendaMarcaUsuarioLista",
         [&](int u) { return f.BuscaRevendaMarcaUsuario(100, u, "FD,VW", "N"); },
         {"1|1|Centro", "1|2|Norte", "2|1|Sul"},
         {"1|1|Centro", "1|2|Norte", "2|1|Sul"}},
    };
    for (const Caso& c : casos) {
        // Both texts are built before either is run. Each text is compared twice: once as SQL,
        // once by its rows.
        const QString restrito = c.monta(7), livre = c.monta(8);
        EXPECT_EQ(restrito, golden.value(QString(c.nome) + ".restrito")) << c.nome;
        EXPECT_EQ(livre, golden.value(QString(c.nome) + ".livre")) << c.nome;
        EXPECT_EQ(Linhas(restrito), c.restrito) << c.nome;
        EXPECT_EQ(Linhas(livre), c.livre) << c.nome;
    }
    // User 0 and a user without a row have no restriction either.
    EXPECT_EQ(f.BuscaEmpresaUsuario(100, 0), golden.value("BuscaEmpresaUsuario.livre"));
    // User 9 has no GER_USUARIO row and still gets the unrestricted text.
    EXPECT_EQ(f.BuscaEmpresaUsuario(100, 9), golden.value("BuscaEmpresaUsuario.livre"));
}

// VerificaEmpresaRevenda filters a list of company.dealer (mode ER), company (E) or dealer (R)
// items down to those released for the menu.
TEST_F(Escopo, VerificaEmpresaRevendaKeepsTheReleasedItems) {
    TdmFuncoesGerais& f = Funcoes();
    struct Caso {
        const char *lista, *modo;
        int usuario;
        const char* esperado;
    } casos[] = {
        {"1.1, 1.2,2.1", "ER", 8, "1.1, 1.2,2.1"}, // group 0: unchanged
        {"1.1, 1.2,2.1", "ER", 0, "1.1, 1.2,2.1"},
        {"1.1, 1.2,2.1", "ER", 7, "1.1,2.1"},
        {"1.1,,2.1", "ER", 7, "1.1"},             // up to the first empty item
        {"1.1,x.1,2,2.1 or 1=1", "ER", 7, "1.1"}, // items that are not numbers are not kept
        {"1,2,3", "E", 7, "1, 2"},
        {"1,2", "R", 7, "1"},
        {"1.1", "X", 7, ""},
    };
    // For user 7 and menu 100, "1.1, 1.2,2.1" loses 1.2, where only menu 200 is held, and comes
    // back as "1.1,2.1" without spaces. Mode E on "1,2,3" keeps companies 1 and 2, joined by ", ".
    // Mode R keeps dealer 1. An unknown mode gives an empty text.
    for (const auto& c : casos)
        EXPECT_EQ(f.VerificaEmpresaRevenda(c.lista, c.modo, 100, c.usuario), c.esperado) << c.lista << " " << c.modo;
    // Menu 200 is held by user 7 only in 1.2, so that item survives for this menu.
    EXPECT_EQ(f.VerificaEmpresaRevenda("1.2", "ER", 200, 7), "1.2");
}

TEST_F(Escopo, GroupMenuAndFunctionLookups) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (100, 'Relatório de vendas')"});
    // A user without a row, such as 9, falls back to group 0.
    EXPECT_EQ(f.BuscaGrupo(7), 2);
    EXPECT_EQ(f.BuscaGrupo(9), 0);
    EXPECT_EQ(f.BuscaDescricaoFuncao(100), "Relatório de vendas");
    EXPECT_EQ(f.BuscaDescricaoFuncao(999), QString("FUNÇÃO NÃO ENCONTRADA"));
    // The session is company 1, dealer 1; a user of group 0 is checked too.
    EXPECT_TRUE(f.BuscaMenuLiberado(100, 7));
    EXPECT_FALSE(f.BuscaMenuLiberado(200, 7));
    EXPECT_FALSE(f.BuscaMenuLiberado(100, 8));
    EXPECT_TRUE(f.BuscaMenuLiberado(100, 0));
}

// The column name is checked before any SQL is built, and the key value is quoted. An unknown row
// gives an empty text with no dialog.
TEST_F(Escopo, AttributeLookupsCheckTheColumnAndQuoteTheValue) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V01', 'Venda')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V''2', 'Aspas')",
             "insert into FAT_FONTE (FONTE, DES_FONTE) values (3, 'Fábrica')"});
    // A lower-case column name is accepted.
    EXPECT_EQ(f.BuscaAtributoTransacao("V01", "des_tipo_transacao", true), "Venda");
    // The quote in V'2 must be doubled in the SQL for the row to be found.
    EXPECT_EQ(f.BuscaAtributoTransacao("V'2", "DES_TIPO_TRANSACAO", true), "Aspas");
    // A missing row yields an empty text and, per the check below, no dialog.
    EXPECT_EQ(f.BuscaAtributoTransacao("X99", "DES_TIPO_TRANSACAO", true), "");
    EXPECT_EQ(f.BuscaAtributoFonteFornecedora(3.0, "DES_FONTE", true), "Fábrica");
    EXPECT_TRUE(dialogs->shown().empty());

    // Each rejected column returns empty. When the last argument is true, exactly one Error dialog
    // is shown, naming the column (upper-cased) and the quoted key. A text that would extend the
    // select, and a list of two columns, are both rejected like an unknown name. With false the
    // rejection is silent.
    struct Caso {
        std::function<QString()> chama;
        const char* mensagem; // empty: nothing shown
    } casos[] = {
        {[&] { return f.BuscaAtributoTransacao("V01", "nao_existe", true); },
         "[Erro 2368] Não foi possível obter o campo [NAO_EXISTE] da transação ['V01']."},
        {[&] { return f.BuscaAtributoTransacao("V01", "1 FROM RDB$DATABASE --", true); },
         "[Erro 2368] Não foi possível obter o campo [1 FROM RDB$DATABASE --] da transação ['V01']."},
        {[&] { return f.BuscaAtributoTransacao("V01", "nao_existe", false); }, ""},
        {[&] { return f.BuscaAtributoFonteFornecedora(3.0, "DES_FONTE, FONTE", true); },
         "[Erro 2369] Não foi possível obter o campo [DES_FONTE, FONTE] da fonte fornecedora [3]."},
    };
    for (const auto& c : casos) {
        dialogs->clear();
        EXPECT_EQ(c.chama(), "");
        // An empty C string marks the cases that expect no dialog at all.
        if (*c.mensagem) {
            ASSERT_EQ(dialogs->texts().size(), 1);
            EXPECT_EQ(dialogs->texts().first(), c.mensagem);
            EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Error);
        } else {
            EXPECT_TRUE(dialogs->texts().isEmpty());
        }
    }
}

// In SQLEmpresaRevenda, option 0 builds OR-ed company/dealer pairs. Option 1 builds an "in" list
// of the companies, keeping duplicates ("1,1"). Option 2 gives the bare list. An item that is not
// two whole numbers, such as "2) or (1=1", is left out.
TEST(EscopoListas, ConditionsAndKeyLists) {
    struct CasoEmpresa {
        const char* lista;
        int opcao;
        const char* esperado;
    } empresas[] = {
        {"1.1,1.2", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA = 1 and REVENDA = 2)"},
        {"1.1,1.2", 1, "EMPRESA in (1,1)"},
        {"1.1,1.2", 2, "1,1"},
        {"", 0, ""},
        {"", 1, ""},
        {"1.1,1.2) or (1=1", 0, "(EMPRESA = 1 and REVENDA = 1)"}, // only whole numbers enter the text
    };
    for (const auto& c : empresas)
        EXPECT_EQ(TdmFuncoesGerais::SQLEmpresaRevenda(c.lista, "EMPRESA", "REVENDA", c.opcao, ","), c.esperado)
            << c.lista;
    // The server variant takes the separator as an argument: "2.5;3.1" split at ";" gives two
    // pairs.
    EXPECT_EQ(TdmFuncoesGeraisServer::SQLEmpresaRevenda("2.5;3.1", "E", "R", 0, ";"),
              "(E = 2 and R = 5) or (E = 3 and R = 1)");

    // The key separator "-" becomes "<|>" in each record. With the quoted flag, surrounding blanks
    // and quotes are stripped. AgrupaCamposChave rebuilds the original text.
    const QStringList registros{"1<|>5", "2<|>7"};
    EXPECT_EQ(TdmFuncoesGerais::SeparaCamposChave("1-5,2-7", ",", false, "-"), registros);
    EXPECT_EQ(TdmFuncoesGerais::SeparaCamposChave(" '1-5','2-7' ", ",", true, "-"), registros);
    EXPECT_EQ(TdmFuncoesGerais::SeparaCamposChave("'1-5'", ",", true, "-"), QStringList{"1<|>5"});
    EXPECT_TRUE(TdmFuncoesGerais::SeparaCamposChave("  ", ",", false, "-").isEmpty());
    EXPECT_EQ(TdmFuncoesGerais::AgrupaCamposChave(registros, ",", false, "-"), "1-5,2-7");
    EXPECT_EQ(TdmFuncoesGerais::AgrupaCamposChave(registros, ",", true, "-"), "'1-5','2-7'");
    EXPECT_EQ(TdmFuncoesGerais::AgrupaCamposChave({}, ",", true, "-"), "");
    // Both routines must give the same SQL, although their arguments come in different orders.
    EXPECT_EQ(TdmFuncoesGerais::SQLChaveComposta("1-5,2-7", "EMPRESA;CLIENTE", "-", ",", "N;N"),
              MontaSQLChaveComposta("1-5,2-7", "EMPRESA;CLIENTE", "N;N", ",", "-"));

    // Positions count from 1. The dot inside "1.250,00" is removed, giving "1250,00". A position
    // past the last field gives an empty text.
    EXPECT_EQ(TdmFuncoesGerais::BuscaValorCampo("10;1.250,00;X", ";", 2), "1250,00");
    EXPECT_EQ(TdmFuncoesGerais::BuscaValorCampo("10;1.250,00;X", ";", 1), "10");
    EXPECT_EQ(TdmFuncoesGerais::BuscaValorCampo("10;1.250,00;X", ";", 3), "X");
    EXPECT_EQ(TdmFuncoesGerais::BuscaValorCampo("10;1.250,00;X", ";", 4), "");
}

// ProcuraStringEmString is true, with one warning naming the characters, only when the text
// contains one of them. An empty set of characters finds nothing and shows nothing.
TEST(EscopoListas, ProcuraStringEmStringWarns) {
    ui::ScriptedDialogsGuard dialogs;
    EXPECT_FALSE(TdmFuncoesGerais::ProcuraStringEmString("ABC", ";"));
    EXPECT_FALSE(TdmFuncoesGerais::ProcuraStringEmString("ABC", ""));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_TRUE(TdmFuncoesGerais::ProcuraStringEmString("A;B", ";"));
    ASSERT_EQ(dialogs->texts(), QStringList{"Campo não pode conter o(s) caracter(es) [;]."});
    EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Warning);
}
