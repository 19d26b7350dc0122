/*
 * Fixture for the billing tests. SetUp points two environment variables at the test's temporary
 * folder, writes a key file there, opens a session, sets the dealer's state and processing date,
 * empties every table in kTabelas and builds the general-functions module. TearDown releases the
 * billing module before the functions module it points to, then closes the session and unsets the
 * variables. Fat builds the billing module on first use over the shared connection. The helpers
 * read the change log, open a client dataset by named parameters and collect dialog texts, and
 * AplicaPelaChave checks that a provider writes by its key fields alone.
 */
#include "tests/data/billing/faturamento_fixture.h"

#include "data/general/module_libraries.h"
#include "platform/data/values.h"
#include "platform/rtl/date_time.h"
#include "tests/data/billing/banco.h"
#include "utilities/zubo_utils.h"

namespace {

// A value for a key field by its type; `outro` gives a second one, `terceiro` a third.
QVariant ValorDeChave(const dal::TField* f, bool outro, bool terceiro = false) {
    // terceiro wins over outro. For example, a date key with only outro set gives 11 March 2024,
    // and an integer key with neither gives 7.
    switch (f->DataType) {
    case dal::ftString:
    case dal::ftWideString:
        return QString(terceiro ? "Z" : outro ? "L" : "K");
    case dal::ftDate:
    case dal::ftDateTime:
    case dal::ftTimeStamp:
        return QDateTime(QDate(2024, 3, terceiro ? 12 : outro ? 11 : 10), QTime(0, 0));
    default:
        return terceiro ? 9 : outro ? 8 : 7;
    }
}

// Each SetUp deletes every row of these tables, one statement each, so rows written by one test do
// not reach the next.
const QStringList kTabelas{
    "GER_LOG_CADASTROS", "GER_LOG_CADASTROS_ITENS", "FAT_CONDICAO_PAGAMENTO", "FAT_CONDICAO_DIAS", "FAT_CODIGO_CONTABIL",
    "CTB_CONTA", "FAT_CODFISCAL_OPERACAO", "FAT_CFOP_UF", "FAT_ENQUADRAMENTO_IPI", "FAT_REF_CODIGO_FISCAL",
    "FAT_REF_CODIGO_TRIBUTACAO", "FAT_REF_CFPS", "FAT_REFERENCIA_CRUZADA", "FAT_REFCRUZADA_PAGTO",
    "FAT_REFERENCIA_INTERNA", "FAT_TIPO_TRANSACAO", "FAT_TIPO_SAIDA", "FAT_VIA_TRANSPORTE", "FAT_OPERACAO_CONDICAO",
    "FAT_CATEGORIA_CLIENTE", "FAT_GRUPO_CLIENTE", "FAT_ORIGEM_CADASTRO", "FAT_PROFISSAO", "FAT_FONTE", "FAT_CEP",
    "FAT_COD_MUNICIPIO", "VEI_SITUACAO", "PEC_ITEM_ESTOQUE", "FAT_VENDEDOR", "FAT_OBJETIVO_VENDEDOR", "FAT_REGIAO",
    "FAT_REGIAO_VENDEDOR", "FAT_TIME_VENDA", "FAT_TIPO_CONVENIO", "FAT_CONVENIO", "FAT_CONVENIO_CONVENIADOS",
    "FAT_FRENTE_CAIXA", "GER_DADOS_PAF_ECF", "GER_NFE_AUTXML", "FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_ITEM",
    "FAT_MOVIMENTO_SERVICO", "FAT_MOVIMENTO_VEICULO", "FAT_MOVIMENTO_DESC_LIVRE", "FAT_NUMERACAO_LIVROS", "FAT_CLIENTE",
    "FAT_PESSOA_FISICA", "FAT_PESSOA_JURIDICA", "GER_ESTADO", "GER_CODIGO_TRIBUTACAO", "OFI_PECA_OS", "OFI_SERVICO_OS",
    "OFI_SERVICO", "OFI_MAODEOBRA", "OFI_TIPO_SERVICO"};

} // namespace

void FaturamentoTest::SetUp() {
    qputenv("ZQFUNCOESGERAIS01_SAIDA", pasta.path().toUtf8());
    const QString chave = pasta.filePath("pelmar.key");
    // The key file is written at the path this variable names.
    qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
    GeraArquivoChaveCript(chave);
    SetModuleLibraryFolder(QString());
    // On failure the assertion ends SetUp here, and the remaining steps do not run.
    ASSERT_TRUE(AbreSessao(BancoDoPrograma().path(), pasta.path()));
    aplicacao->SetUFRevenda("PR");
    aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 15));
    for (const QString& t : kTabelas)
        Executa({"delete from " + t});
    // Fat passes this pointer to the billing module, so Fat must be called after SetUp.
    funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
    // The returned lines are discarded.
    Diario(true);
}

void FaturamentoTest::TearDown() {
    // The billing module goes first because it holds a raw pointer to the functions module.
    fat.reset();
    funcoes.reset();
    FechaSessao();
    qunsetenv("ZQFUNCOESGERAIS01_SAIDA");
    qunsetenv("PELMAR_KEY_FILE");
    SetModuleLibraryFolder(QString());
}

TdmFaturamento& FaturamentoTest::Fat() {
    if (!fat) fat = std::make_unique<TdmFaturamento>(nullptr, conexao.get(), geral.get(), funcoes.get());
    return *fat;
}

QStringList FaturamentoTest::Logs() const {
    // One line per log header, in header order. The third column is the key content of the
    // header's first item by item id, or null when the header has no items.
    const dal::TQueryResult r = Conexao()->Query(
        "select c.TIPO_ALTERACAO, c.TABELA, (select first 1 i.CONTEUDO_CHAVE from GER_LOG_CADASTROS_ITENS i "
        "where i.LOG_CADASTROS = c.LOG_CADASTROS order by i.ID_LOG_CADASTROS_ITENS) from GER_LOG_CADASTROS c "
        "order by c.LOG_CADASTROS",
        dal::TParams());
    QStringList linhas;
    for (const auto& row : r.Rows.Rows)
        linhas << QStringList{dal::ValueToText(row.Values.value(0)), dal::ValueToText(row.Values.value(1)),
                              dal::ValueToText(row.Values.value(2))}
                      .join(' ');
    return linhas;
}

QStringList FaturamentoTest::ItensLog() const {
    const dal::TQueryResult r = Conexao()->Query(
        "select c.TIPO_ALTERACAO, c.TABELA, i.CAMPO, i.VALOR_ANTERIOR, i.VALOR_ATUAL from GER_LOG_CADASTROS_ITENS i "
        "left join GER_LOG_CADASTROS c on c.LOG_CADASTROS = i.LOG_CADASTROS order by i.ID_LOG_CADASTROS_ITENS",
        dal::TParams());
    QStringList linhas;
    for (const auto& row : r.Rows.Rows) {
        auto v = [&](int i) { return dal::ValueToText(row.Values.value(i)); };
        linhas << QString("%1 %2 %3: %4 -> %5").arg(v(0), v(1), v(2), v(3), v(4));
    }
    return linhas;
}

QStringList FaturamentoTest::Diario(bool limpa) {
    QStringList linhas;
    // The function is looked up by name and signature on each call and fills the list.
    ModuleLibrary("ZqFaturamento01", "Faturamento01")
        ->Bind<void(QStringList&, bool)>("DLL_DiarioFaturamento01")(linhas, limpa);
    return linhas;
}

void FaturamentoTest::Abre(dal::TClientDataSet* cds, const QVariantMap& parametros) {
    cds->Close();
    // Each parameter takes the map value under its upper-cased name. A name the map lacks gets an
    // empty QVariant, so map keys must be upper-case, as in {"EMPRESA", 1}.
    for (int i = 0; i < cds->Params().Count(); ++i) {
        dal::TParam* p = cds->Params()[i];
        p->SetValue(parametros.value(p->Name.toUpper()));
    }
    cds->Open();
}

QStringList FaturamentoTest::Mensagens() {
    // Clearing afterwards makes each call return only the texts shown since the previous call.
    QStringList textos = dialogs->texts();
    dialogs->clear();
    return textos;
}

// The connection is created unopened, with recording on and its kind taken from the database name.
std::unique_ptr<dal::TSQLConnection> Gravadora(TAplicacao& aplicacao, const QString& banco) {
    aplicacao.SetBancoDados(banco);
    auto c = std::make_unique<dal::TSQLConnection>();
    c->SetDatabaseKind(dal::DatabaseKindFromName(banco));
    c->SetRecording(true);
    return c;
}

void FaturamentoTest::AplicaPelaChave(dal::TDataSetProvider* dsp, const QString& tabela, const QVariantMap& parametros) {
    using namespace dal;
    TClientDataSet cds(nullptr, "cdsLaco");
    cds.SetProvider(dsp);
    // Any reconcile error becomes a test failure.
    cds.OnReconcileError = [](TClientDataSet*, const EReconcileError& e, TUpdateKind, TReconcileAction&) {
        ADD_FAILURE() << e.Message.toStdString();
    };
    cds.FetchParams();
    Abre(&cds, parametros);
    // Only fields flagged pfInKey count as the key.
    QList<TField*> chave;
    for (int i = 0; i < cds.FieldCount(); ++i)
        if (cds.Fields()[i]->ProviderFlags & pfInKey) chave << cds.Fields()[i];
    ASSERT_FALSE(chave.isEmpty());
    // Counts rows matching the first key values. With outro set, the last key field uses its
    // second value instead.
    auto linhas = [&](bool outro) {
        QStringList cond;
        TParams params;
        for (int i = 0; i < chave.size(); ++i) {
            cond << chave[i]->FieldName + " = :P" + QString::number(i);
            params.CreateParam(ftUnknown, "P" + QString::number(i))
                ->SetValue(ValorDeChave(chave[i], outro && i == chave.size() - 1));
        }
        const TQueryResult r = Conexao()->Query("select count(*) from " + tabela + " where " + cond.join(" and "), params);
        return ValueToInt64(r.Rows.Rows.first().Values.value(0));
    };
    // A row with the third values is written first and must survive to the end. With an integer
    // key and a string key, (9,"Z") and (7,"K") are inserted, (7,"K") is edited to (7,"L") and
    // then deleted, and the final count of 1 shows the update and delete reached only the keyed
    // row.
    cds.Append();
    for (TField* k : chave) k->SetValue(ValorDeChave(k, false, true));
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    cds.Append();
    for (TField* k : chave) k->SetValue(ValorDeChave(k, false));
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(linhas(false), 1);
    cds.Edit();
    chave.last()->SetValue(ValorDeChave(chave.last(), true));
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(linhas(false), 0);
    EXPECT_EQ(linhas(true), 1);
    cds.Delete();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(linhas(true), 0);
    EXPECT_EQ(Conta("select count(*) from " + tabela), 1);
    Executa({"delete from " + tabela});
}
