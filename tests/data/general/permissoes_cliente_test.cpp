// The general client module's rights cache, approval questions and the duplicate supplier invoice dialog.
#include "tests/data/general/usuarios_fixture.h"

class PermissoesCliente : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"GER_FUNCAO_USUARIO", "GER_USUARIO_MENU", "GER_APROVACAO", "GER_USUARIO", "FAT_CONDICAO_PAGAMENTO"});
        // Group 3 makes the menu rights be checked, since a user without a group opens everything;
        // VigiaComandos starts counting statements so ContaComandos can show when the cache reads
        // the server.
        aplicacao->SetGrupoUsu(3);
        VigiaComandos();
    }
    // Counts the statements run against GER_USUARIO_MENU since the watch began.
    int LeiturasDeMenus() const { return ContaComandos("from GER_USUARIO_MENU"); }
};

TEST_F(PermissoesCliente, MenuRightsOfAUserWithoutAny) {
    aplicacao->SetUsuario(9);
    EXPECT_TRUE(geral->PermissaoMenu(10000)); // always visible
    EXPECT_FALSE(geral->PermissaoMenu(300));
    // The empty cache is read again at every question: a right granted meanwhile is seen.
    EXPECT_EQ(LeiturasDeMenus(), 2);
    Executa({"insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (9, 300, 1, 1)"});
    // The new row is found on this read, the third one.
    EXPECT_TRUE(geral->PermissaoMenu(300));
    EXPECT_EQ(LeiturasDeMenus(), 3);
    Executa({"delete from GER_USUARIO_MENU"});
    // A user without a group may open everything.
    aplicacao->SetGrupoUsu(0);
    aplicacao->SetUsuario(8);
    EXPECT_TRUE(geral->PermissaoMenu(300));
    // The company and dealer form is open to this user as well.
    EXPECT_TRUE(geral->PermissaoMenu(300, 1, 1));
}

TEST_F(PermissoesCliente, MenuCachesPerUserAndShared) {
    // User 7 has menu 100 in 1/1; user 5 has 200 in 1/2 and 300 in 1/1.
    Executa({"insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 100, 1, 1)",
             "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (5, 200, 1, 2)",
             "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (5, 300, 1, 1)"});
    aplicacao->SetUsuario(7);
    EXPECT_TRUE(geral->PermissaoMenu(100));
    EXPECT_FALSE(geral->PermissaoMenu(200));
    // Both questions for user 7 were answered from one read.
    EXPECT_EQ(LeiturasDeMenus(), 1);
    // Changing the user loads that user's rows: one more read.
    aplicacao->SetUsuario(5);
    EXPECT_TRUE(geral->PermissaoMenu(200));
    EXPECT_FALSE(geral->PermissaoMenu(100));
    EXPECT_EQ(LeiturasDeMenus(), 2);
    // The company form takes the rows of the plain form for the same user without asking the server.
    struct Caso {
        int menu, empresa, revenda;
        bool pode;
    } casos[] = {{200, 1, 2, true}, {200, 1, 1, false}, {300, 1, 1, true}, {300, 2, 1, false}, {10000, 9, 9, true}};
    // With a company and dealer given, a right holds only for that pair: 200 in 1/2 yes, in 1/1
    // no; 10000 holds anywhere.
    for (const Caso& c : casos)
        EXPECT_EQ(geral->PermissaoMenu(c.menu, c.empresa, c.revenda), c.pode)
            << c.menu << " " << c.empresa << "/" << c.revenda;
    EXPECT_EQ(LeiturasDeMenus(), 2);
    // The cache belongs to user 5, the last one loaded.
    EXPECT_EQ(geral->iPvUsuarioMenu, 5);
}

TEST_F(PermissoesCliente, FunctionRightsAndTheirCacheDroppedAtLogin) {
    Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 247)",
             "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (5, 100, 1, 1)"});
    // User 0 passes any function check and leaves iPvUsuarioFuncao at 0.
    EXPECT_TRUE(geral->PermissaoFuncao(0, 12345));
    EXPECT_EQ(geral->iPvUsuarioFuncao, 0);
    EXPECT_TRUE(geral->PermissaoFuncao(5, 247));
    EXPECT_FALSE(geral->PermissaoFuncao(5, 248));
    aplicacao->SetUsuario(5);
    EXPECT_TRUE(geral->PermissaoMenu(100));

    // Rights revoked in the database: the cache keeps them until it is dropped (a login or environment).
    Executa({"delete from GER_FUNCAO_USUARIO", "delete from GER_USUARIO_MENU"});
    EXPECT_TRUE(geral->PermissaoFuncao(5, 247));
    EXPECT_TRUE(geral->PermissaoMenu(100));
    // DescartaPermissoes sets the menu cache's user back to -1, so the next questions read again
    // and now find no rows.
    geral->DescartaPermissoes();
    EXPECT_EQ(geral->iPvUsuarioMenu, -1);
    EXPECT_FALSE(geral->PermissaoFuncao(5, 247));
    EXPECT_FALSE(geral->PermissaoMenu(100));
}

TEST_F(PermissoesCliente, ReleasedValueOfAnApproval) {
    // Approval 20 of company 1, dealer 1 holds 1500 for condition 3, 'A prazo'.
    Executa(
        {"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO) values (1, 3, 'A prazo')",
         "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONDICAO, VAL_APROVADO) values (1, 1, 20, 3, 1500)"});
    EXPECT_TRUE(geral->AutorizacaoLiberada(1, 1, 20, 0, 1500));
    // A value up to the approved one passes without a dialog.
    EXPECT_TRUE(geral->AutorizacaoLiberada(1, 1, 20, 0, 99.9));
    EXPECT_TRUE(dialogs->shown().empty());
    // Above the approved value the answer is false with an OK warning; the value is shown with a
    // comma as decimal separator.
    EXPECT_FALSE(geral->AutorizacaoLiberada(1, 1, 20, 0, 1500.5));
    // With no approval row in dealer 2 the same warning appears, with an empty value and
    // condition.
    EXPECT_FALSE(geral->AutorizacaoLiberada(1, 2, 20, 0, 10));
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[0].text,
              "Valor selecionado [1500,5] é maior que o último valor aprovado [1500] para a condição [3 - A prazo].");
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbOK);
    EXPECT_EQ(dialogs->shown()[1].text,
              "Valor selecionado [10] é maior que o último valor aprovado [] para a condição [].");
}

TEST_F(PermissoesCliente, RequestApprovedWithTheSameValues) {
    // User 5 has screen kind 'L', user 6 has none, and user 2 is the approver named in the waiting
    // message.
    Executa({"insert into GER_USUARIO (USUARIO, NOME, TIPO_TELA_SOLICITACAO) values (5, 'Solicitante', 'L')",
             "insert into GER_USUARIO (USUARIO, NOME, TIPO_TELA_SOLICITACAO) values (6, 'Outro', null)",
             "insert into GER_USUARIO (USUARIO, NOME) values (2, 'Gerente Ana')"});
    // Values passed as 0 are not compared and the others must match within 0.001; a request not
    // yet decided (null or empty) leaves the user waiting; user 6 without a screen kind gets no
    // match; with no request the answer is false.
    struct Caso {
        const char* pedido; // "APROVACAO, APROVADO, VAL, VAL_MO, PER, PER_MO" of the latest request; null: none
        int usuario;
        double val, valMO, per, perMO;
        bool aprovada, aguardando;
    } casos[] = {
        {"9, 'S', 100, 0, 10.0005, 0", 5, 100, 0, 10, 0, true, false}, // within 0.001
        {"9, 'S', 100, 0, 10.0020, 0", 5, 100, 0, 10, 0, false, false},
        {"9, 'S', 100, 50, 10, 0", 5, 100, 0, 0, 0, true, false}, // values not asked are not compared
        {"9, 'S', 100, 50, 10, 5", 5, 0, 0, 0, 0, true, false},
        {"9, 'N', 100, 50, 10, 5", 5, 0, 0, 0, 0, false, false},
        {"9, 'S', 100, 0, 0, 0", 5, 100.5, 0, 0, 0, false, false},
        {"9, null, 100, 0, 0, 0", 5, 100, 0, 0, 0, false, true},
        {"9, '', 100, 0, 0, 0", 5, 100, 0, 0, 0, false, true},
        {"9, 'S', 100, 0, 0, 0", 6, 100, 0, 0, 0, false, false}, // screen kind empty
        {nullptr, 5, 0, 0, 0, 0, false, false},
        {nullptr, 5, 100, 0, 0, 0, false, false},
    };
    for (const Caso& c : casos) {
        Executa({"delete from GER_APROVACAO"});
        dialogs->clear();
        if (c.pedido) {
            // An older request, approved with other values, for the same keys.
            Sql("insert into GER_APROVACAO (EMPRESA, REVENDA, CONTATO, FUNCAO, USUARIO_APROV, APROVACAO, APROVADO,"
                " VAL_SOLICITADO) values (1, 1, 50, 8, 2, 3, 'S', 100.5)");
            // The older request approved 100.5, yet the 100.5 case fails, so only the latest
            // request, approval 9, is compared.
            Sql(QString(
                    "insert into GER_APROVACAO (EMPRESA, REVENDA, CONTATO, FUNCAO, USUARIO_APROV, APROVACAO, APROVADO,"
                    " VAL_SOLICITADO, VAL_SOLICITADO_MO, PER_SOLICITADO, PER_SOLICITADO_MO) values (1, 1, 50, 8, 2, "
                    "%1)")
                    .arg(c.pedido));
        }
        // The flag starts opposite to the expected value, so the test shows it is written either
        // way.
        bool aguardando = !c.aguardando;
        EXPECT_EQ(geral->SolicitacaoAprovada(1, 1, 50, 8, c.usuario, aguardando, c.val, c.valMO, c.per, c.perMO),
                  c.aprovada)
            << (c.pedido ? c.pedido : "sem pedido");
        EXPECT_EQ(aguardando, c.aguardando) << (c.pedido ? c.pedido : "sem pedido");
        // While waiting, exactly one warning names the approving user.
        if (c.aguardando) {
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown()[0].text,
                      "Solicitação já enviada para o usuário:\r\n[Gerente Ana].\r\nAguarde aprovação.");
            EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
        } else {
            EXPECT_TRUE(dialogs->shown().empty());
        }
    }
}

TEST_F(PermissoesCliente, DuplicateSupplierInvoiceAsksOrWarns) {
    Limpa({"FAT_MOVIMENTO_CAPA", "FAT_TIPO_TRANSACAO", "FAT_PESSOA_JURIDICA", "FAT_CLIENTE"});
    // Supplier 100 already has the incoming, finished invoice 1234 with series 1.
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E1', 'E')",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (100, 'J')",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (100, 11222333000181)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CLIENTE, STATUS) values (1, 1, 1234, '1', 'E1', 1, 100, 'F')"});
    aplicacao->SetUsuario(5);
    const QString texto =
        "Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\nNota Fiscal [1234 - 1]\r\n"
        "Fornecedor  [100]. ";
    QString numero, serie, fornecedor;
    // No duplicate: no dialog.
    EXPECT_FALSE(geral->ExisteNFMesmaNumeracaoSerieFornecedor("1235", "1", "100", numero, serie, fornecedor));
    EXPECT_TRUE(dialogs->shown().empty());
    // Without the right: a warning, and the duplicate stands.
    EXPECT_TRUE(geral->ExisteNFMesmaNumeracaoSerieFornecedor("1234", "1", "100", numero, serie, fornecedor));
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].text, texto);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    // With the right, the user decides: Yes goes on as if there were none.
    Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 456)"});
    // The cached function rights are dropped so function 456, granted just now, is seen.
    geral->DescartaPermissoes();
    for (int resposta : {ui::mrYes, ui::mrNo}) {
        dialogs->clear();
        dialogs->queueAnswer(resposta);
        // Yes returns false, going on as if there were no duplicate; No returns true.
        EXPECT_EQ(geral->ExisteNFMesmaNumeracaoSerieFornecedor("1234", "1", "100", numero, serie, fornecedor),
                  resposta == ui::mrNo);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].text, texto + "Prosseguir?");
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Confirmation);
        EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbYesNo);
        // No is the default button, so Enter keeps the duplicate.
        EXPECT_EQ(dialogs->shown()[0].defaultButton, ui::mbNo);
    }
    // Unanswered (Enter, or an unattended run): No, so the duplicate stands.
    dialogs->clear();
    EXPECT_TRUE(geral->ExisteNFMesmaNumeracaoSerieFornecedor("1234", "1", "100", numero, serie, fornecedor));
}
