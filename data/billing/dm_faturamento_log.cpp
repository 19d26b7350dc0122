// The change log of the billing module's maintained data sets: one table of members (data set, table, key
// fields in the order they are joined, how a delete is logged, which events are wired) and one routine that
// installs it. A post is logged before it happens ("I" or "A" by the state, the key from the current values).
// A delete is read before it happens (a copy of the data set on the deleted record) and logged ("E", the key
// from the copy's old values) once it has been applied: a delete the server refuses is undone and not logged.
// The copying members keep their copy in cdsLcDelete; the others keep it to themselves.
#include "data/billing/dm_faturamento.h"
#include "data/billing/manutencao_cadastros.h"

#include "data/functions/dm_funcoes_gerais.h"
#include "platform/data/standard_handlers.h"

using namespace dal;

// How a delete is read: into cdsLcDelete (copy) or for the member alone (before).
enum class TLeituraExclusao { Copia, Antes };
// Which events of the data set use the member's handlers; the others keep the standard ones.
enum TEventosLigados : unsigned { kNenhum = 0, kPost = 1, kExclusao = 2, kTodos = kPost | kExclusao };

struct TdmFaturamento::TMembroLog {
    QString DataSet;
    QString Tabela;
    QStringList Chave;
    TLeituraExclusao Exclusao;
    unsigned Ligados = kTodos;
    QStringList AntesDeExcluirTambem{};  // other data sets whose before-delete is this member's
};

namespace {

using M = TdmFaturamento::TMembroLog;
constexpr TLeituraExclusao C = TLeituraExclusao::Copia;
constexpr TLeituraExclusao B = TLeituraExclusao::Antes;

const QList<M>& Membros() {
    const QStringList er{"EMPRESA", "REVENDA"};
    const QStringList nota{"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"};
    const QStringList linha = nota + QStringList{"ORDEM"};
    static const QList<M> table{
        {"cdsCodigoContabil", "FAT_CODIGO_CONTABIL", er + QStringList{"CODIGO_CONTABIL"}, C},
        {"cdsCodFiscalOperacao", "FAT_CODFISCAL_OPERACAO", er + QStringList{"CODFISCAL_OPERACAO"}, C},
        {"cdsCFOPorUF", "FAT_CFOP_UF", er + QStringList{"CODFISCAL_OPERACAO", "UF"}, C, kNenhum},
        {"cdsCodEnquadramentoIPI", "FAT_ENQUADRAMENTO_IPI", er + QStringList{"TIPO_TRANSACAO", "CODIGO_TRIBUTACAO"}, C},
        {"cdsRefCodigoFiscal", "FAT_REF_CODIGO_FISCAL",
         er + QStringList{"TIPO_TRANSACAO", "UF", "CATEGORIA", "CODIGO_TRIBUTACAO_ORI"}, C},
        {"cdsRefTributacao", "FAT_REF_CODIGO_TRIBUTACAO", er + QStringList{"TIPO_TRANSACAO", "CODIGO_TRIBUTACAO"}, C},
        {"cdsRefCFPS", "FAT_REF_CFPS",
         er + QStringList{"TIPO_TRANSACAO", "UF", "DENTRO_FORA_MUNICIPIO", "COM_SEM_SERVICOS", "SERVICO"}, C},
        {"cdsReferenciaCruzada", "FAT_REFERENCIA_CRUZADA", {"REVENDA", "EMPRESA", "TIPO_TRANSACAO"}, C},
        {"cdsRefCruzadaPagto", "FAT_REFCRUZADA_PAGTO", er + QStringList{"TIPO_TRANSACAO", "CONDICAO"}, B},
        {"cdsReferenciaInterna", "FAT_REFERENCIA_INTERNA", er + QStringList{"CATEGORIA_OS"}, B},
        {"cdsTipoTransacao", "FAT_TIPO_TRANSACAO", {"TIPO_TRANSACAO"}, B},
        {"cdsTipoTransacaoA", "FAT_TIPO_TRANSACAO", {"TIPO_TRANSACAO"}, C},
        {"cdsTipoSaida", "FAT_TIPO_SAIDA", {"TIPO_SAIDA"}, C},
        {"cdsViaTransporte", "FAT_VIA_TRANSPORTE", {"VIA_TRANSPORTE"}, C},
        {"cdsCondicaoPagto", "FAT_CONDICAO_PAGAMENTO", {"EMPRESA", "CONDICAO"}, C, kTodos, {"cdsBuscaCondicao"}},
        {"cdsRefCondicaoPagto", "FAT_CONDICAO_PAGAMENTO", {"EMPRESA", "CONDICAO"}, C},
        {"cdsOperCondicoes", "FAT_OPERACAO_CONDICAO", er + QStringList{"OPERACAO", "CONDICAO", "CONTADOR"}, C, kNenhum},
        {"cdsCategoriaCliente", "FAT_CATEGORIA_CLIENTE", {"CATEGORIA"}, C},
        {"cdsGrupoCliente", "FAT_GRUPO_CLIENTE", {"GRUPO_CLIENTE"}, C},
        {"cdsOrigemCadastro", "FAT_ORIGEM_CADASTRO", {"ORIGEM_CADASTRO"}, C},
        {"cdsProfissao", "FAT_PROFISSAO", {"PROFISSAO"}, B},
        {"cdsFonteFornecedora", "FAT_FONTE", {"FONTE"}, C},
        {"cdsCEP", "FAT_CEP", {"CEP"}, C, kPost},
        {"cdsCEPCad", "FAT_CEP", {"CEP"}, C},
        {"cdsCodMunic", "FAT_COD_MUNICIPIO", {"COD_MUNICIPIO"}, B},
        {"cdsSituacao", "VEI_SITUACAO", {"EMPRESA", "SITUACAO"}, C},
        {"cdsItemEstoque", "PEC_ITEM_ESTOQUE", {"EMPRESA", "ITEM_ESTOQUE"}, C, kNenhum},
        {"cdsCadVendedor", "FAT_VENDEDOR", er + QStringList{"VENDEDOR"}, C},
        {"cdsObjetivoVendedor", "FAT_OBJETIVO_VENDEDOR", er + QStringList{"VENDEDOR", "ANO_MES"}, C},
        {"cdsRegiao", "FAT_REGIAO", {"REGIAO"}, C},
        {"cdsRegiaoVendedor", "FAT_REGIAO_VENDEDOR", er + QStringList{"VENDEDOR", "REGIAO"}, C},
        {"cdsTimeVenda", "FAT_TIME_VENDA", er + QStringList{"TIME_VENDA"}, C},
        {"cdsTipoConvenio", "FAT_TIPO_CONVENIO", er + QStringList{"TIPO_CONVENIO"}, C},
        {"cdsConvenio", "FAT_CONVENIO", er + QStringList{"CONVENIO"}, C},
        {"cdsConveniados", "FAT_CONVENIO_CONVENIADOS", er + QStringList{"CONVENIO", "CLIENTE"}, C},
        {"cdsContatosFC", "FAT_FRENTE_CAIXA", er + QStringList{"CONTATO", "ORIGEM", "TIPO_OS"}, C, kNenhum},
        {"cdsContatosFCX", "FAT_FRENTE_CAIXA", er + QStringList{"CONTATO", "ORIGEM", "TIPO_OS"}, C, kNenhum},
        {"cdsPAFECF", "GER_DADOS_PAF_ECF", {"UF", "LAUDO_MD5"}, C, kNenhum},
        {"cdsAutorizaDownloadNfe", "GER_NFE_AUTXML", er + QStringList{"CLIENTE"}, C},
        // Invoice movement: posts are logged; the delete handlers exist but no delete uses them.
        {"cdsMovtoCapa", "FAT_MOVIMENTO_CAPA", nota, C, kPost},
        {"cdsMovtoCapaaux", "FAT_MOVIMENTO_CAPA", nota, C, kPost},
        {"cdsMovtoNotaItem", "FAT_MOVIMENTO_ITEM", linha, C, kPost},
        {"cdsMovtoNotaServico", "FAT_MOVIMENTO_SERVICO", linha, C, kPost},
        {"cdsMovtoNotaVeiculo", "FAT_MOVIMENTO_VEICULO", linha, C, kPost},
        {"cdsMovtoNotaDLivre", "FAT_MOVIMENTO_DESC_LIVRE", linha, C, kPost},
    };
    return table;
}

const M* Membro(const QString& dataSet) {
    for (const M& m : Membros())
        if (m.DataSet == dataSet) return &m;
    return nullptr;
}

} // namespace

void TdmFaturamento::LogPost(TDataSet* DataSet, const TMembroLog& m) {
    const QString tipo = cadastro::TipoPost(DataSet);
    if (tipo.isEmpty()) return;
    Funcoes().GravaLogAlteracao(DataSet, m.Tabela, cadastro::TextoChave(DataSet, m.Chave, false), tipo);
}

// A copy of the member's own data set (whichever data set is deleting), on the record being deleted.
void TdmFaturamento::LeAntesDeExcluir(TDataSet* DataSet, const TMembroLog& m) {
    auto* origem = FindComponentAs<TClientDataSet>(m.DataSet);
    if (!origem->Active()) return;
    auto copia = cadastro::CopiaAntesDeExcluir(origem);
    TExclusaoLida lida{copia, {}};
    if (m.Exclusao == TLeituraExclusao::Copia) {
        copiaExclusao_ = copia;
        cdsLcDelete = copia.get();
    } else {
        lida.Chave = cadastro::TextoChave(DataSet, m.Chave, true);
    }
    // Only the member's own after-delete logs it (another data set sharing the handler applies its delete alone).
    if (DataSet == origem) exclusoes_.insert(DataSet, lida);
}

void TdmFaturamento::AplicaELogaExclusao(TDataSet* DataSet, const TMembroLog& m) {
    const TExclusaoLida lida = exclusoes_.take(DataSet);
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    if (!cadastro::AplicaOuDesfaz(cds)) return;
    if (!lida.Copia) return;
    const QString chave =
        m.Exclusao == TLeituraExclusao::Copia ? cadastro::TextoChave(lida.Copia.get(), m.Chave, true) : lida.Chave;
    Funcoes().GravaLogAlteracao(lida.Copia.get(), m.Tabela, chave, QStringLiteral("E"));
}

TdmFaturamento::THandlersLog TdmFaturamento::HandlersLog(const QString& dataSet) {
    const M* m = Membro(dataSet);
    if (!m) return {};
    return {[this, m](TDataSet* d) { LogPost(d, *m); }, [this, m](TDataSet* d) { LeAntesDeExcluir(d, *m); },
            [this, m](TDataSet* d) { AplicaELogaExclusao(d, *m); }};
}

void TdmFaturamento::InstalaLog() {
    for (const M& m : Membros()) {
        auto* cds = FindComponentAs<TClientDataSet>(m.DataSet);
        const THandlersLog h = HandlersLog(m.DataSet);
        if (m.Ligados & kPost) cds->BeforePost = h.BeforePost;
        if (m.Ligados & kExclusao) {
            cds->BeforeDelete = h.BeforeDelete;
            cds->AfterDelete = h.AfterDelete;
        }
        for (const QString& outro : m.AntesDeExcluirTambem)
            FindComponentAs<TClientDataSet>(outro)->BeforeDelete = h.BeforeDelete;
    }
}
