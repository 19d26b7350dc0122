// The general server module's questions about users: rights, password check, login variables, lookups,
// approval state, the issued-invoice folder and the pick-list printer.
#include <QFile>

#include "platform/rtl/exceptions.h"
#include "tests/data/general/usuarios_fixture.h"

class Usuarios : public UsuariosFixture {
protected:
    // Runs the fixture's own setup first, then empties every table these tests write, so each case
    // sees only the rows it inserts itself.
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"GER_FUNCAO_USUARIO", "GER_USUARIO_MENU", "GER_USUARIO", "GER_REVENDA", "FAT_VENDEDOR",
               "GER_DEPARTAMENTO", "OFI_MECANICO", "GER_APROVACAO", "PEC_ITEM_REVENDA", "PEC_CONFIG_IMP"});
    }
    TdmGeralServer& servidor() { return *geral->dmGeralServer; }
    // Stores the password through Cript, so ValidaSenhaUsuario has an encoded value to compare
    // against; the password test inserts user 6 without it to show the difference.
    void Usuario(int usuario, const QString& senha) {
        Sql(QString("insert into GER_USUARIO (USUARIO, SENHA) values (%1, '%2')").arg(usuario).arg(Cript(senha)));
    }
};

// Each case is put to both the direct question and the cached one, which must agree while the
// table is unchanged; user 0 passes any function, as case 0/999 shows with no row for it.
TEST_F(Usuarios, FunctionRightsDirectAndCached) {
    Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 247)",
             "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 456)",
             "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 247)"});
    struct Caso {
        int usuario, funcao;
        bool tem;
    } casos[] = {{0, 999, true},  {5, 247, true}, {5, 456, true}, {5, 1, false},
                 {7, 456, false}, {7, 247, true}, {8, 247, false}};
    for (const Caso& c : casos) {
        EXPECT_EQ(servidor().PermissaoFuncao(c.usuario, c.funcao), c.tem) << c.usuario << "/" << c.funcao;
        EXPECT_EQ(servidor().PermissaoFuncaoServer(c.usuario, c.funcao), c.tem) << c.usuario << "/" << c.funcao;
        // After every call, iPvUsuarioFuncao names the user last asked, also for user 0 and for
        // user 8, who has no rows at all.
        EXPECT_EQ(servidor().iPvUsuarioFuncao, c.usuario);
    }
    // The cached list answers until it is dropped; the direct question sees the change at once.
    EXPECT_TRUE(servidor().PermissaoFuncaoServer(5, 456));
    Executa({"delete from GER_FUNCAO_USUARIO where USUARIO = 5 and FUNCAO = 456"});
    EXPECT_FALSE(servidor().PermissaoFuncao(5, 456));
    // iPvUsuarioFuncao is still 5, so the list loaded before the delete answers and still holds
    // 456.
    EXPECT_TRUE(servidor().PermissaoFuncaoServer(5, 456));
    servidor().DescartaPermissoes();
    EXPECT_EQ(servidor().iPvUsuarioFuncao, -1);
    // With the user mark back at -1, this call reloads user 5 from the table and no longer finds
    // 456.
    EXPECT_FALSE(servidor().PermissaoFuncaoServer(5, 456));
}

TEST_F(Usuarios, MenuRightsPacket) {
    Executa({"insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (5, 100, 1, 1)",
             "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (5, 100, 1, 2)",
             "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 200, 1, 1)"});
    // There is one packet row per GER_USUARIO_MENU row of the user, whatever the company and
    // dealer: user 5 has menu 100 in dealers 1 and 2, so 2 rows; user 9 has none and gets an empty
    // packet, not an error.
    EXPECT_EQ(servidor().PermissaoMenuA(5).Rows.Rows.size(), 2);
    EXPECT_EQ(servidor().PermissaoMenuA(7).Rows.Rows.size(), 1);
    EXPECT_EQ(servidor().PermissaoMenuA(9).Rows.Rows.size(), 0);
}

// The dealer's CRITERIO_SEGURANCA_SENHA decides how the typed text is compared with the stored
// AbC12x: with no row, 0 or null any letter case passes; with 1 and 2 only the exact case passes;
// with 3 the lowercase form is refused. An unknown user 9 is refused whatever is typed.
TEST_F(Usuarios, PasswordCheckByPolicy) {
    Usuario(5, "AbC12x");
    // Stored without Cript, so typing the stored text exactly is still refused, as the last case
    // checks.
    Sql(QString("insert into GER_USUARIO (USUARIO, SENHA) values (6, 'nao cifrada')"));
    struct Caso {
        const char* criterio; // null: no row for company 1, dealer 1
        int usuario;
        const char* digitada;
        bool aceita;
    } casos[] = {
        {nullptr, 5, "abc12x", true}, {nullptr, 5, "ABC12X", true}, {"0", 5, "abc12x", true},
        {"0", 5, "ABC12X", true},     {"0", 5, "AbC12x", true},     {"0", 5, "abc12", false},
        {"null", 5, "ABC12X", true},  {"1", 5, "AbC12x", true},     {"1", 5, "abc12x", false},
        {"2", 5, "ABC12X", false},    {"2", 5, "AbC12x", true},     {"3", 5, "abc12x", false},
        {"0", 9, "", false},          {"0", 9, "qualquer", false},  {"0", 6, "nao cifrada", false},
    };
    for (const Caso& c : casos) {
        // Emptying GER_REVENDA first keeps at most one row, and makes a null criterion mean no row
        // at all for company 1, dealer 1.
        Executa({"delete from GER_REVENDA"});
        if (c.criterio)
            Sql(QString("insert into GER_REVENDA (EMPRESA, REVENDA, CRITERIO_SEGURANCA_SENHA) values (1, 1, %1)")
                    .arg(c.criterio));
        EXPECT_EQ(geral->ValidaSenhaUsuario(c.usuario, c.digitada), c.aceita)
            << (c.criterio ? c.criterio : "sem linha") << " " << c.usuario << " " << c.digitada;
    }
}

TEST_F(Usuarios, LoginVariablesFollowTheDealerAndKeepWhatIsMissing) {
    Executa({"insert into GER_USUARIO (USUARIO, RAMAL_TELEFONICO) values (5, '2201')",
             "insert into GER_USUARIO (USUARIO, IP) values (7, '10.0.0.1')",
             "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 1, 31, 5, 4)",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 4, 'VN')",
             "insert into OFI_MECANICO (EMPRESA, REVENDA, MECANICO, USUARIO) values (1, 1, 12, 5)",
             "insert into GER_REVENDA (EMPRESA, REVENDA, TIPO_MARCA) values (1, 1, 'A')",
             "insert into GER_REVENDA (EMPRESA, REVENDA, TIPO_MARCA) values (1, 2, 'P')"});
    // The address goes to the session's user, whoever the variables are read for.
    aplicacao->SetUsuario(7);
    QString ramal, modalidade, marca;
    int vendedor = -1, departamento = -1, mecanico = -1;
    // Company 1, dealer 1 for user 5: extension 2201 from GER_USUARIO, seller 31 and department 4
    // from FAT_VENDEDOR, modality VN from department 4, brand A from GER_REVENDA and mechanic 12
    // from OFI_MECANICO.
    geral->AtualizaVarLogin(5, 1, 1, "192.168.0.9", ramal, modalidade, marca, vendedor, departamento, mecanico);
    EXPECT_EQ(Valor("select IP from GER_USUARIO where USUARIO = 7"), "192.168.0.9");
    // User 5, whose variables were read, keeps a null address; coalesce turns it into '-' for the
    // comparison.
    EXPECT_EQ(Valor("select coalesce(IP, '-') from GER_USUARIO where USUARIO = 5"), "-");
    EXPECT_EQ(QStringList({ramal, modalidade, marca}), QStringList({"2201", "VN", "A"}));
    EXPECT_EQ(QList<int>({vendedor, departamento, mecanico}), QList<int>({31, 4, 12}));
    EXPECT_EQ(aplicacao->VendedorUsuario(), 31);
    EXPECT_EQ(aplicacao->MecanicoUsuario(), 12);

    // Another dealer where the user is no seller and no mechanic: the previous values stay.
    geral->AtualizaVarLogin(5, 1, 2, "192.168.0.9", ramal, modalidade, marca, vendedor, departamento, mecanico);
    // Dealer 2 has no FAT_VENDEDOR or OFI_MECANICO row for user 5, so 31, 4 and 12 stay from the
    // first call, while the brand is read again per dealer.
    EXPECT_EQ(QList<int>({vendedor, departamento, mecanico}), QList<int>({31, 4, 12}));
    EXPECT_EQ(marca, "P");
    EXPECT_EQ(modalidade, "VN");

    // The address write that the single-session rule relies on is reported when it fails.
    const QString longo(60, QChar('9'));
    try {
        geral->AtualizaVarLogin(5, 1, 1, longo, ramal, modalidade, marca, vendedor, departamento, mecanico);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        // The message names the rejected address and the session user 7, not user 5, whose
        // variables were asked for.
        EXPECT_TRUE(e.Message.startsWith("Não foi possível gravar a estação [" + longo + "] do usuário [7]: "))
            << e.Message.toStdString();
    }
    // The failure stops the call before the dealer is read again: dealer 1 would give A, yet the
    // brand is still P.
    EXPECT_EQ(marca, "P");
}

// A failure after the address was written ends the reading silently: what was read stays in the session,
// the outputs keep their values.
TEST_F(Usuarios, LoginVariablesStopSilentlyAtAFailingRead) {
    // The module is rebuilt on a connection that records statements and answers each query with
    // the canned result whose text fragment it contains.
    geral.reset();
    conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
    conexao->SQLConnection->SetRecording(true);
    conexao->SQLConnection->AddCannedResult("RAMAL_TELEFONICO", {{"RAMAL_TELEFONICO"}, {{QString("2201")}}});
    conexao->SQLConnection->AddCannedResult("from FAT_VENDEDOR", {{"VENDEDOR", "DEPARTAMENTO"}, {{31, 4}}});
    conexao->SQLConnection->AddCannedResult("from GER_DEPARTAMENTO", {{"MODALIDADE"}, {{QString("VN")}}});
    // The mechanic query answers with an error message instead of rows; this is the read that
    // fails after the address write.
    conexao->SQLConnection->AddCannedResult("from OFI_MECANICO", {{}, {}, 0, "tabela indisponível"});
    geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
    ASSERT_TRUE(geral->ConexaoOK());
    aplicacao->SetMecanicoUsuario(3);
    QString ramal = "r", modalidade = "m", marca = "t";
    int vendedor = -1, departamento = -1, mecanico = -1;
    EXPECT_NO_THROW(
        geral->AtualizaVarLogin(5, 1, 1, "1.2.3.4", ramal, modalidade, marca, vendedor, departamento, mecanico));
    // Although three reads succeeded, none of the outputs changed: they keep the values they came
    // in with.
    EXPECT_EQ(QStringList({ramal, modalidade, marca}), QStringList({"r", "m", "t"}));
    EXPECT_EQ(QList<int>({vendedor, departamento, mecanico}), QList<int>({-1, -1, -1}));
    // The successful reads did reach the session; only the mechanic, whose read failed, keeps the
    // preset 3.
    EXPECT_EQ(aplicacao->RamalUsuario(), "2201");
    EXPECT_EQ(aplicacao->VendedorUsuario(), 31);
    EXPECT_EQ(aplicacao->Modalidade(), "VN");
    EXPECT_EQ(aplicacao->MecanicoUsuario(), 3);
    // The address was written with its value bound.
    bool gravou = false;
    // Looks for the IP update with the address among its bound values, not written into the
    // statement text.
    for (const auto& s : conexao->SQLConnection->RecordedStatements())
        gravou |= s.Text.startsWith("update GER_USUARIO set IP = :IP") && s.Values.contains(QVariant("1.2.3.4"));
    EXPECT_TRUE(gravou);
}

TEST_F(Usuarios, SellerUserAndManagerLookups) {
    Executa({"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 1, 31, 5, 4)",
             "insert into GER_USUARIO (USUARIO, GERENTE) values (5, 2)",
             "insert into GER_USUARIO (USUARIO) values (6)"});
    int departamento = -1;
    // Seller 31 for user 5 at dealer 1, with its department written to the output.
    EXPECT_EQ(geral->BuscaVendedorPorUsuario(1, 1, 5, departamento), 31);
    EXPECT_EQ(departamento, 4);
    // With no seller at dealer 2, the result is 0 and the department output is reset to 0 rather
    // than left at 4.
    EXPECT_EQ(geral->BuscaVendedorPorUsuario(1, 2, 5, departamento), 0);
    EXPECT_EQ(departamento, 0);
    EXPECT_EQ(geral->BuscaUsuarioPorVendedor(1, 1, 31), 5);
    EXPECT_EQ(geral->BuscaUsuarioPorVendedor(1, 1, 32), 0);
    EXPECT_EQ(geral->BuscaGerenteUsuario(5), 2);
    // User 6 has a null GERENTE and user 9 has no row at all; both give 0.
    EXPECT_EQ(geral->BuscaGerenteUsuario(6), 0);
    EXPECT_EQ(geral->BuscaGerenteUsuario(9), 0);
}

// The result comes from the contact's request with the highest APROVACAO for the function: 1 while
// pending, 3 for S or B, 2 for N or C, and 0 with approval number 0 for any other letter or no
// request. For example, 7 approved then 9 pending gives 1 and 9.
TEST_F(Usuarios, ApprovalStateOfTheLatestRequest) {
    struct Caso {
        QStringList pedidos; // "APROVACAO,CONDICAO,APROVADO" (APROVADO "null" for a pending one)
        int condicao;
        int situacao, aprovacao;
    } casos[] = {
        {{"7,1,'S'", "9,1,null"}, -1, 1, 9},
        {{"7,1,'S'"}, -1, 3, 7},
        {{"7,1,'B'"}, -1, 3, 7},
        {{"7,1,'N'"}, -1, 2, 7},
        {{"7,1,'C'"}, -1, 2, 7},
        {{"7,1,''"}, -1, 0, 0},
        {{"7,1,'X'"}, -1, 0, 0},
        {{}, -1, 0, 0},
        // With a condition, only that condition's requests count.
        {{"7,1,'S'", "9,2,null"}, 1, 3, 7},
        {{"7,1,'S'", "9,2,null"}, 2, 1, 9},
        {{"7,1,'S'", "9,2,null"}, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        Executa({"delete from GER_APROVACAO"});
        // Each entry fills the last three columns of one request of contact 50, function 8.
        for (const QString& p : c.pedidos)
            Sql("insert into GER_APROVACAO (EMPRESA, REVENDA, CONTATO, FUNCAO, APROVACAO, CONDICAO, APROVADO)"
                " values (1, 1, 50, 8, " +
                p + ")");
        // Another contact's later request does not count.
        Sql("insert into GER_APROVACAO (EMPRESA, REVENDA, CONTATO, FUNCAO, APROVACAO, APROVADO) values (1, 1, 51, 8, "
            "99, 'S')");
        // Starting at -5 shows the approval output is written in every case, 0 included.
        int aprovacao = -5;
        EXPECT_EQ(geral->BuscaSituacaoAprovacao(1, 1, 50, 8, aprovacao, c.condicao), c.situacao)
            << c.pedidos.join(" ").toStdString();
        EXPECT_EQ(aprovacao, c.aprovacao) << c.pedidos.join(" ").toStdString();
    }
}

// With USA_NFE 'S' the dealer's PASTA_NFE_EMITIDA must exist, a link to an existing folder
// counting and a broken link not; with N, null or no dealer row the answer is found. On failure
// the folder is handed back, on success the output is emptied.
TEST_F(Usuarios, IssuedInvoiceFolder) {
    const QString existe = pasta.filePath("emitidas");
    ASSERT_TRUE(QDir().mkpath(existe));
    ASSERT_TRUE(QFile::link(existe, pasta.filePath("atalho")));
    ASSERT_TRUE(QFile::link(pasta.filePath("sumiu"), pasta.filePath("atalho_quebrado")));
    struct Caso {
        const char* usaNFe;
        QString pasta;
        bool achou;
    } casos[] = {
        {"N", "/nao/existe", true},
        {nullptr, "/nao/existe", true},
        {"S", existe, true},
        {"S", pasta.filePath("atalho"), true},
        {"S", pasta.filePath("atalho_quebrado"), false},
        {"S", "/nao/existe", false},
        {"S", "", false},
    };
    for (const Caso& c : casos) {
        Executa({"delete from GER_REVENDA"});
        // USA_NFE is written quoted, or as SQL null when the case has none.
        Sql(QString("insert into GER_REVENDA (EMPRESA, REVENDA, USA_NFE, PASTA_NFE_EMITIDA) values (1, 1, %1, '%2')")
                .arg(c.usaNFe ? QString("'%1'").arg(c.usaNFe) : "null", c.pasta));
        QString devolvida = "x";
        EXPECT_EQ(geral->AchouDirNFe(devolvida), c.achou) << c.pasta.toStdString();
        EXPECT_EQ(devolvida, c.achou ? QString() : c.pasta);
    }
    Executa({"delete from GER_REVENDA"});
    QString devolvida;
    EXPECT_TRUE(geral->AchouDirNFe(devolvida));
}

// ImpressoraRomaneio compares the item's five location parts with each PEC_CONFIG_IMP range in
// CONFIGURACAO order, keeping the printer of the last match; reaching the user's printer 4 stops
// the walk, and with no match the user's printer is returned. Item 10 sits at zone B, shelf B2,
// street 5, number 7, bookcase 3.
TEST_F(Usuarios, PickListPrinterByLocation) {
    aplicacao->SetImpressoraUsuarioRomaneio(4);
    Executa({"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, LOCACAO_ZONA, LOCACAO_PRATELEIRA,"
             " LOCACAO_RUA, LOCACAO_NUMERO, LOCACAO_ESTANTE) values (1, 1, 10, 'B', 'B2', 5, 7, 3)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, LOCACAO_ZONA, LOCACAO_PRATELEIRA,"
             " LOCACAO_RUA, LOCACAO_NUMERO, LOCACAO_ESTANTE) values (1, 1, 11, 'Z', 'Z9', 99, 99, 99)"});
    struct Caso {
        QStringList configuracoes; // "CONFIGURACAO, IMPRESSORA, zone and shelf ranges, street/number/bookcase ranges"
        int item, impressora;
    } casos[] = {
        // Two matches, neither the user's: the later one in CONFIGURACAO order.
        {{"2, '8', 'A', 'C', 'B1', 'B3', 1, 9, 1, 9, 1, 9", "1, '6', 'B', 'B', 'B2', 'B2', 5, 5, 7, 7, 3, 3"}, 10, 8},
        // The user's printer matching first ends the walk.
        {{"1, '4', 'A', 'C', 'B1', 'B3', 1, 9, 1, 9, 1, 9", "2, '8', 'A', 'C', 'B1', 'B3', 1, 9, 1, 9, 1, 9"}, 10, 4},
        // A bound misses by one: no match, the user's printer.
        {{"1, '8', 'A', 'C', 'B1', 'B3', 6, 9, 1, 9, 1, 9"}, 10, 4},
        {{"1, '8', 'C', 'D', 'B1', 'B3', 1, 9, 1, 9, 1, 9"}, 10, 4},
        {{"1, '8', 'A', 'C', 'B1', 'B3', 1, 9, 1, 9, 1, 9"}, 11, 4},
        // No location for the part.
        {{"1, '8', 'A', 'Z', 'A', 'Z9', 0, 99, 0, 99, 0, 99"}, 12, 4},
    };
    for (const Caso& c : casos) {
        Executa({"delete from PEC_CONFIG_IMP"});
        for (const QString& cfg : c.configuracoes)
            Sql("insert into PEC_CONFIG_IMP (EMPRESA, REVENDA, CONFIGURACAO, IMPRESSORA, ZONA_INI, ZONA_FIM, "
                "PRATELEIRA_INI,"
                " PRATELEIRA_FIM, RUA_INI, RUA_FIM, NUMERO_INI, NUMERO_FIM, ESTANTE_INI, ESTANTE_FIM) values (1, 1, " +
                cfg + ")");
        // In case one, configuration 1 (printer 6) and then 2 (printer 8) both contain item 10, so
        // the later 8 wins; item 11 at Z, Z9 and 99s lies past every range, and item 12 has no
        // row.
        EXPECT_EQ(geral->ImpressoraRomaneio(c.item), c.impressora) << c.configuracoes.join(" | ").toStdString();
    }
}
