/*
 * Provides the shared setup for the billing-parameters tests. Each test starts from emptied tables
 * and gets one TdmFaturamento2 on the fixture's connection, built on first use and dropped at
 * teardown. Monitora clears and starts the SQL trace, and Comandos filters it by a text fragment.
 * ExecutaJuntos runs a batch of commands in one transaction.
 */
#include "tests/data/billing/faturamento2_fixture.h"

namespace {

// Every test starts with these tables emptied by a plain delete, in this order, after the base
// fixture's setup.
const QStringList kTabelas{"FAT_DADO_ADICIONAL",
                           "FAT_DADOS_ADIC_EMBALAGEM",
                           "OFI_FORMA_PAGAMENTO",
                           "OFI_FORMA_PAGAMENTO_OS",
                           "FAT_REG_VEN_TIPO_FROTA",
                           "OFI_TIPO_FROTA",
                           "FAT_POLITICA_CONDICAO",
                           "GER_FORMULARIO_CAPA",
                           "FAT_CST_PIS_COFINS",
                           "FAT_REF_NCM_COD_TRIB",
                           "FAT_IMPOSTO_NCM_NBS",
                           "GER_INSCR_ESTADUAL_ST",
                           "FAT_MODELO_NF_USOFISCAL",
                           "FAT_SINTEGRA_GNRE",
                           "FAT_INUTILIZA_NUMEROS_NFE",
                           "VEI_VEICULO",
                           "FAT_PARAMETRO",
                           "FAT_CAMPOS_OBRIGATORIOS",
                           "FAT_IMPRESSORA_FISCAL",
                           "FAT_IMP_FISCAL_ALIQUOTA",
                           "FAT_IMP_FISCAL_REFERENCIA",
                           "FAT_IMP_FISCAL_REDUCAOZ",
                           "FAT_IMP_FISCAL_BASE",
                           "FAT_IMP_FISCAL_REDZ_ST",
                           "FAT_FORMULA_COMISSAO",
                           "FAT_LINHA_FORMULA_COMIS",
                           "FAT_COMISSAO",
                           "FAT_COMISSAO_VARIAVEL",
                           "FAT_COMISSAO_VENDAS",
                           "FAT_COMISSAO_MECANICO",
                           "FAT_COMISSAO_CHEFIA",
                           "FAT_PROCESSO_DESPESA",
                           "FAT_RATEIO_DESPESA",
                           "FAT_MOVIMENTO_NFE",
                           "FIN_TITULO",
                           "FAT_NOTAS_VENDEDOR",
                           "OFI_ORDEM_SERVICO",
                           "VEI_VEICULO_CUSTEIO",
                           "VEI_FORMULA_LINHA",
                           "CHR_XML",
                           "FIA_XML",
                           "ITC_NF",
                           "MIT_PARAMETRO"};

} // namespace

void Faturamento2Test::SetUp() {
    FaturamentoTest::SetUp();
    for (const QString& t : kTabelas)
        Executa({"delete from " + t});
}

void Faturamento2Test::TearDown() {
    monitor.SetActive(false);
    // The module was built over conexao and funcoes, so it is dropped before the base teardown
    // runs.
    fat2.reset();
    FaturamentoTest::TearDown();
}

TdmFaturamento2& Faturamento2Test::Fat2() {
    // Built only on the first call and kept until TearDown. Tests call Fat2() before Monitora() so
    // the module's construction stays out of the trace.
    if (!fat2) fat2 = std::make_unique<TdmFaturamento2>(nullptr, conexao.get(), funcoes.get());
    return *fat2;
}

void Faturamento2Test::Insere(dal::TClientDataSet* cds, const QVariantMap& valores) {
    cds->Append();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        cds->FieldByName(it.key())->SetValue(it.value());
    cds->Post();
}

QStringList Faturamento2Test::Comandos(const QString& trecho) const {
    QStringList r;
    // The match ignores case, so "fat_movimento_item" also finds FAT_MOVIMENTO_ITEM. Matches keep
    // their trace order.
    for (const QString& t : monitor.TraceList)
        if (t.contains(trecho, Qt::CaseInsensitive)) r << t;
    return r;
}

void Faturamento2Test::Monitora() {
    monitor.SetSQLConnection(Conexao());
    monitor.SetActive(true);
    // Clearing after activation means counts start from this call.
    monitor.TraceList.clear();
}

void Faturamento2Test::ExecutaJuntos(const QStringList& comandos) {
    Conexao()->StartTransaction();
    for (const QString& c : comandos)
        if (!conexao->ExecutaDML(c)) {
            Conexao()->Rollback();
            FAIL() << c.toStdString() << ": " << conexao->GetMensagemErro().toStdString();
        }
    Conexao()->Commit();
}
