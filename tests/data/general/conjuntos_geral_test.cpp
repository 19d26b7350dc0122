// Every data set of the general client module: each opens on the database with sample parameters through the
// provider of its name, the maintained ones apply inserts, edits and deletes at once, and the set-ups of their
// AfterOpen handlers hold.
#include <QDateTime>

#include "connection/sql_dataset_tarnek.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/general/modulo_fixture.h"

using namespace dal;

namespace {

using Valores = std::vector<std::pair<const char*, QVariant>>;

// One row of each table the data sets read (company 1, dealer 1, user 7, item 55, contact 100 of customer 500).
const char* const kAmostras[] = {
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, STATUS, ATIVO) values (7, 'ana', 'Ana', 'G', 'S')",
    "insert into GER_USUARIO (USUARIO, LOGIN, NOME, STATUS, ATIVO) values (8, 'bia', 'Bia', 'G', 'N')",
    "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2024-03-01', 'N')",
    "insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (1, 'Descontos')",
    "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 1)",
    "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, DES_CATEGORIA_CLIENTE) values (1, 'Frotista')",
    "insert into GER_MENU (MENU, DES_MENU, ATIVO) values (10, 'Cadastros', 'S')",
    "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 10, 1, 1)",
    "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values "
    "('2024-03-01 10:00:00', 8, 7, 'Oi', 'N')",
    "insert into FAT_TOLERANCIA (EMPRESA, REVENDA) values (1, 1)",
    "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, USUARIO_APROV) values (1, 1, 1, 100, 1, 7)",
    "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM_ESTOQUE) values (1, 55, 'Filtro')",
    "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) values (1, 1, 55, 2, 30)",
    "insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, DES_CAMPANHA, TIPO) values (1, 3, 'Revisão', 'O')",
    "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CAMPANHA, CLIENTE, SITUACAO, USUARIO_ENCAMINHADO) values "
    "(1, 1, 100, 3, 500, 'A', 7)",
    "insert into FAT_CLIENTE (CLIENTE, NOME) values (500, 'Cliente')",
    "insert into CAC_AGENDA_PESQUISA (EMPRESA, REVENDA, AGENDA_PESQUISA, TIPO_PESQUISA) values (1, 1, 1, 1)",
    "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE) "
    "values (1, 1, 100, 1, 1, 55)",
    "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 5102)",
    "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE) values (1, 1, 9, 55)",
    "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA) values (1, 1, 1, 'Caixa')",
    "insert into GER_LOG_ACESSO_MENU (ID_LOG_ACESSO_MENU, DATAHORA_ACESSO, MENU, USUARIO) values "
    "(1, '2024-03-01 09:00:00', 10, 7)",
    "insert into GER_LOG_CADASTROS (LOG_CADASTROS, TABELA) values (1, 'GER_MARCA')",
    "insert into GER_LOG_CADASTROS_ITENS (ID_LOG_CADASTROS_ITENS, LOG_CADASTROS, CAMPO) values (1, 1, 'NOME_MARCA')",
    "insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, CONTADOR, SITUACAO) values (1, 1, 4001, 1, 'N')",
    "insert into GER_ESTADO (UF, NOME, COD_UF) values ('SP', 'São Paulo', 35)",
    "insert into EIS_REVENDA (EMPRESA, REVENDA, EMPRESA_BRISAR, REVENDA_BRISAR) values (5, 6, 1, 1)",
};

// Every table is cleared before the samples go in, including GER_GRUPO_MENU and
// GER_USUARIO_REVENDA, which get no sample row, so the row counts below see only kAmostras.
const char* const kTabelas[] = {
    "GER_LOG_CADASTROS_ITENS", "GER_LOG_CADASTROS", "GER_LOG_ACESSO_MENU", "GER_FUNCAO_USUARIO", "GER_USUARIO_MENU",
    "GER_GRUPO_MENU",          "GER_MENU",          "GER_FUNCAO",          "GER_MENSAGEM",       "GER_CALENDARIO",
    "FAT_CATEGORIA_CLIENTE",   "FAT_TOLERANCIA",    "GER_APROVACAO",       "OFI_PECA_SOLICITADA", "PEC_ITEM_PEDIDO",
    "PEC_ITEM_REVENDA",        "PEC_ITEM_ESTOQUE",  "CAC_CONTATO",         "CAC_CAMPANHA",       "CAC_AGENDA_PESQUISA",
    "FAT_CODFISCAL_OPERACAO",  "FIN_CAIXA",         "GER_PORTARIA",        "GER_ESTADO",         "EIS_REVENDA",
    "GER_USUARIO_REVENDA",     "GER_USUARIO",       "FAT_CLIENTE",
};

}  // namespace

// Works on the general client module, where every data set is found by its component name and
// given its parameters by name before it opens.
class ConjuntosGeral : public ModuloGeralFixture {
protected:
    void SetUp() override {
        ModuloGeralFixture::SetUp();
        // Each table goes to Limpa in its own call, in kTabelas order.
        for (const char* t : kTabelas) Limpa({t});
        // Read as UTF-8 so accented values such as 'São Paulo' reach the database intact.
        for (const char* s : kAmostras) Executa(QString::fromUtf8(s));
    }
    // A missing data set is reported as a failure and returned as null, so callers still ASSERT
    // before using it.
    TClientDataSet* Ds(const char* nome) {
        auto* ds = geral->FindComponentAs<TClientDataSet>(QLatin1String(nome));
        EXPECT_NE(ds, nullptr) << nome;
        return ds;
    }
    // Sets each parameter by name to the given QVariant; a value of the wrong kind is refused only
    // when the data set opens, as BadParameterOrMissingProviderIsRefusedByName shows.
    static void Parametros(TClientDataSet* ds, const Valores& params) {
        for (const auto& [nome, valor] : params) ds->Params().ParamByName(QLatin1String(nome))->SetValue(valor);
    }
    // Gives the field names in the data set's field order, for the order check.
    static QStringList Campos(TDataSet* ds) {
        QStringList nomes;
        for (int i = 0; i < ds->FieldCount(); ++i) nomes << ds->Fields()[i]->FieldName;
        return nomes;
    }
};

// Each data set opens through the provider "dsp" + the rest of its name (the texts the screens send given
// here), with its fields, and finds the sample row its parameters select.
TEST_F(ConjuntosGeral, EveryDataSetOpensThroughItsProvider) {
    // Midnight of 1 March; with the next midnight as the end, the window holds the 09:00 menu log
    // row.
    const QDateTime marco(QDate(2024, 3, 1), QTime(0, 0));
    struct Caso {
        const char* nome;
        Valores params;
        const char* texto;  // the screen's text for the providers that take it
        QStringList campos;  // all of them for a column list, some for "select *"
        int linhas;
    } casos[] = {
        {"cdsCalendario", {{"Empresa", 1}, {"Revenda", 1}}, nullptr, {"EMPRESA", "REVENDA", "DTA_CALENDARIO", "TIPO_DA_DATA"}, 1},
        {"cdsFuncao", {}, nullptr, {"FUNCAO", "DES_FUNCAO", "MODULOS", "TRATAMENTO"}, 1},
        {"cdsFuncaoUsuario", {{"Usuario", 7}}, nullptr, {"USUARIO", "FUNCAO"}, 1},
        {"cdsCategoriaCli", {}, nullptr, {"CATEGORIA", "DES_CATEGORIA_CLIENTE"}, 1},
        {"cdsPermissaoMenu", {{"Usuario", 7}}, nullptr, {"USUARIO", "MENU", "EMPRESA", "REVENDA", "POP_UP"}, 1},
        {"cdsPermissaoMenuRev", {{"Usuario", 7}, {"Empresa", 1}, {"Revenda", 2}}, nullptr, {"MENU"}, 0},
        {"cdsUsuarioMenu", {{"Menu", 10}}, nullptr, {"USUARIO", "MENU"}, 1},
        {"cdsMntMenu", {}, nullptr, {"MENU", "MENU_PAI", "DES_MENU", "ICONE"}, 1},
        {"cdsMensagem", {{"Usuario", 7}}, nullptr, {"DTA_MENSAGEM", "USUARIO_ORIGEM", "USUARIO_DESTINO", "ASSUNTO"}, 1},
        {"cdsTolerancia", {{"Empresa", 1}, {"Revenda", 1}}, nullptr, {"EMPRESA", "REVENDA"}, 1},
        {"cdsAprovAuto", {{"Empresa", 1}, {"Revenda", 1}, {"Usuario", 7}}, nullptr, {"APROVACAO", "APROVADO"}, 1},
        {"cdsItemRevenda", {{"Empresa", 1}, {"Revenda", 1}, {"Item_Estoque", 55}}, nullptr, {"QTD_CONTABIL"}, 1},
        {"cdsItemEstoque", {{"Empresa", 1}, {"Item_Estoque", 55}}, nullptr, {"DES_ITEM_ESTOQUE"}, 1},
        {"cdsUsuarioV", {{"Usuario", 7}}, nullptr, {"USUARIO", "LOGIN", "NOME"}, 1},
        {"cdsUsuarioCon1", {}, nullptr, {"USUARIO", "NOME"}, 2},
        {"cdsConCampanha", {{"Empresa", 1}, {"Revenda", 1}, {"Campanha", 3}}, nullptr,
         {"CONTATO", "CLIENTE", "DES_CAMPANHA", "DTA_VALIDADE_INI", "DTA_VALIDADE_FIM", "TIPO"}, 1},
        {"cdsAcessoRapido", {}, "select EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, CONTADOR ORDEM from GER_DEFAULT",
         {"EMPRESA", "REVENDA", "FORMULARIO", "USUARIO", "CONTADOR", "ORDEM"}, 0},
        {"cdsGerente", {}, nullptr, {"USUARIO", "NOME"}, 1},
        {"cdsConsUsuario", {}, nullptr, {"USUARIO", "LOGIN", "NOME", "ATIVO", "GRUPO"}, 2},
        {"cdsUsuarioConFunc", {{"Funcao", 1}}, nullptr, {"USUARIO", "LOGIN", "NOME"}, 1},
        {"cdsConsFuncaoUsuario", {{"Usuario", 7}}, nullptr, {"USUARIO", "FUNCAO", "DES_FUNCAO"}, 1},
        {"cdsUsuarioMenuCon", {{"Menu", 10}}, nullptr, {"USUARIO", "LOGIN", "NOME", "EMPRESA", "REVENDA"}, 1},
        {"cdsCFOP", {{"Empresa", 1}, {"Revenda", 1}}, nullptr, {"CODFISCAL_OPERACAO", "DES_CODFISCAL_OPERACAO"}, 1},
        {"cdsPecasPedido", {{"Empresa", 1}, {"Revenda", 1}, {"Pedido", 9}}, nullptr, {"ITEM_ESTOQUE", "QTDE_PEDIDA"}, 1},
        {"cdsContatosPen", {{"Empresa", 1}, {"Revenda", 1}, {"Usuario", 7}}, nullptr, {"CONTATO", "SITUACAO"}, 1},
        {"cdsConCaixa", {{"Empresa", 1}, {"Revenda", 1}}, nullptr, {"CAIXA", "DES_CAIXA"}, 1},
        {"cdsLogSistema", {{"DataIni", marco}, {"DataFim", marco.addDays(1)}}, nullptr, {"MENU", "USUARIO"}, 1},
        {"cdsLogCadastro", {{"Tabela", "GER_MARCA"}}, nullptr, {"LOG_CADASTROS", "TABELA"}, 1},
        {"cdsLogItem", {{"Log_Cadastros", 1}}, nullptr, {"CAMPO", "VALOR_ANTERIOR", "VALOR_ATUAL"}, 1},
        {"cdsConPortaria", {{"Empresa", 1}, {"Revenda", 1}, {"Operacao", 4001}}, nullptr, {"CONTADOR", "SITUACAO"}, 1},
        {"cdsConPortariaVD", {}, "select * from GER_PORTARIA where SITUACAO = 'N'", {"OPERACAO"}, 1},
        {"cdsConEstado", {}, nullptr, {"UF", "NOME", "COD_UF"}, 1},
        {"cdsRevendaEIS", {{"Empresa", 1}, {"Revenda", 1}}, nullptr, {"EMPRESA", "REVENDA", "EMPRESA_BRISAR"}, 1},
        {"cdsConsFornecedor", {}, "select CLIENTE, NOME from FAT_CLIENTE", {"CLIENTE", "NOME"}, 1},
        {"cdsAuxMenu", {}, "select MENU from GER_MENU", {"MENU"}, 1},
        {"cdsAuxLogErro", {}, "select * from GER_LOG_ERRO", {"FORMULARIO", "MENSAGEM"}, 0},
        {"cdsBuscaCliente", {}, "select CLIENTE, NOME from FAT_CLIENTE where CLIENTE = 500", {"CLIENTE", "NOME"}, 1},
        {"cdsContatosAbertos", {{"Empresa", 1}, {"Revenda", 1}, {"Cliente", 500}}, nullptr, {"CONTATO"}, 1},
        {"cdsConsultaLigacao", {}, "select CLIENTE, DDD_TELEFONE, TELEFONE from FAT_CLIENTE", {"CLIENTE"}, 1},
        {"cdsDigitroStatus", {}, "select CLIENTE, NOME from FAT_CLIENTE", {"CLIENTE"}, 1},
        {"cdsDigitroAux", {}, "select CLIENTE from FAT_CLIENTE", {"CLIENTE"}, 1},
        {"sdsAgendaPesquisa", {{"Empresa", 1}, {"Revenda", 1}}, nullptr, {"AGENDA_PESQUISA", "TIPO_PESQUISA"}, 1},
        {"sdsVerAprovacoes", {{"Empresa", 1}, {"Revenda", 1}, {"Contato", 100}}, nullptr, {"APROVACAO", "FUNCAO"}, 1},
        {"sdsDataHora", {}, nullptr, {"DATAHORA"}, 1},
        {"sdsConPrecoCusto", {{"Empresa", 1}, {"Revenda", 1}, {"Item_Estoque", 55}}, nullptr,
         {"ITEM_ESTOQUE", "QTD_CONTABIL", "VAL_ESTOQUE"}, 1},
        {"sdsMensagemRec", {{"DataIni", marco}, {"Usuario", 7}}, nullptr, {"ASSUNTO", "SITUACAO"}, 1},
        {"sdsPecaSolicitada", {{"Empresa", 1}, {"Revenda", 1}, {"Contato", 100}}, nullptr, {"ITEM_ESTOQUE"}, 1},
        {"sdsPosVenda", {}, "select * from CAC_CONTATO where CONTATO_POSVENDA is null", {"CONTATO"}, 1},
        {"sdsPosVenda2", {}, "select CONTATO from CAC_CONTATO", {"CONTATO"}, 1},
        {"sdsAuxNum", {}, "select max(CONTATO) NUMERO from CAC_CONTATO", {"NUMERO"}, 1},
        {"sdsEnviaMensagem", {}, "select * from GER_MENSAGEM", {"MENSAGEM"}, 1},
        {"sdsFunAux", {}, "select FUNCAO from GER_FUNCAO", {"FUNCAO"}, 1},
        {"sdsAuxLigacao", {}, "select CLIENTE from FAT_CLIENTE", {"CLIENTE"}, 1},
        {"sdsGravaPecaPendente", {}, "select * from OFI_PECA_PENDENTE", {"CONTADOR"}, 0},
        {"sdsDigitroAux", {}, "select CLIENTE from FAT_CLIENTE", {"CLIENTE"}, 1},
        {"sdsDisponivel", {}, "select QTD_CONTABIL from PEC_ITEM_REVENDA", {"QTD_CONTABIL"}, 1},
    };
    for (const Caso& c : casos) {
        // Failures inside the loop carry the data set's name.
        SCOPED_TRACE(c.nome);
        TClientDataSet* ds = Ds(c.nome);
        ASSERT_NE(ds, nullptr);
        ASSERT_NE(ds->Provider(), nullptr);
        // Compared in lower case because one provider is spelled with a capital D (DspUsuarioV);
        // cdsCalendario gives "dsp" + "Calendario", which is dspcalendario.
        EXPECT_EQ(ds->Provider()->Name().toLower(), ("dsp" + QString::fromLatin1(c.nome).mid(3)).toLower());
        Parametros(ds, c.params);
        // Only the cases with a text replace the command; the others open on the data set's own
        // command.
        if (c.texto) ds->CommandText = QString::fromUtf8(c.texto);
        ds->Open();
        // Counts follow the samples: two users for cdsUsuarioCon1, none for dealer 2 in
        // cdsPermissaoMenuRev, and none from GER_DEFAULT and GER_LOG_ERRO, which have no sample
        // rows.
        EXPECT_EQ(ds->RecordCount(), c.linhas);
        const QStringList campos = Campos(ds);
        for (const QString& campo : c.campos) EXPECT_TRUE(campos.contains(campo)) << campo.toStdString();
        // A column list gives exactly its columns, in its order.
        if (!c.texto && campos.size() <= c.campos.size()) EXPECT_EQ(campos, c.campos);
        ds->Close();
    }
}

// The module holds every data set of its design, each bound to its provider (the permission cache's own
// in-memory set has none).
TEST_F(ConjuntosGeral, TheModuleHoldsEveryDataSet) {
    const QStringList nomes = QStringLiteral(
        "cdsAux cdsEmpresa cdsRevenda cdsDBVersao cdsDepartamento cdsMarca cdsEstado cdsTipoVia cdsUsuarioCon cdsGrupo "
        "cdsGrupoCon cdsGrupoMenu cdsRevendaCon cdsCalendario cdsGerente cdsFuncao cdsCodigoTributacao "
        "cdsObservacaoPadrao cdsConsulta cdsImpressora cdsMotivo cdsMenu cdsCategoriaCli cdsLogSistema "
        "cdsPermissaoMenu cdsRomaneioUsuario cdsFormularios cdsItemGPDesconto cdsAprovacao cdsConRevenda "
        "cdsAprovacoes cdsConAprovacao cdsFuncaoUsuario cdsConsUsuario cdsRevendaAtual cdsItemEstoque cdsCFOP "
        "cdsItemRevenda cdsPecasPedido cdsContatosPen cdsMensagem cdsTolerancia cdsConCaixa cdsMntNumerador "
        "cdsAuxMenu cdsUsuarioConFunc cdsLogErro cdsUsuarioRevendaCon cdsUsuarioMenuCon cdsLogCadastro cdsLogItem "
        "cdsDefault cdsConPortaria cdsCadDepartamento cdsConDepartamento cdsPermissaoMenuRev cdsDocumento "
        "cdsConCampanha cdsUsuarioMenu cdsUsuario cdsMntMenu cdsConsultaLigacao cdsUsuarioV cdsAgenda "
        "cdsConsFuncaoUsuario cdsConEstado cdsRevendaEIS cdsUsuarioConUsuLog cdsUsuarioConAlt cdsServidorNFe "
        "cdsAuxiliar cdsDigitroStatus cdsBuscaCliente cdsDigitroAux cdsRealizaChamada cdsContatosAbertos "
        "cdsAcessoRapido cdsAprovAuto cdsUsuarioCon1 cdsPreparaCampos cdsPermissaoMenuA cdsPermissaoMenuB "
        "cdsPermissaoFuncao cdsMotivo1 cdsICMSSimplesNac cdsMntAprovacao cdsConPortariaVD cdsAuxLogErro "
        "cdsConsFornecedor sdsAux sdsAgendaPesquisa sdsVerAprovacoes sdsDataHora sdsPosVenda sdsConPrecoCusto "
        "sdsMensagemRec sdsPecaSolicitada sdsAuxNum sdsEnviaMensagem sdsFunAux sdsPosVenda2 sdsAuxLigacao "
        "sdsLogMenu sdsGravaPecaPendente sdsAAux sdsBAux sdsAuxiliar sdsDigitroAux sdsConsulta sdsDisponivel")
                                .split(' ');
    // Every listed name must be a client data set on the module.
    for (const QString& nome : nomes) {
        auto* ds = geral->FindComponentAs<TClientDataSet>(nome);
        ASSERT_NE(ds, nullptr) << nome.toStdString();
        // cdsPermissaoMenuB is the one without a provider; every other name must have one.
        EXPECT_EQ(ds->Provider() == nullptr, nome == "cdsPermissaoMenuB") << nome.toStdString();
        // The sds names are TSQLDataSetTarnek objects and the cds names are not, while
        // FindComponentAs<TClientDataSet> finds both.
        EXPECT_EQ(qobject_cast<cnx::TSQLDataSetTarnek*>(ds) != nullptr, nome.startsWith("sds")) << nome.toStdString();
    }
    // The static list holds exactly as many data sets as named here, so a data set on the module
    // that is missing from this list fails the count.
    EXPECT_EQ(TdmGeral::ClientDataSets().size(), nomes.size());
}

// Through each maintained data set: an insert, an edit of it and its delete reach the table at once, the sample
// row stays as it was, and none of these tables writes the change log.
TEST_F(ConjuntosGeral, MaintainedDataSetsApplyEachChangeAtOnce) {
    // A time on 2 March, so no new row matches a sample row's date.
    const QDateTime hora(QDate(2024, 3, 2), QTime(8, 30));
    struct Caso {
        const char* nome;
        Valores params;
        Valores novo;          // the new row's values (its key first)
        const char* campo;     // the field the edit changes
        QVariant valor;
        const char* tabela;    // where the row is looked for
        const char* chave;     // condition that finds the new row
        const char* amostra;   // condition that finds the sample row
    } casos[] = {
        {"cdsCalendario", {{"Empresa", 1}, {"Revenda", 1}}, {{"EMPRESA", 1}, {"REVENDA", 1}, {"DTA_CALENDARIO", hora}},
         "TIPO_DA_DATA", "F", "GER_CALENDARIO", "DTA_CALENDARIO = '2024-03-02 08:30:00'",
         "DTA_CALENDARIO = '2024-03-01' and TIPO_DA_DATA = 'N'"},
        {"cdsFuncao", {}, {{"FUNCAO", 2}, {"DES_FUNCAO", "Crédito"}}, "DES_FUNCAO", "Limite", "GER_FUNCAO", "FUNCAO = 2",
         "FUNCAO = 1 and DES_FUNCAO = 'Descontos'"},
        {"cdsFuncaoUsuario", {{"Usuario", 7}}, {{"USUARIO", 7}, {"FUNCAO", 2}}, "FUNCAO", 3, "GER_FUNCAO_USUARIO",
         "USUARIO = 7 and FUNCAO in (2, 3)", "USUARIO = 7 and FUNCAO = 1"},
        {"cdsCategoriaCli", {}, {{"CATEGORIA", 2}}, "DES_CATEGORIA_CLIENTE", "Locadora", "FAT_CATEGORIA_CLIENTE",
         "CATEGORIA = 2", "CATEGORIA = 1 and DES_CATEGORIA_CLIENTE = 'Frotista'"},
        {"cdsPermissaoMenu", {{"Usuario", 7}}, {{"USUARIO", 7}, {"MENU", 10}, {"EMPRESA", 1}, {"REVENDA", 2}}, "POP_UP",
         "S", "GER_USUARIO_MENU", "REVENDA = 2", "REVENDA = 1 and POP_UP is null"},
        {"cdsPermissaoMenuRev", {{"Usuario", 7}, {"Empresa", 1}, {"Revenda", 1}},
         {{"USUARIO", 7}, {"MENU", 11}, {"EMPRESA", 1}, {"REVENDA", 1}}, "POP_UP", "S", "GER_USUARIO_MENU", "MENU = 11",
         "MENU = 10 and POP_UP is null"},
        {"cdsUsuarioMenu", {{"Menu", 10}}, {{"USUARIO", 8}, {"MENU", 10}, {"EMPRESA", 1}, {"REVENDA", 1}}, "POP_UP", "N",
         "GER_USUARIO_MENU", "USUARIO = 8", "USUARIO = 7 and POP_UP is null"},
        {"cdsMntMenu", {}, {{"MENU", 11}, {"MENU_PAI", 10}, {"DES_MENU", "Marcas"}}, "ATIVO", "N", "GER_MENU", "MENU = 11",
         "MENU = 10 and ATIVO = 'S'"},
        {"cdsMensagem", {{"Usuario", 7}}, {{"DTA_MENSAGEM", hora}, {"USUARIO_ORIGEM", 7}, {"USUARIO_DESTINO", 7}},
         "SITUACAO", "L", "GER_MENSAGEM", "DTA_MENSAGEM = '2024-03-02 08:30:00'", "USUARIO_ORIGEM = 8 and SITUACAO = 'N'"},
        {"cdsTolerancia", {{"Empresa", 1}, {"Revenda", 1}}, {{"EMPRESA", 1}, {"REVENDA", 2}}, "REVENDA", 3,
         "FAT_TOLERANCIA", "REVENDA in (2, 3)", "REVENDA = 1"},
        {"cdsAprovAuto", {{"Empresa", 1}, {"Revenda", 1}, {"Usuario", 7}}, {{"EMPRESA", 1}, {"REVENDA", 1}, {"APROVACAO", 2}},
         "APROVADO", "S", "GER_APROVACAO", "APROVACAO = 2", "APROVACAO = 1 and APROVADO is null"},
        {"cdsItemRevenda", {{"Empresa", 1}, {"Revenda", 1}, {"Item_Estoque", 55}},
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"ITEM_ESTOQUE", 56}}, "QTD_CONTABIL", 4.0, "PEC_ITEM_REVENDA",
         "ITEM_ESTOQUE = 56", "ITEM_ESTOQUE = 55 and QTD_CONTABIL = 2"},
        {"cdsItemEstoque", {{"Empresa", 1}, {"Item_Estoque", 55}}, {{"EMPRESA", 1}, {"ITEM_ESTOQUE", 56}},
         "DES_ITEM_ESTOQUE", "Vela", "PEC_ITEM_ESTOQUE", "ITEM_ESTOQUE = 56",
         "ITEM_ESTOQUE = 55 and DES_ITEM_ESTOQUE = 'Filtro'"},
        {"cdsUsuarioV", {{"Usuario", 7}}, {{"USUARIO", 9}, {"LOGIN", "caio"}}, "NOME", "Caio", "GER_USUARIO",
         "USUARIO = 9", "USUARIO = 7 and NOME = 'Ana'"},
        {"cdsUsuarioCon1", {}, {{"USUARIO", 9}, {"LOGIN", "caio"}}, "NOME", "Caio", "GER_USUARIO", "USUARIO = 9",
         "USUARIO = 8 and NOME = 'Bia'"},
        {"cdsConCampanha", {{"Empresa", 1}, {"Revenda", 1}, {"Campanha", 3}},
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"CONTATO", 101}, {"CAMPANHA", 3}, {"CLIENTE", 500}}, "SITUACAO", "F",
         "CAC_CONTATO", "CONTATO = 101", "CONTATO = 100 and SITUACAO = 'A'"},
        {"sdsAgendaPesquisa", {{"Empresa", 1}, {"Revenda", 1}}, {{"EMPRESA", 1}, {"REVENDA", 1}, {"AGENDA_PESQUISA", 2}},
         "TIPO_PESQUISA", 4, "CAC_AGENDA_PESQUISA", "AGENDA_PESQUISA = 2", "AGENDA_PESQUISA = 1 and TIPO_PESQUISA = 1"},
        {"sdsPecaSolicitada", {{"Empresa", 1}, {"Revenda", 1}, {"Contato", 100}},
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"CONTATO", 100}, {"NRO_SOLICITACAO", 1}, {"NRO_LANCAMENTO", 2}},
         "ITEM_ESTOQUE", 56, "OFI_PECA_SOLICITADA", "NRO_LANCAMENTO = 2", "NRO_LANCAMENTO = 1 and ITEM_ESTOQUE = 55"},
        {"sdsMensagemRec", {{"DataIni", QDateTime(QDate(2024, 1, 1), QTime())}, {"Usuario", 7}},
         {{"DTA_MENSAGEM", hora}, {"USUARIO_ORIGEM", 8}, {"USUARIO_DESTINO", 7}}, "SITUACAO", "L", "GER_MENSAGEM",
         "DTA_MENSAGEM = '2024-03-02 08:30:00'", "DTA_MENSAGEM = '2024-03-01 10:00:00' and SITUACAO = 'N'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The change log is emptied for each case, so LinhasLog at the end counts this data set's
        // writes alone.
        LimpaLog();
        // %1 is filled with the table now, and %2 stays in the text for each condition below, e.g.
        // "select count(*) from GER_FUNCAO where FUNCAO = 2".
        const QString conta = QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(c.tabela));
        TClientDataSet* ds = Ds(c.nome);
        ASSERT_NE(ds, nullptr);
        Parametros(ds, c.params);
        ds->Open();
        ds->Append();
        // The new row's values are set key first; a QDateTime goes into a date-time field.
        for (const auto& [campo, valor] : c.novo) ds->FieldByName(QLatin1String(campo))->SetValue(valor);
        ds->Post();
        // Browse state means the post was accepted; a refused post stays in edit, as the last test
        // shows.
        EXPECT_EQ(ds->State(), dsBrowse);
        // The row is in the table right after Post, with no separate apply step in the test.
        EXPECT_EQ(Valor(conta.arg(QLatin1String(c.chave))), "1");
        ds->Edit();
        // Where the edited field is part of the key, chave covers both values, as "FUNCAO in (2,
        // 3)" and "REVENDA in (2, 3)" do.
        ds->FieldByName(QLatin1String(c.campo))->SetValue(c.valor);
        ds->Post();
        // The edited value is compared as quoted text; 4.0 becomes '4', which the database
        // compares with the numeric column.
        EXPECT_EQ(Valor(conta.arg(QString::fromUtf8(c.chave) + " and " + c.campo + " = '" + c.valor.toString() + "'")),
                  "1");
        ds->Delete();
        EXPECT_EQ(Valor(conta.arg(QLatin1String(c.chave))), "0");
        // Nothing is left pending in the data set after the three changes.
        EXPECT_EQ(ds->ChangeCount(), 0);
        // The sample row keeps its values, so each change touched only the new row.
        EXPECT_EQ(Valor(conta.arg(QString::fromUtf8(c.amostra))), "1");
        EXPECT_EQ(LinhasLog(), 0);
        ds->Close();
    }
}

// The set-ups of the AfterOpen handlers and the provider spelled with a capital.
TEST_F(ConjuntosGeral, AfterOpenSetUpsByDataSet) {
    // The provider name is checked exactly here, with the capital that the case-insensitive
    // comparison above allows for.
    EXPECT_EQ(Ds("cdsUsuarioV")->Provider()->Name(), "DspUsuarioV");
    struct Caso {
        const char* nome;
        Valores params;
        int largura;  // display width of USUARIO
    } larguras[] = {
        {"cdsUsuario", {{"Login", "ana"}}, 7},
        {"cdsUsuarioV", {{"Usuario", 7}}, 7},
        {"cdsUsuarioCon", {}, 7},
        {"cdsUsuarioConUsuLog", {}, 7},
        {"cdsUsuarioConAlt", {}, 7},
        // Lists without the set-up keep the field's own width.
        {"cdsUsuarioCon1", {}, 0},
        {"cdsConsUsuario", {}, 0},
    };
    for (const Caso& c : larguras) {
        SCOPED_TRACE(c.nome);
        TClientDataSet* ds = Ds(c.nome);
        Parametros(ds, c.params);
        ds->Open();
        // 7 where the AfterOpen handler sets the width, 0 for the lists that do not.
        EXPECT_EQ(ds->FieldByName("USUARIO")->DisplayWidth, c.largura);
        ds->Close();
    }

    // Values written into these stay in them and are never applied; the other data sets keep their change log.
    struct Local {
        const char* nome;
        Valores params;
        const char* texto;
        const char* campo;
        const char* tabela;
        const char* onde;
    } locais[] = {
        {"cdsBuscaCliente", {}, "select CLIENTE, NOME from FAT_CLIENTE where CLIENTE = 500", "NOME", "FAT_CLIENTE",
         "CLIENTE = 500"},
        {"cdsDigitroStatus", {}, "select CLIENTE, NOME from FAT_CLIENTE", "NOME", "FAT_CLIENTE", "CLIENTE = 500"},
        {"cdsContatosAbertos", {{"Empresa", 1}, {"Revenda", 1}, {"Cliente", 500}}, nullptr, "DES_CONTATO", "CAC_CONTATO",
         "CONTATO = 100"},
    };
    for (const Local& c : locais) {
        SCOPED_TRACE(c.nome);
        TClientDataSet* ds = Ds(c.nome);
        Parametros(ds, c.params);
        if (c.texto) ds->CommandText = QString::fromUtf8(c.texto);
        ds->Open();
        // These three open with change logging off.
        EXPECT_FALSE(ds->LogChanges());
        // With logging off, the edited value stays in the row, leaves ChangeCount at 0 and reaches
        // no table row.
        ds->Edit();
        ds->FieldByName(QLatin1String(c.campo))->SetAsString("na tela");
        ds->Post();
        EXPECT_EQ(ds->FieldByName(QLatin1String(c.campo))->AsString(), "na tela");
        EXPECT_EQ(ds->ChangeCount(), 0);
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from %1 where %2 and %3 = 'na tela'")
                            .arg(QLatin1String(c.tabela), QLatin1String(c.onde), QLatin1String(c.campo))),
                  "0");
        ds->Close();
    }
    TClientDataSet* pendentes = Ds("cdsContatosPen");
    Parametros(pendentes, {{"Empresa", 1}, {"Revenda", 1}, {"Usuario", 7}});
    pendentes->Open();
    // A data set outside the three still logs changes once it is open.
    EXPECT_TRUE(pendentes->LogChanges());

    // The data sets without steps of their own take the module's standard handlers.
    using Notifica = void (*)(TDataSet*);
    using Reconcilia = void (*)(TClientDataSet*, const EReconcileError&, TUpdateKind, TReconcileAction&);
    for (const char* nome : {"cdsFuncao", "cdsMensagem", "sdsAgendaPesquisa"}) {
        SCOPED_TRACE(nome);
        TClientDataSet* ds = Ds(nome);
        // Reads the handler's target of that exact pointer type; tipo only carries the type, and a
        // handler holding anything else yields nullptr, which fails the comparison.
        auto alvo = [](const auto& h, auto tipo) {
            auto* f = h.template target<decltype(tipo)>();
            return f ? *f : nullptr;
        };
        // Each of the three holds the module's shared handlers.
        EXPECT_EQ(alvo(ds->AfterPost, Notifica{}), &TdmGeral::cdsPadraoAfterPost);
        EXPECT_EQ(alvo(ds->AfterDelete, Notifica{}), &TdmGeral::cdsPadraoAfterDelete);
        EXPECT_EQ(alvo(ds->AfterCancel, Notifica{}), &TdmGeral::cdsPadraoAfterCacel);
        EXPECT_EQ(alvo(ds->OnReconcileError, Reconcilia{}), &TdmGeral::cdsPadraoReconcileError);
    }
}

// A parameter that does not fit its column and a data set without a provider are refused with an error that
// names the data set; nothing is opened or written.
TEST_F(ConjuntosGeral, BadParameterOrMissingProviderIsRefusedByName) {
    // The log row count before the refusals; none may be added by the end.
    const int log = LinhasLog();
    struct Caso {
        const char* nome;
        Valores params;
        const char* mensagem;
    } casos[] = {
        {"cdsCalendario", {{"Empresa", "um"}, {"Revenda", 1}},
         "cdsCalendario: O parâmetro Empresa espera número inteiro e recebeu 'um'."},
        {"cdsItemRevenda", {{"Empresa", 1}, {"Revenda", 1}, {"Item_Estoque", "1,5"}},
         "cdsItemRevenda: O parâmetro Item_Estoque espera número inteiro e recebeu '1,5'."},
        {"sdsVerAprovacoes", {{"Empresa", 1}, {"Revenda", 1}, {"Contato", QDate(2024, 3, 1)}},
         "sdsVerAprovacoes: O parâmetro Contato espera número inteiro e recebeu '01/03/2024'."},
        {"cdsLogSistema", {{"DataIni", "ontem"}, {"DataFim", QDateTime()}},
         "cdsLogSistema: O parâmetro DataIni espera data e recebeu 'ontem'."},
        {"cdsPermissaoMenuB", {}, "cdsPermissaoMenuB: Missing data provider or data packet"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TClientDataSet* ds = Ds(c.nome);
        Parametros(ds, c.params);
        // Open must throw; the message gives the data set's name, the parameter, the kind it
        // expects and the value as text, a QDate shown as 01/03/2024. In cdsLogSistema only
        // DataIni is named, although DataFim is an empty QDateTime too.
        try {
            ds->Open();
            ADD_FAILURE() << "opened";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(c.mensagem));
        }
        // A refused open leaves the data set closed.
        EXPECT_FALSE(ds->Active());
    }
    // Texts that read as the type are taken.
    TClientDataSet* calendario = Ds("cdsCalendario");
    // A leading space, or an integer given as text, still reads as an integer.
    Parametros(calendario, {{"Empresa", " 1"}, {"Revenda", "1"}});
    calendario->Open();
    EXPECT_EQ(calendario->RecordCount(), 1);
    calendario->Close();

    // A value that does not fit its field is refused before the post: nothing reaches the table.
    TClientDataSet* funcao = Ds("cdsFuncao");
    funcao->Open();
    funcao->Append();
    // Setting 'dez' on an integer field throws before any post.
    EXPECT_THROW(funcao->FieldByName("FUNCAO")->SetAsString("dez"), rtl::Exception);
    // Cancel drops the appended row, so nothing is pending.
    funcao->Cancel();
    EXPECT_EQ(funcao->ChangeCount(), 0);
    // The count and the highest description come back as one value, showing that only the sample
    // row is there.
    EXPECT_EQ(Valor("select count(*) || '|' || max(DES_FUNCAO) from GER_FUNCAO"), "1|Descontos");

    // A post the table refuses (a key taken) goes back to edit state and leaves the rows as they were.
    funcao->Append();
    funcao->FieldByName("FUNCAO")->SetAsInteger(1);
    funcao->FieldByName("DES_FUNCAO")->SetAsString("Outra");
    // FUNCAO 1 is the sample's key, so the table refuses the row.
    funcao->Post();
    // The refused post leaves the data set in edit state rather than browse.
    EXPECT_EQ(funcao->State(), dsEdit);
    // Cancel discards the row, leaving nothing pending and the table as it was.
    funcao->Cancel();
    EXPECT_EQ(funcao->ChangeCount(), 0);
    EXPECT_EQ(Valor("select count(*) || '|' || max(DES_FUNCAO) from GER_FUNCAO"), "1|Descontos");
    // None of these refusals wrote to the log.
    EXPECT_EQ(LinhasLog(), log);
}
