// The maintained general tables of the general client module, driven through its data sets on Firebird with
// scripted dialogs: the change log of each logged data set, the dealer, menu and numbering rules, the values a
// new record starts with, the key fill-in from parameters, the telephone write-back, and that a refused post
// or apply leaves no log.
#include "platform/data/standard_handlers.h"
#include "platform/rtl/date_time.h"
#include "tests/data/general/modulo_fixture.h"

using namespace dal;

namespace {

// Both tax numbers share the first eight digits, the root that a new dealer starts with when
// dealer 1 has kCnpj1; kCnpjOutraRaiz has a different root and is used where the root rule must
// refuse.
const QString kCnpj1 = "11222333000181"; // dealer 1 of company 1
const QString kCnpj2 = "11222333000262"; // same root
const QString kCnpjOutraRaiz = "99888777000100";

} // namespace

// Fixture whose tests share one database; SetUp empties every table they touch, so each test
// starts from company 1 alone, with no dealers and no log rows.
class Manutencao : public ModuloGeralFixture {
protected:
    void SetUp() override {
        ModuloGeralFixture::SetUp();
        // The log item table is listed before the log header, and the dealer before the company.
        // If Limpa deletes in the given order, children go before their parents.
        Limpa({"GER_LOG_CADASTROS_ITENS",
               "GER_LOG_CADASTROS",
               "GER_NUMERADOR",
               "GER_REVENDA",
               "GER_EMPRESA",
               "GER_MENU",
               "GER_GRUPO_MENU",
               "GER_USUARIO_MENU",
               "GER_DEPARTAMENTO",
               "GER_ESTADO",
               "GER_MARCA",
               "GER_TIPOVIA",
               "GER_IMPRESSORA",
               "GER_OBSERVACAO_PADRAO",
               "GER_CODIGO_TRIBUTACAO",
               "GER_DOCUMENTO",
               "FAT_ICMS_SIMPLES_NACIONAL",
               "GER_MOTIVO",
               "GER_NFE_SERVIDOR",
               "GER_APROVACAO",
               "GER_USUARIO_ROMANEIO",
               "GER_GRUPO",
               "FAT_MOVIMENTO_CAPA",
               "FAT_TIPO_TRANSACAO"});
        // Company 1 is the only row present at the start; the dealer and company cases below build
        // on it.
        Executa({"insert into GER_EMPRESA (EMPRESA) values (1)"});
    }
    // A data set of the module, opened with its parameters ("Empresa" and the like) set to the values given.
    TClientDataSet* Abre(const QString& nome, const QList<QPair<QString, QVariant>>& parametros = {},
                         const QString& comando = {}) {
        // The data set is looked up by its component name on the module, so a misspelt name fails
        // the EXPECT with that name in the message.
        auto* ds = geral->FindComponentAs<TClientDataSet>(nome);
        EXPECT_NE(ds, nullptr) << nome.toStdString();
        // Closed first, so a new command text and new parameter values are in place when Open runs
        // the query again; an empty comando keeps whatever command the data set already has.
        ds->Close();
        if (!comando.isEmpty()) ds->CommandText = comando;
        for (const auto& p : parametros)
            ds->Params().ParamByName(p.first)->SetValue(p.second);
        ds->Open();
        return ds;
    }
    // Inserts a dealer of company 1 with NFE_ENVIA_PDF 'S', the value new departments take over in
    // FirstValuesOfNewRecords.
    void Dealer(int revenda, const QString& cnpj) {
        Executa(
            QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, NFE_ENVIA_PDF) values (1, %1, '%2', 'S')")
                .arg(revenda)
                .arg(cnpj));
    }
    // Posts, expecting the silent stop of a refused post.
    static void PostRecusado(TDataSet* ds) { EXPECT_THROW(ds->Post(), rtl::EAbort); }
};

// Each logged data set writes its table and key on an edit and a delete; a delete logs every field of the
// deleted record after it was applied.
TEST_F(Manutencao, EachLoggedDataSetLogsItsTableAndKey) {
    // Two parameter lists with the same values, because the data sets name their parameters in
    // different spellings: "Empresa"/"Revenda" or "EMPRESA"/"REVENDA".
    const QList<QPair<QString, QVariant>> empRev{{"Empresa", 1}, {"Revenda", 1}};
    const QList<QPair<QString, QVariant>> EMPREV{{"EMPRESA", 1}, {"REVENDA", 1}};
    // Dealer 1-1, shared by the dealer cases and by the company case; each case's delete removes
    // it again before the next insert.
    const char* revenda = "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ) values (1, 1, '11222333000181')";
    struct Caso {
        const char* dataSet;
        const char* linha; // the record edited and deleted
        QList<QPair<QString, QVariant>> parametros;
        const char* comando;
        const char* campo; // edited from its value to "X" (a number field to 9)
        const char* tabela;
        const char* chave;
    };
    // The expected key is the one after the edit where the key holds the edited field:
    // cdsImpressora edits IMPRESSORA to "X", giving "1-1-X", and cdsICMSSimplesNac edits MES from
    // 3 to 9, giving "1-1-2016-9".
    const QList<Caso> casos{
        {"cdsRevenda", revenda, {}, "", "NOME_FANTASIA", "GER_REVENDA", "1-1"},
        {"cdsRevendaAtual", revenda, empRev, "", "NOME_FANTASIA", "GER_REVENDA", "1-1"},
        {"cdsDepartamento",
         "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) values (1, 1, 3, 'PECAS')", EMPREV, "",
         "NOME", "GER_DEPARTAMENTO", "1-1-3"},
        {"cdsEstado", "insert into GER_ESTADO (UF, NOME) values ('PR', 'PARANA')", {}, "", "NOME", "GER_ESTADO", "PR"},
        {"cdsMarca",
         "insert into GER_MARCA (MARCA, NOME_MARCA) values ('VW', 'VOLKS')",
         {},
         "",
         "NOME_MARCA",
         "GER_MARCA",
         "VW"},
        {"cdsTipoVia",
         "insert into GER_TIPOVIA (TIPOVIA, DES_TIPOVIA) values ('AV', 'AVENIDA')",
         {},
         "",
         "DES_TIPOVIA",
         "GER_TIPOVIA",
         "AV"},
        {"cdsImpressora", "insert into GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA) values (1, 1, 'LASER')", empRev,
         "", "IMPRESSORA", "GER_IMPRESSORA", "1-1-X"},
        {"cdsObservacaoPadrao",
         "insert into GER_OBSERVACAO_PADRAO (EMPRESA, REVENDA, OBSERVACAO_PADRAO, ABREVIADA) values (1, 1, 4, 'OBS')",
         EMPREV, "", "ABREVIADA", "GER_OBSERVACAO_PADRAO", "1-1-4"},
        {"cdsCodigoTributacao",
         "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, DES_CODIGO_TRIBUTACAO) values (1, 10, 'TRIB')",
         {},
         "",
         "DES_CODIGO_TRIBUTACAO",
         "GER_CODIGO_TRIBUTACAO",
         "1-10"},
        {"cdsDocumento",
         "insert into GER_DOCUMENTO (EMPRESA, DOCUMENTO, TIPO) values (1, 6, 'C')",
         {},
         "",
         "TIPO",
         "GER_DOCUMENTO",
         "1-6"},
        {"cdsMenu",
         "insert into GER_MENU (MENU, DES_MENU, ATIVO) values (50, 'CADASTROS', 'S')",
         {},
         "select * from GER_MENU where MENU > 0 order by MENU",
         "DES_MENU",
         "GER_MENU",
         "50"},
        {"cdsMntNumerador",
         "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (1, 1, 'GRUPO', "
         "'GER_GRUPO', 5)",
         empRev, "", "PROXIMO_NUMERO", "GER_NUMERADOR", "1-1-GRUPO-GER_GRUPO"},
        {"cdsICMSSimplesNac",
         "insert into FAT_ICMS_SIMPLES_NACIONAL (EMPRESA, REVENDA, ANO, MES) values (1, 1, 2016, 3)", empRev, "", "MES",
         "FAT_ICMS_SIMPLES_NACIONAL", "1-1-2016-9"},
        // A company is logged when it has dealers.
        {"cdsEmpresa", revenda, {}, "", "DIR_FOTO_VEI", "GER_EMPRESA", "1"},
    };
    // The cases run in order on one database; each row is deleted at the end of its case, so a
    // later case can insert the same key again.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dataSet);
        Executa({c.linha});
        // The log is emptied after the row's own insert, so only the edit is compared next.
        LimpaLog();
        // Each data set is opened after its row exists, so the row is the current record that Edit
        // and Delete act on.
        TClientDataSet* ds = Abre(c.dataSet, c.parametros, c.comando);
        ASSERT_FALSE(ds->IsEmpty());
        TField* campo = ds->FieldByName(c.campo);
        const QString antes = campo->AsString();
        // Only integer and large-integer fields get "9"; every other field type gets "X".
        const bool numero = campo->DataType == ftInteger || campo->DataType == ftLargeint;
        ds->Edit();
        campo->SetAsString(numero ? "9" : "X");
        ds->Post();
        // A change count of 0 right after Post shows that the post applied the change to the
        // database at once.
        EXPECT_EQ(ds->ChangeCount(), 0);
        const QString depois = numero ? "9" : "X";
        // An edit gives exactly one line: "A", the table, the field, the old and the new value,
        // and the key in brackets.
        EXPECT_EQ(Log(),
                  QStringList{QStringLiteral("A %1 %2: %3 -> %4 [%5]").arg(c.tabela, c.campo, antes, depois, c.chave)});
        LimpaLog();
        // A delete gives one "E" line per field, so only the prefix of every line and the key on
        // the last one are checked.
        ds->Delete();
        EXPECT_EQ(ds->ChangeCount(), 0);
        const QStringList log = Log();
        ASSERT_FALSE(log.isEmpty());
        for (const QString& linha : log)
            EXPECT_TRUE(linha.startsWith(QStringLiteral("E %1 ").arg(c.tabela))) << linha.toStdString();
        EXPECT_TRUE(log.last().endsWith(QStringLiteral("[%1]").arg(c.chave))) << log.last().toStdString();
        // The snapshot holds the deleted record.
        ASSERT_NE(geral->cdsLcDelete, nullptr);
        // cdsLcDelete still holds the record with its edited value after the delete was applied,
        // so its field reads "9" or "X".
        EXPECT_EQ(geral->cdsLcDelete->FieldByName(c.campo)->AsString(), depois);
    }
    // No case may raise a dialog; the texts are joined into the failure message so an unexpected
    // one can be read.
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("|").toStdString();
}

// An insert logs its first field with a value; a post in browse state logs nothing; only the newest snapshot
// is kept.
TEST_F(Manutencao, InsertLogAndSnapshots) {
    TClientDataSet* marcas = Abre("cdsMarca");
    marcas->Append();
    marcas->FieldByName("MARCA")->SetAsString("FIAT");
    marcas->FieldByName("NOME_MARCA")->SetAsString("FIAT AUTOMOVEIS");
    marcas->Post();
    // The before value is empty, so the line has two spaces before "->". MARCA is the first field
    // with a value, and it is also the key.
    EXPECT_EQ(Log(), QStringList{"I GER_MARCA MARCA:  -> FIAT [FIAT]"});
    // Called with the data set back in browse state after the post; the line count staying at 1
    // shows it wrote nothing.
    StandardBeforePost(marcas);
    EXPECT_EQ(LinhasLog(), 1);

    marcas->Append();
    marcas->FieldByName("MARCA")->SetAsString("GM");
    marcas->Post();
    ASSERT_TRUE(marcas->Locate("MARCA", "FIAT"));
    marcas->Delete();
    // QPointer becomes null when the object it points to is destroyed, which is how the next
    // delete is shown to drop the previous snapshot.
    QPointer<TClientDataSet> primeira = geral->cdsLcDelete;
    ASSERT_TRUE(marcas->Locate("MARCA", "GM"));
    marcas->Delete();
    EXPECT_TRUE(primeira.isNull());
    // The newest snapshot holds the second deleted record, GM.
    EXPECT_EQ(geral->cdsLcDelete->FieldByName("MARCA")->AsString(), "GM");
    // Both deletes reached the table.
    EXPECT_EQ(Valor("select count(*) from GER_MARCA"), "0");
}

// A company is logged only when it has dealers.
TEST_F(Manutencao, CompanyWithoutDealersIsPostedWithoutLog) {
    TClientDataSet* empresas = Abre("cdsEmpresa");
    empresas->Edit();
    // The company was inserted in SetUp with no dealer, so this edit is the case where the company
    // is not logged.
    empresas->FieldByName("ENDERECO_WEB")->SetAsString("www.um.com.br");
    empresas->Post();
    // The post still reaches the table, even though no log line is written.
    EXPECT_EQ(Valor("select ENDERECO_WEB from GER_EMPRESA where EMPRESA = 1"), "www.um.com.br");
    EXPECT_EQ(LinhasLog(), 0);
}

TEST_F(Manutencao, NewDealerStartsWithTheRootOfDealerOne) {
    struct Caso {
        bool temRevenda1;
        QString cnpj;
    };
    // With dealer 1 at kCnpj1, a new dealer starts with its root "11222333"; without dealer 1 the
    // CNPJ starts empty.
    for (const Caso& c : {Caso{true, "11222333"}, Caso{false, ""}}) {
        // Each case clears the dealers again, so the second case really has no dealer 1.
        Limpa({"GER_REVENDA"});
        if (c.temRevenda1) Dealer(1, kCnpj1);
        TClientDataSet* revendas = Abre("cdsRevenda");
        revendas->Append();
        EXPECT_EQ(revendas->FieldByName("CNPJ")->AsString(), c.cnpj);
        EXPECT_EQ(revendas->FieldByName("EMPRESA")->AsInteger(), 1);
        // The processing date starts as today's date, compared with rtl::Date().
        EXPECT_EQ(revendas->FieldByName("DTA_PROCESSAMENTO")->AsDateTime(), rtl::Date());
        for (const char* n : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT",
                              "BLOQ_VENDA_VEIC_USADO_OS_INT", "CDCI_AUTOMATICO", "ESTPECAS_ST", "SOMA_FRETEPF_ICMRET"})
            EXPECT_EQ(revendas->FieldByName(n)->AsString(), "N") << n;
        for (const char* n :
             {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS", "MARGEM_LUCRO"})
            EXPECT_EQ(revendas->FieldByName(n)->AsString(), "0") << n;
        EXPECT_EQ(revendas->FieldByName("EH_ENCERRAMES_CONVERSAO")->AsString(), "S");
        // Cancelled so the next case does not find an insert still pending.
        revendas->Cancel();
    }
}

// The tax number of a dealer is checked on insert and on edit; its root must be the one of every dealer of the
// company, the stored row of the dealer being edited included. A refused post keeps the record and logs nothing.
TEST_F(Manutencao, DealerTaxNumberRules) {
    Dealer(1, kCnpj1);
    TClientDataSet* revendas = Abre("cdsRevenda");
    struct Caso {
        const char* nome;
        bool insere;
        QString cnpj;
        QString mensagem; // empty: accepted
    };
    // The texts must match the dialog exactly, including the Portuguese accents and the error
    // number.
    const QString invalido = "CNPJ informado não é válido.";
    const QString raiz = "[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas.";
    // Order matters. The only accepted case, the insert of dealer 2, comes last, so every refused
    // case runs with dealer 1 as the only stored dealer. "edit of the only dealer" shows that the
    // stored row of the edited dealer still counts, so even a lone dealer cannot change its root.
    const QList<Caso> casos{
        {"insert, wrong check digits", true, "11222333000263", invalido},
        {"insert, letters", true, "1122233300A262", invalido},
        {"insert, another root", true, kCnpjOutraRaiz, raiz},
        {"edit of the only dealer to another root", false, kCnpjOutraRaiz, raiz},
        {"edit, wrong check digits", false, "11222333000182", invalido},
        {"insert, same root", true, kCnpj2, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->clear();
        LimpaLog();
        // Inserts always use dealer number 2; edits always go to dealer 1.
        if (c.insere) {
            revendas->Append();
            revendas->FieldByName("REVENDA")->SetAsInteger(2);
        } else {
            ASSERT_TRUE(revendas->Locate("REVENDA", 1));
            revendas->Edit();
        }
        revendas->FieldByName("CNPJ")->SetAsString(c.cnpj);
        if (c.mensagem.isEmpty()) {
            revendas->Post();
            EXPECT_EQ(Valor("select CNPJ from GER_REVENDA where REVENDA = 2"), c.cnpj);
            // EMPRESA is the first field with a value in the new dealer, so it is the one logged;
            // the key is "1-2".
            EXPECT_EQ(Log(), QStringList{"I GER_REVENDA EMPRESA:  -> 1 [1-2]"});
        } else {
            // After a refusal the record stays in insert or edit state with the typed CNPJ, so the
            // user can correct it; Cancel clears it before the next case.
            PostRecusado(revendas);
            EXPECT_EQ(dialogs->texts(), QStringList{c.mensagem});
            EXPECT_EQ(revendas->State(), c.insere ? dsInsert : dsEdit);
            EXPECT_EQ(revendas->FieldByName("CNPJ")->AsString(), c.cnpj);
            EXPECT_EQ(LinhasLog(), 0);
            revendas->Cancel();
        }
    }
    // No refused edit ever reached dealer 1's stored row.
    EXPECT_EQ(Valor("select CNPJ from GER_REVENDA where REVENDA = 1"), kCnpj1);
}

// After a dealer's post the open company form refreshes its executive-information link, except in the NF-e
// system; then the standard apply.
TEST_F(Manutencao, DealerPostRefreshesTheOpenFormUnlessNFe) {
    Dealer(1, kCnpj1);
    int chamadas = 0;
    // The callback checks that the change is still pending (count 1), which shows the refresh runs
    // before the apply.
    geral->AtualizaRevendaEIS = [&] {
        EXPECT_EQ(geral->cdsRevenda->ChangeCount(), 1); // before the apply
        ++chamadas;
    };
    TClientDataSet* revendas = Abre("cdsRevenda");
    // Both posts reach the table, but only the BRISAR one calls the refresh, so chamadas ends at
    // 1.
    for (const char* sistema : {"BRISAR", "NFE"}) {
        aplicacao->SetSistema(sistema);
        revendas->Edit();
        revendas->FieldByName("NOME_FANTASIA")->SetAsString(sistema);
        revendas->Post();
        EXPECT_EQ(Valor("select NOME_FANTASIA from GER_REVENDA"), sistema);
    }
    EXPECT_EQ(chamadas, 1);
    // The callback captures the local counter by reference, so it is cleared before the test
    // returns and the counter goes out of scope.
    geral->AtualizaRevendaEIS = nullptr;
}

TEST_F(Manutencao, MenuDeleteIsRefusedWhileSomethingHangsOnIt) {
    Executa({"insert into GER_MENU (MENU, DES_MENU, ATIVO) values (50, 'CADASTROS', 'S')"});
    struct Caso {
        const char* vinculo;
        const char* desfaz;
        QString aviso;
    };
    // There is one link per case, and each is undone by its desfaz statement, so each message
    // names [1] and only its own link.
    const QList<Caso> casos{
        {"insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (51, 50, 'N')", "delete from GER_MENU where MENU = 51",
         "Este item de menu possui [1] sub-menus. Impossível excluir."},
        {"insert into GER_GRUPO_MENU (GRUPO, MENU) values (3, 50)", "delete from GER_GRUPO_MENU",
         "Este item de menu está liberado para [1] Grupos de Usuários. Impossível excluir."},
        {"insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 50, 1, 1)",
         "delete from GER_USUARIO_MENU", "Este item de menu está liberado para [1] Usuários. Impossível excluir."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vinculo);
        dialogs->clear();
        Executa({c.vinculo});
        // The command selects menu 50 alone, so the delete acts on it and not on sub-menu 51 of
        // the first case.
        TClientDataSet* menus = Abre("cdsMenu", {}, "select * from GER_MENU where MENU = 50");
        // A refused delete stops with EAbort, after showing the reason; the record stays in the
        // data set and in the table, and nothing is logged.
        EXPECT_THROW(menus->Delete(), rtl::EAbort);
        EXPECT_EQ(dialogs->texts(), QStringList{c.aviso});
        EXPECT_EQ(menus->RecordCount(), 1);
        EXPECT_EQ(Valor("select count(*) from GER_MENU where MENU = 50"), "1");
        EXPECT_EQ(LinhasLog(), 0);
        Executa({c.desfaz});
    }
    // With every link undone, the same delete goes through.
    TClientDataSet* menus = Abre("cdsMenu", {}, "select * from GER_MENU where MENU = 50");
    menus->Delete();
    EXPECT_EQ(Valor("select count(*) from GER_MENU"), "0");
    // The first line of the delete log is the key field MENU, going from 50 to empty.
    EXPECT_EQ(Log().first(), "E GER_MENU MENU: 50 ->  [50]");
}

TEST_F(Manutencao, MenuDeactivationDependsOnActiveSubMenus) {
    // Of the two sub-menus, only 51 is active, so the refusal counts [1]; inactive sub-menus do
    // not block the change.
    Executa({"insert into GER_MENU (MENU, DES_MENU, ATIVO) values (50, 'CADASTROS', 'S')",
             "insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (51, 50, 'S')",
             "insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (52, 50, 'N')"});
    TClientDataSet* menus = Abre("cdsMenu", {}, "select * from GER_MENU where MENU = 50");
    menus->Edit();
    menus->FieldByName("ATIVO")->SetAsString("N");
    PostRecusado(menus);
    EXPECT_EQ(dialogs->texts(), QStringList{"Este item de menu possui [1] sub-menus. Impossível Desativá-lo"});
    // Unlike the dealer rules, this refusal cancels the edit, so ATIVO reads its stored "S" again.
    EXPECT_EQ(menus->State(), dsBrowse); // the edit is cancelled
    EXPECT_EQ(menus->FieldByName("ATIVO")->AsString(), "S");
    EXPECT_EQ(LinhasLog(), 0);

    // Once the last active sub-menu is made inactive through plain SQL, the same edit posts and
    // logs a single line.
    Executa({"update GER_MENU set ATIVO = 'N' where MENU = 51"});
    menus->Edit();
    menus->FieldByName("ATIVO")->SetAsString("N");
    menus->Post();
    EXPECT_EQ(Valor("select ATIVO from GER_MENU where MENU = 50"), "N");
    EXPECT_EQ(Log(), QStringList{"A GER_MENU ATIVO: S -> N [50]"});
}

// The next number of a numbering row may not be at or below the largest number in use, within the session's
// company and dealer as far as the table has those columns.
TEST_F(Manutencao, NumberingMinimumByTableShape) {
    Limpa({"GER_USUARIO_ROMANEIO"});
    Executa({"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 4)",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 2, 8)",
             "insert into GER_DOCUMENTO (EMPRESA, DOCUMENTO) values (1, 6)",
             "insert into GER_DOCUMENTO (EMPRESA, DOCUMENTO) values (2, 20)",
             "insert into GER_GRUPO (GRUPO) values (30)",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('V21', 'S')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E21', 'E')",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 70, 'ECF', 'V21', 1)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 90, 'ECF', 'E21', 1)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 95, '1', 'V21', 1)"});
    // The user table may already hold rows, so user 9001 is ensured and the largest user number is
    // read back; the first two cases are built on it.
    Executa({"update or insert into GER_USUARIO (USUARIO) values (9001) matching (USUARIO)"});
    const QString maxUsuario = Valor("select max(USUARIO) from GER_USUARIO");
    const int usuario = maxUsuario.toInt();
    struct Caso {
        const char* nome;
        QString tabela, numerador;
        qint64 proximo;
        // A null QString ({}) means the post is accepted. An empty but non-null "" means a refusal
        // whose message names an empty number, as in the empty-table case where 0 is refused.
        QString numero; // the number the refusal names; null: accepted
    };
    // Worked numbers: departments of company 1, dealer 1 reach 4, and 8 belongs to dealer 2, so 4
    // is refused and 5 is accepted. Documents of company 1 reach 6, and 20 belongs to company 2,
    // so 6 is refused and 7 is accepted. For receipts, only the row with series ECF and
    // transaction V21 (type 'S') counts: 90 (type 'E') and 95 (series '1') are left out, so the
    // minimum named is 70.
    const QList<Caso> casos{
        {"user table, at the maximum", "GER_USUARIO", "USUARIO", usuario, maxUsuario},
        {"user table, above", "GER_USUARIO", "USUARIO", usuario + 1, {}},
        {"company and dealer, at this dealer's maximum", "GER_DEPARTAMENTO", "DEPARTAMENTO", 4, "4"},
        {"company and dealer, above it (another dealer has more)", "GER_DEPARTAMENTO", "DEPARTAMENTO", 5, {}},
        {"company only, at the company's maximum", "GER_DOCUMENTO", "DOCUMENTO", 6, "6"},
        {"company only, above it", "GER_DOCUMENTO", "DOCUMENTO", 7, {}},
        {"neither column: never checked", "GER_GRUPO", "GRUPO", 1, {}},
        {"column missing: never checked", "GER_DEPARTAMENTO", "NAO_EXISTE", 0, {}},
        {"empty table, 0", "FAT_ICMS_SIMPLES_NACIONAL", "ANO", 0, ""},
        {"empty table, 1", "FAT_ICMS_SIMPLES_NACIONAL", "ANO", 1, {}},
        {"fiscal receipts: sales of series ECF only", "FAT_MOVIMENTO_CAPA", "NUMERO_CUPOM", 70, "70"},
        {"fiscal receipts, above", "FAT_MOVIMENTO_CAPA", "NUMERO_CUPOM", 71, {}},
        {"table name with more SQL: not checked", "GER_DEPARTAMENTO where 1 = 1 or 1", "DEPARTAMENTO", 0, {}},
        {"table not in the catalogue: not checked", "GER_NAO_EXISTE", "DEPARTAMENTO", 0, {}},
        {"column name with more SQL: not checked", "GER_USUARIO", "USUARIO) + max(USUARIO", 0, {}},
    };
    TClientDataSet* numeradores = Abre("cdsMntNumerador", {{"Empresa", 1}, {"Revenda", 1}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->clear();
        LimpaLog();
        // Every case inserts with the same company, dealer, table and numbering values, so an
        // accepted row is deleted again before the next case.
        numeradores->Append();
        numeradores->FieldByName("EMPRESA")->SetAsInteger(1);
        numeradores->FieldByName("REVENDA")->SetAsInteger(1);
        numeradores->FieldByName("TABELA")->SetAsString(c.tabela);
        numeradores->FieldByName("NUMERADOR")->SetAsString(c.numerador);
        numeradores->FieldByName("PROXIMO_NUMERO")->SetAsFloat(double(c.proximo));
        if (c.numero.isNull()) {
            numeradores->Post();
            EXPECT_EQ(numeradores->ChangeCount(), 0);
            // An accepted numbering row is applied at once and logs exactly one line.
            EXPECT_EQ(LinhasLog(), 1);
            numeradores->Delete();
        } else {
            PostRecusado(numeradores);
            EXPECT_EQ(
                dialogs->texts(),
                QStringList{QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela").arg(c.numero)});
            // A refused numbering post keeps the insert pending, with no log line.
            EXPECT_EQ(numeradores->State(), dsInsert);
            EXPECT_EQ(LinhasLog(), 0);
            numeradores->Cancel();
        }
    }
    // The user table is always checked: a column it lacks refuses the post with the database's message.
    numeradores->Append();
    numeradores->FieldByName("EMPRESA")->SetAsInteger(1);
    numeradores->FieldByName("REVENDA")->SetAsInteger(1);
    numeradores->FieldByName("TABELA")->SetAsString("GER_USUARIO");
    numeradores->FieldByName("NUMERADOR")->SetAsString("NAO_EXISTE");
    numeradores->FieldByName("PROXIMO_NUMERO")->SetAsFloat(1);
    try {
        numeradores->Post();
        ADD_FAILURE() << "posted";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("NAO_EXISTE")) << e.Message.toStdString();
    }
    numeradores->Cancel();
    // The log keeps its own numbering row, for table GER_LOG_CADASTROS, so that row is left out of
    // the check that no numbering row remains.
    EXPECT_EQ(Valor("select count(*) from GER_NUMERADOR where TABELA <> 'GER_LOG_CADASTROS'"), "0");
}

TEST_F(Manutencao, FirstValuesOfNewRecords) {
    // Dealer 1 has NFE_ENVIA_PDF 'S', which new departments copy as long as the dealer row is
    // there.
    Dealer(1, kCnpj1);
    struct Caso {
        const char* dataSet;
        QList<QPair<QString, QVariant>> parametros;
        QStringList esperado; // "FIELD=value"
    };
    const QList<QPair<QString, QVariant>> empRev{{"Empresa", 1}, {"Revenda", 1}};
    const QList<QPair<QString, QVariant>> EMPREV{{"EMPRESA", 1}, {"REVENDA", 1}};
    const QList<Caso> casos{
        {"cdsMotivo", empRev, {"TIPO_MOTIVO=T"}},
        {"cdsMotivo1", empRev, {"TIPO_MOTIVO=T"}},
        {"cdsServidorNFe", {}, {"CRIADO=N", "ATIVO=N"}},
        {"cdsDocumento", {}, {"EMPRESA=1", "TIPO=C"}},
        {"cdsDepartamento", EMPREV, {"COBRA_TAXA=N", "NFE_ENVIA_PDF=S"}},
        {"cdsCadDepartamento", EMPREV, {"COBRA_TAXA=N", "NFE_ENVIA_PDF=S"}},
        {"cdsConDepartamento", EMPREV, {"COBRA_TAXA=N", "NFE_ENVIA_PDF=S"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dataSet);
        TClientDataSet* ds = Abre(c.dataSet, c.parametros);
        ds->Append();
        for (const QString& e : c.esperado)
            EXPECT_EQ(ds->FieldByName(e.section('=', 0, 0))->AsString(), e.section('=', 1)) << e.toStdString();
        ds->Cancel();
    }
    // The dealer's PDF setting: "N", or a dealer row that is missing, gives "N".
    for (const char* antes : {"update GER_REVENDA set NFE_ENVIA_PDF = 'N'", "delete from GER_REVENDA"}) {
        Executa({antes});
        TClientDataSet* ds = Abre("cdsDepartamento", EMPREV);
        ds->Append();
        EXPECT_EQ(ds->FieldByName("NFE_ENVIA_PDF")->AsString(), "N") << antes;
        ds->Cancel();
    }
    // The department maintenance set posts an empty modality as "V" and keeps one typed.
    TClientDataSet* cad = Abre("cdsCadDepartamento", EMPREV);
    // Department 7 is posted with an empty modality and is stored as "V"; department 8 keeps the
    // "O" that was typed.
    for (auto [numero, modalidade, gravada] : {std::tuple{7, "", "V"}, std::tuple{8, "O", "O"}}) {
        cad->Append();
        cad->FieldByName("EMPRESA")->SetAsInteger(1);
        cad->FieldByName("REVENDA")->SetAsInteger(1);
        cad->FieldByName("DEPARTAMENTO")->SetAsInteger(numero);
        cad->FieldByName("MODALIDADE")->SetAsString(modalidade);
        cad->Post();
        EXPECT_EQ(Valor(QStringLiteral("select MODALIDADE from GER_DEPARTAMENTO where DEPARTAMENTO = %1").arg(numero)),
                  gravada);
    }
}

// Approval and picking-list user sets fill their empty key fields from their parameters on post.
TEST_F(Manutencao, KeyFillInFromParameters) {
    struct Caso {
        const char* dataSet;
        QList<QPair<QString, QVariant>> parametros;
        QStringList digitados; // fields typed by the user, "FIELD=value"
        const char* tabela;
        const char* chave; // the stored key, "a-b-c"
    };
    // The expected keys are listed in esperado, in the same order as these cases.
    const QList<Caso> casos{
        {"cdsAprovacao",
         {{"Empresa", 1}, {"Revenda", 2}, {"Aprovacao", 30}},
         {},
         "GER_APROVACAO",
         "EMPRESA || '-' || REVENDA || '-' || APROVACAO"},
        {"cdsMntAprovacao",
         {{"Empresa", 1}, {"Revenda", 2}, {"Aprovacao", 31}},
         {"REVENDA=5"},
         "GER_APROVACAO",
         "EMPRESA || '-' || REVENDA || '-' || APROVACAO"},
        {"cdsAprovacoes",
         {{"Empresa", 1}, {"Revenda", 2}},
         {"APROVACAO=32"},
         "GER_APROVACAO",
         "EMPRESA || '-' || REVENDA || '-' || APROVACAO"},
        {"cdsRomaneioUsuario",
         {{"Empresa", 1}, {"Revenda", 2}, {"Usuario", 7}},
         {},
         "GER_USUARIO_ROMANEIO",
         "EMPRESA || '-' || REVENDA || '-' || USUARIO"},
    };
    // "1-5-31": the typed REVENDA 5 wins over the parameter 2. "1-2-32": APROVACAO has no
    // parameter, so the typed 32 is kept. In every other case the key comes from the parameters
    // alone.
    const QStringList esperado{"1-2-30", "1-5-31", "1-2-32", "1-2-7"};
    for (int i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.dataSet);
        // Both tables are emptied on each pass, so the select returns the one row this case
        // posted.
        Limpa({"GER_APROVACAO", "GER_USUARIO_ROMANEIO"});
        TClientDataSet* ds = Abre(c.dataSet, c.parametros);
        ds->Append();
        for (const QString& d : c.digitados)
            ds->FieldByName(d.section('=', 0, 0))->SetAsString(d.section('=', 1));
        ds->Post();
        EXPECT_EQ(ds->ChangeCount(), 0);
        // The key is read by concatenating the key columns in SQL, giving the same "a-b-c" form as
        // the expected strings.
        EXPECT_EQ(Valor(QStringLiteral("select %1 from %2").arg(c.chave, c.tabela)), esperado[i]);
    }
}

// A check constraint that refuses a tax code asks for the complementary script; any other error is the
// standard update-error dialog.
TEST_F(Manutencao, TaxCodeCheckConstraintAsksForTheScript) {
    // A check constraint is added just for this test and dropped at its end. 150 breaks it.
    Executa({"alter table GER_CODIGO_TRIBUTACAO add constraint CK_TESTE_BASE check (BASE_ICM <= 100)"});
    Executa({"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM) values (1, 10, 50)"});
    TClientDataSet* codigos = Abre("cdsCodigoTributacao");
    codigos->Edit();
    codigos->FieldByName("BASE_ICM")->SetAsFloat(150);
    // The refused apply does not throw. It shows an error dialog and leaves the record in edit
    // state with no log line.
    codigos->Post();
    EXPECT_EQ(dialogs->texts(), QStringList{"Execute o scrip complementar da versão 2.07."});
    EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Error);
    EXPECT_EQ(codigos->State(), dsEdit);
    EXPECT_EQ(LinhasLog(), 0);
    codigos->Cancel();
    dialogs->clear();
    codigos->Append();
    codigos->FieldByName("EMPRESA")->SetAsInteger(1);
    codigos->FieldByName("CODIGO_TRIBUTACAO")->SetAsInteger(10); // a key already taken
    // The answer to the reconcile dialog is queued before the post, so the duplicate-key error is
    // shown once and the apply is cancelled.
    dialogs->queueReconcile(ui::ReconcileAction::Cancel);
    codigos->Post();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    // The duplicate-key text comes from the database, and it names the primary key.
    EXPECT_TRUE(dialogs->texts().first().contains("PRIMARY")) << dialogs->texts().first().toStdString();
    EXPECT_EQ(LinhasLog(), 0);
    codigos->Cancel();
    Executa({"alter table GER_CODIGO_TRIBUTACAO drop constraint CK_TESTE_BASE"});
}

// A post whose apply the database refuses leaves no change-log row and takes no log number; the corrected post
// then logs once.
TEST_F(Manutencao, RefusedApplyLeavesNoLog) {
    Executa({"insert into GER_MARCA (MARCA, NOME_MARCA) values ('VW', 'VOLKS')"});
    // A database exception and a before-update trigger make the apply fail only when the new brand
    // name is "FALHA".
    Executa({"create exception EX_TESTE_MARCA 'marca recusada'"});
    Executa({"create trigger TR_TESTE_MARCA for GER_MARCA before update as begin "
             "if (new.NOME_MARCA = 'FALHA') then exception EX_TESTE_MARCA; end"});
    TClientDataSet* marcas = Abre("cdsMarca");
    // The log's next number is read before the post, to show that the refused apply takes no
    // number.
    const QString numeroAntes = Valor(
        "select PROXIMO_NUMERO from GER_NUMERADOR where TABELA = 'GER_LOG_CADASTROS' and NUMERADOR = 'LOG_CADASTROS'");
    marcas->Edit();
    marcas->FieldByName("NOME_MARCA")->SetAsString("FALHA");
    marcas->Post();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->texts().first().contains("marca recusada")) << dialogs->texts().first().toStdString();
    // The failed apply is reported in a dialog and leaves the record in edit state, with the
    // stored row unchanged.
    EXPECT_EQ(marcas->State(), dsEdit);
    EXPECT_EQ(LinhasLog(), 0);
    EXPECT_EQ(Valor("select count(*) from GER_LOG_CADASTROS_ITENS"), "0");
    EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where TABELA = 'GER_LOG_CADASTROS' and NUMERADOR = "
                    "'LOG_CADASTROS'"),
              numeroAntes);
    EXPECT_EQ(Valor("select NOME_MARCA from GER_MARCA"), "VOLKS");

    // The record is still in edit state, so setting the field and posting again retries the same
    // edit.
    marcas->FieldByName("NOME_MARCA")->SetAsString("VOLKSWAGEN");
    marcas->Post();
    EXPECT_EQ(Valor("select NOME_MARCA from GER_MARCA"), "VOLKSWAGEN");
    // The logged before value is the stored "VOLKS", not the refused "FALHA".
    EXPECT_EQ(Log(), QStringList{"A GER_MARCA NOME_MARCA: VOLKS -> VOLKSWAGEN [VW]"});
    Executa({"drop trigger TR_TESTE_MARCA"});
    Executa({"drop exception EX_TESTE_MARCA"});
}

// The telephone write-back runs only while the exchange integration is on, into the person table of the
// customer's kind, with the values bound (an empty one written as null).
TEST_F(Manutencao, TelephoneWriteBack) {
    Limpa({"FAT_PESSOA_FISICA", "FAT_PESSOA_JURIDICA", "FAT_CLIENTE"});
    Executa({"insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (25, 'JOAO', 'F')",
             "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (26, 'LOJA', 'J')",
             "insert into FAT_PESSOA_FISICA (CLIENTE, DDD_COMERCIAL, TELEFONE_COMERCIAL) values (25, 11, 1111)",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, DDD_LOCADOR, TELEFONE_LOCADOR) values (26, 21, 2222)"});
    QStringList comandos;
    // The trace listener collects only the update statements on the person tables, so the test can
    // see what the write-back sent; it is removed before the test returns, because it captures the
    // local list.
    const int ouvinte = conexao->SQLConnection->AddTraceListener([&](const QString& t) {
        if (t.contains("update ", Qt::CaseInsensitive) && t.contains("FAT_PESSOA")) comandos << t;
    });
    // The command adds two null columns cast to text, so the data set has phone fields to type
    // into that are not columns of FAT_CLIENTE.
    TClientDataSet* chamada =
        Abre("cdsRealizaChamada", {},
             "select C.CLIENTE, C.FISJUR, cast(null as varchar(5)) DDD_PESSOA, cast(null as varchar(12)) FONE_PESSOA "
             "from FAT_CLIENTE C order by C.CLIENTE");
    // liga finds the customer, types the area code and the number, and posts, which is the moment
    // the write-back runs.
    auto liga = [&](int cliente, const QString& ddd, const QString& fone) {
        ASSERT_TRUE(chamada->Locate("CLIENTE", cliente));
        chamada->Edit();
        chamada->FieldByName("DDD_PESSOA")->SetAsString(ddd);
        chamada->FieldByName("FONE_PESSOA")->SetAsString(fone);
        chamada->Post();
    };
    // With the integration off, the post sends no update and the stored phone stays "11/1111".
    liga(25, "41", "33334444");
    EXPECT_TRUE(comandos.isEmpty());
    EXPECT_EQ(Valor("select DDD_COMERCIAL || '/' || TELEFONE_COMERCIAL from FAT_PESSOA_FISICA"), "11/1111");

    geral->bPbIntegracaoCentralTelefonica = true;
    // Customer 25 is FISJUR 'F', so its phone goes to the commercial columns of FAT_PESSOA_FISICA;
    // customer 26 is 'J', so its phone goes to the landlord columns of FAT_PESSOA_JURIDICA.
    liga(25, "41", "33334444");
    liga(26, "", "55556666");
    EXPECT_EQ(Valor("select DDD_COMERCIAL || '/' || TELEFONE_COMERCIAL from FAT_PESSOA_FISICA"), "41/33334444");
    EXPECT_EQ(Valor("select coalesce(DDD_LOCADOR, 'nulo') || '/' || TELEFONE_LOCADOR from FAT_PESSOA_JURIDICA"),
              "nulo/55556666");
    // The statements bind the typed values as parameters, except for the empty area code of
    // customer 26, which is written as a literal null.
    EXPECT_EQ(comandos,
              (QStringList{" update  FAT_PESSOA_FISICA  set  DDD_COMERCIAL = :DDD_PESSOA,  TELEFONE_COMERCIAL = "
                           ":FONE_PESSOA where CLIENTE = :CLIENTE",
                           " update  FAT_PESSOA_JURIDICA  set  DDD_LOCADOR = null ,  TELEFONE_LOCADOR = :FONE_PESSOA "
                           "where CLIENTE = :CLIENTE"}));
    // A typed value is a value, never more SQL; one that is not a number leaves the row as it was.
    liga(25, "42", "1 where 1 = 1");
    EXPECT_EQ(Valor("select DDD_COMERCIAL || '/' || TELEFONE_COMERCIAL from FAT_PESSOA_FISICA"), "41/33334444");
    conexao->SQLConnection->RemoveTraceListener(ouvinte);
    // None of the posts, including the one with the non-numeric value, may raise a dialog.
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("|").toStdString();
}
