/*
 * Implements the stock-movement test fixture over a shared database. SetUp switches into a
 * temporary folder, opens the session, builds the general-functions module and calls Limpa. Limpa
 * empties the listed tables, writes the dealers and transaction types again and recreates the
 * parts server module. The helpers build rows from defaults overridden by each test's values
 * through parameterised inserts. Movimenta runs the parts server on an invoice, and Valor and
 * Retrato read the results back. TearDown releases the modules before closing the session and
 * returns to the previous folder.
 */
#include "tests/data/billing/movimento_fixture.h"

#include "tests/data/billing/banco.h"

#include <QDateTime>
#include <QDir>

#include "data/general/module_libraries.h"
#include "platform/data/param.h"

namespace {

// The tables Limpa empties, which are also the ones Retrato snapshots.
const QStringList kTabelas{
    "FAT_MOVIMENTO_CAPA",  "FAT_MOVIMENTO_ITEM",   "FAT_MOVIMENTO_SERVICO", "FAT_NOTAS_VENDEDOR",  "FAT_NFE_EVENTO",
    "VWB_PEDIDO_RECEBIDO", "VWB_PEDIDO",           "VWB_PEDIDO_TERCEIRO",   "VWB_VENDA_NORMAL_NF", "FAT_TIPO_TRANSACAO",
    "PEC_ITEM_ESTOQUE",    "PEC_ITEM_REVENDA",     "PEC_ITEM_RELACAO",      "PEC_ITEM_ARMAZEM",    "PEC_PARAMETRO",
    "CUM_PARAMETRO",       "REN_PARAMETRO",        "GMC_RECOMPRA",          "MBB_RECOMPRA",        "CUM_PARTNET",
    "GER_DEPARTAMENTO",    "OFI_ATENDIMENTO",      "OFI_ORDEM_SERVICO",     "OFI_FICHA_MOVIMENTO", "CAC_CONTATO",
    "CAC_PROVIDENCIA",     "PEC_PECA_BALCAO",      "PEC_ITEM_PEDIDO",       "OFI_PECA_PENDENTE",   "PEC_PEDIDO",
    "PEC_GRUPO",           "OFI_ORCAMENTO",        "CUM_NF_ORDEM_ITEM",     "OFI_PECA_SOLICITADA", "OFI_SOLICITACAO",
    "OFI_PECA_OS",         "PEC_ITEM_REVENDA_FCI", "PEC_BOUTIQUE_CAPA",     "PEC_BOUTIQUE_ITEM",   "GER_NUMERADOR",
    "GER_MENSAGEM",        "FOR_PARAMETRO",        "GMC_PARAMETRO",         "GER_USUARIO_REVENDA", "FAT_CLIENTE",
    "CAC_PARAMETRO",       "CAC_TEXTO_CARTA"};

// Each row holds a transaction type, its kind and its subtype; for example, "DV" is an entry ("E")
// with subtype "D".
const char* const kTipos[][3] = {{"VS", "S", "N"}, {"CE", "E", "N"}, {"DV", "E", "D"}, {"DF", "S", "D"},
                                 {"TS", "S", "T"}, {"TE", "E", "T"}, {"RT", "S", "S"}, {"RR", "E", "D"},
                                 {"PT", "E", "P"}, {"LT", "E", "L"}, {"AZ", "S", "Z"}};

// Each stock column Item zeroes before applying the test's values, the ORDEM_TRANSACAO counter
// included.
const QStringList kQuantidades{"QTD_CONTABIL",
                               "QTD_NEGOCIACAO",
                               "QTD_BOUTIQUE",
                               "QTD_ALOCADA",
                               "QTD_ORCADA",
                               "QTD_LITIGIO",
                               "QTD_TERCEIROS",
                               "QTD_CONFERENCIA",
                               "QTD_COMPROMETIDA",
                               "QTD_TRANSITO",
                               "QTD_PERTENCE_TERCEIROS",
                               "QTD_ENTREGA_FUTURA",
                               "QTD_VENDA_FUTURA",
                               "QTD_ORDEM",
                               "QTD_NEGOCIACAO_BOUTIQUE",
                               "QTD_FABRICACAO",
                               "QTD_PEDIDA",
                               "QTD_RES_OFICINA",
                               "VAL_ESTOQUE",
                               "VAL_ESTOQUE_SEM_ICMSRET",
                               "BASE_ICMS_RETIDO",
                               "VAL_ICMS_RETIDO",
                               "ORDEM_TRANSACAO"};

// The six key columns shared by the header and its lines.
QVariantMap ChaveNota(const NotaTeste& n) {
    return {{"EMPRESA", n.Empresa},         {"REVENDA", n.Revenda},     {"NUMERO_NOTA_FISCAL", n.Numero},
            {"SERIE_NOTA_FISCAL", n.Serie}, {"TIPO_TRANSACAO", n.Tipo}, {"CONTADOR", n.Contador}};
}

} // namespace

testsupport::TestDatabase& MovimentoTest::Banco() {
    return BancoDoPrograma();
}

// The session must open before the modules are built on its connection; ASSERT stops the test if
// it does not.
void MovimentoTest::SetUp() {
    SetModuleLibraryFolder(QString());
    pastaAnterior = QDir::currentPath();
    // Files written to the current folder land in the test's temporary folder.
    QDir::setCurrent(pasta.path());
    ASSERT_TRUE(AbreSessao(Banco().path(), pasta.path()));
    funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
    Limpa();
}

void MovimentoTest::Limpa() {
    // The old module goes first, so no module exists while the rows under it are replaced.
    peca.reset();
    dataProcessamento = QStringLiteral("15/03/2024");
    for (const QString& t : kTabelas)
        Executa({"delete from " + t});
    // GER_REVENDA is not emptied, so the dealers are upserted; matching keeps one row per dealer.
    Executa({"update or insert into GER_REVENDA (EMPRESA, REVENDA, MARCA, CLIENTE) values (1, 1, 'XXXX', 901) "
             "matching (EMPRESA, REVENDA)",
             "update or insert into GER_REVENDA (EMPRESA, REVENDA, MARCA, CLIENTE) values (1, 2, 'XXXX', 902) "
             "matching (EMPRESA, REVENDA)"});
    // FAT_TIPO_TRANSACAO was emptied above, so plain inserts cannot collide.
    for (const auto& t : kTipos)
        Executa({QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) "
                                "values ('%1', '%2', '%3')")
                     .arg(t[0], t[1], t[2])});
    // Built last, over the fresh base rows.
    peca = std::make_unique<TdmPecaServer>(nullptr, Conexao());
}

void MovimentoTest::TearDown() {
    // Teardown runs in reverse order of creation: modules, then the session, then the folder.
    peca.reset();
    funcoes.reset();
    FechaSessao();
    QDir::setCurrent(pastaAnterior);
}

QString MovimentoTest::Valor(const QString& sql) const {
    const dal::TQueryResult r = Conexao()->Query(sql, dal::TParams());
    // A query with no rows, and a null value, both give "".
    return r.Rows.Rows.isEmpty() ? QString() : r.Rows.Rows.first().Values.value(0).toString();
}

void MovimentoTest::Insere(const QString& tabela, const QVariantMap& padrao, dal::TNamedValues valores) {
    // Test values overwrite defaults by column name. For example, Capa's "A" is replaced by a
    // given STATUS "F".
    QVariantMap linha = padrao;
    for (const auto& v : valores)
        linha[QLatin1String(v.first)] = v.second;
    dal::TParams params;
    QStringList colunas, marcas;
    // QVariantMap iterates in key order, so columns and their :markers line up alphabetically.
    for (auto it = linha.begin(); it != linha.end(); ++it) {
        colunas << it.key();
        marcas << ":" + it.key();
        // An unknown field type leaves the parameter's type to follow its value.
        params.CreateParam(dal::ftUnknown, it.key())->SetValue(it.value());
    }
    const QString sql =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, colunas.join(", "), marcas.join(", "));
    Conexao()->Execute(sql, params);
}

void MovimentoTest::Capa(const NotaTeste& n, dal::TNamedValues valores, const QVariantMap& mais) {
    QVariantMap p = ChaveNota(n);
    const QDateTime data(QDate(2024, 3, 10), QTime(0, 0));
    // FATOPERACAO is Numero*10+Contador, so the default invoice gets 100*10+1 = 1001.
    p.insert({{"STATUS", "A"},
              {"CONTATO", 0},
              {"CLIENTE", 900},
              {"USUARIO", 7},
              {"FATOPERACAO", n.Numero * 10 + n.Contador},
              {"TOT_MERCADORIA", 0},
              {"DTA_DOCUMENTO", data},
              {"DTA_ENTRADA_SAIDA", data},
              {"DTA_PROCESSAMENTO", data}});
    // Precedence runs from key and defaults, to the extra map, to the named values, which win
    // last.
    p.insert(mais);
    Insere("FAT_MOVIMENTO_CAPA", p, valores);
}

void MovimentoTest::Linha(const NotaTeste& n, int ordem, int item, double quantidade, double custo,
                          dal::TNamedValues valores) {
    QVariantMap p = ChaveNota(n);
    // The cost fills both cost columns unless a test overrides one.
    p.insert({{"ORDEM", ordem},
              {"ITEM_ESTOQUE", item},
              {"QUANTIDADE", quantidade},
              {"VAL_CUSTO_MEDIO", custo},
              {"VAL_CUSTO_MEDIO_SEM_ICMSRET", custo},
              {"VAL_TOTAL_NOTA_ITEM", 0},
              {"VAL_DESCONTO", 0},
              {"VAL_BASE_ICM_RETIDO", 0},
              {"VAL_ICMS_RETIDO", 0},
              {"BASE_ICMS_RETIDO_UNITARIO_AUX", 0},
              {"VAL_ICMS_RETIDO_UNITARIO_AUX", 0},
              {"CONFERENCIA", "N"},
              {"ATUALIZA_DEMANDA", "N"}});
    Insere("FAT_MOVIMENTO_ITEM", p, valores);
}

void MovimentoTest::Item(int item, dal::TNamedValues valores, int revenda) {
    // Upserted so the same item can be stocked at dealers 1 and 2 under a single catalogue row.
    Executa({QStringLiteral("update or insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) "
                            "values (1, %1, 'P%1') matching (EMPRESA, ITEM_ESTOQUE)")
                 .arg(item)});
    QVariantMap p{{"EMPRESA", 1}, {"REVENDA", revenda}, {"ITEM_ESTOQUE", item}};
    for (const QString& c : kQuantidades)
        p.insert(c, 0);
    Insere("PEC_ITEM_REVENDA", p, valores);
}

int MovimentoTest::Movimenta(const NotaTeste& n, const QString& operacao, const QString& origem) {
    // Returns the module's code: the tests treat 0 as success and 3 as failure.
    return peca->MovimentaEstoqueNota(Conexao(), n.Empresa, n.Revenda, n.Numero, n.Serie, n.Tipo, n.Contador,
                                      "INTERBASE", operacao, dataProcessamento, nullptr, origem);
}

QDate MovimentoTest::DataDoBanco() const {
    // The varchar(10) cast gives "yyyy-mm-dd", which the ISO parse reads.
    return QDate::fromString(Valor("select cast(current_date as varchar(10)) from RDB$DATABASE"), Qt::ISODate);
}

double MovimentoTest::Estoque(int item, const QString& coluna, int revenda) const {
    // The column name is formatted into the SQL, so it must be a real column. A missing row reads
    // as 0.
    return Numero(QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = 1 and REVENDA = %2 and "
                                 "ITEM_ESTOQUE = %3")
                      .arg(coluna)
                      .arg(revenda)
                      .arg(item));
}

QStringList MovimentoTest::Diario(const char* biblioteca, const char* sufixo) {
    QStringList linhas;
    // Binds "DLL_Diario" plus the suffix, for example "DLL_DiarioPecas02", and passes true.
    ModuleLibrary(biblioteca, sufixo)
        ->Bind<void(QStringList&, bool)>(QStringLiteral("DLL_Diario") + sufixo)(linhas, true);
    return linhas;
}

QStringList MovimentoTest::Retrato(const QStringList& semColunas) const {
    QStringList linhas;
    for (const QString& tabela : kTabelas) {
        const dal::TQueryResult r = Conexao()->Query("select * from " + tabela, dal::TParams());
        for (const dal::TStoredRow& row : r.Rows.Rows) {
            QString linha = tabela;
            // Dropping columns keeps values that change from run to run out of the comparison; a
            // null prints as empty.
            for (int i = 0; i < r.Fields.size(); ++i)
                if (!semColunas.contains(r.Fields.at(i).Name))
                    linha += "|" + r.Fields.at(i).Name + "=" + row.Values.value(i).toString();
            linhas << linha;
        }
    }
    // Sorting makes the snapshot independent of the order in which the database returns rows.
    linhas.sort();
    return linhas;
}
