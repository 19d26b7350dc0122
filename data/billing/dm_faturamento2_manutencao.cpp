// The maintenance rules of the billing reference tables on the billing-parameters client module. The change log
// is one table of members (data set, logged table name, key fields in the order they are joined, the defaults set
// before a post, whether deletes are logged) and one routine that installs it: a post is logged before it
// happens ("I" or "A" by the state, the key from the current values); a logged delete copies the data set into
// cdsLcDelete before it happens and, once the delete is applied, logs "E" with the copy's old key (a delete the
// server refuses is undone and not logged). The rows of a Z reduction take its key; deleting a Z reduction deletes
// its tax-substitution lines, applies its own delete and logs it all or nothing. An expense process is checked
// before it is posted.
#include <QVariant>
#include <utility>

#include "data/billing/dm_faturamento2.h"
#include "data/billing/manutencao_cadastros.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// A value set before a post: on a null field, or (SeVazio) on a field whose text is empty.
struct TPadraoPost {
    QString Campo;
    QVariant Valor;
    bool SeVazio = false;
};

} // namespace

struct TdmFaturamento2::TMembroLog {
    QString DataSet;
    QString Tabela;
    QStringList Chave;
    QList<TPadraoPost> Padroes;
    bool ExclusaoLogada;
    void (TdmFaturamento2::*AntesDoLog)(TDataSet*) = nullptr;   // a step before the post is logged
    void (TdmFaturamento2::*AntesDaCopia)(TDataSet*) = nullptr; // a step before the delete's copy
};

namespace {

using M = TdmFaturamento2::TMembroLog;

const QList<M>& Membros() {
    const QStringList er{"EMPRESA", "REVENDA"};
    const QStringList contato = er + QStringList{"CONTATO", "ORIGEM"};
    const QStringList impressora = er + QStringList{"IMPRESSORA"};
    const QStringList reducao = impressora + QStringList{"DTA_REDUCAO"};
    const QStringList vendas = er + QStringList{"DEPARTAMENTO",       "SECAO",          "MODALIDADE",     "TIPO_ITEM",
                                                "CATEGORIA_ITEM",     "VEI_NOVO_USADO", "TIPO_TRANSACAO", "CATEGORIA",
                                                "CODFISCAL_OPERACAO", "GRUPO_DESCONTO", "VENDEDOR"};
    const QStringList chefia =
        er + QStringList{"TIPO_FUNCIONARIO", "DEPARTAMENTO", "SECAO", "TIPO_ITEM", "CATEGORIA_ITEM", "VEI_NOVO_USADO"};
    const QList<TPadraoPost> padroesChefia{
        {"SECAO", 0}, {"CATEGORIA_ITEM", 0}, {"VEI_NOVO_USADO", QStringLiteral("T"), true}};
    const QList<TPadraoPost> padroesVendas =
        padroesChefia +
        QList<TPadraoPost>{{"PADRAO", QStringLiteral("N")}, {"GRUPO_DESCONTO", QStringLiteral("**"), true}};
    const QList<TPadraoPost> padroesMecanico{{"PADRAO", QStringLiteral("N")}};
    static const QList<M> table{
        {"cdsDadoAdicional", "FAT_DADO_ADICIONAL", contato, {}, true},
        {"cdsObservacaoNota", "FAT_DADO_ADICIONAL", contato, {}, false},
        {"cdsObservacaoNota2", "FAT_DADO_ADICIONAL", contato, {}, false},
        // The name logged is not the table's: the log has always called it so.
        {"cdsDadoAdicionalEmbalagem", "FAT_DADOS_ADIC_EMBALAGENS", contato + QStringList{"ID_EMBALAGEM"}, {}, true},
        {"cdsFormulaComissao", "FAT_FORMULA_COMISSAO", er + QStringList{"FORMULA"}, {}, true},
        {"cdsLinhaFormula", "FAT_LINHA_FORMULA_COMIS", er + QStringList{"FORMULA", "SEQUENCIA"}, {}, true},
        {"cdsComissaoVariavel", "FAT_COMISSAO", er + QStringList{"COD_COMISSAO"}, {}, true},
        {"cdsComissaoSequencia", "FAT_COMISSAO_VARIAVEL", er + QStringList{"COD_COMISSAO", "SEQUENCIA"}, {}, true},
        {"cdsRefCruzVendas", "FAT_COMISSAO_VENDAS", vendas, padroesVendas, false},
        {"cdsMntRefCruzVendas", "FAT_COMISSAO_VENDAS", vendas, padroesVendas, true},
        {"cdsRefCruzChefia", "FAT_COMISSAO_CHEFIA", chefia, padroesChefia, false},
        {"cdsMntRefCruzChefia", "FAT_COMISSAO_CHEFIA", chefia, padroesChefia, true},
        {"cdsMntRefCruzMecanico", "FAT_COMISSAO_MECANICO",
         er + QStringList{"TIPO_OS", "CATEGORIA_OS", "CATEGORIA_SERVICO", "MECANICO"}, padroesMecanico, true},
        {"cdsRefCSTPisCofins",
         "FAT_CST_PIS_COFINS",
         er + QStringList{"TIPO_TRANSACAO", "CODFISCAL_OPERACAO", "PESSOA_FISICA_JURIDICA", "COM_SEM_BASE_PIS_COFINS",
                          "COM_SEM_VALOR_PIS_COFINS", "POSICAO_FISCAL1", "POSICAO_FISCAL2"},
         {},
         true},
        // Logged by state where the update key has the operation code.
        {"cdsRefNCMCodTribCFOP",
         "FAT_REF_NCM_COD_TRIB",
         er + QStringList{"NCM_INICIAL", "NCM_FINAL", "TIPO_TRANSACAO", "CATEGORIA", "UF", "COD_TRIBUTACAO_ORI"},
         {},
         true},
        {"cdsImpostoNcmNbs", "FAT_IMPOSTO_NCM_NBS", {"UF", "TABELA_NCM_NBS", "CODIGO_NCM_NBS"}, {}, true},
        {"cdsInscrEstadST", "GER_INSCR_ESTADUAL_ST", er + QStringList{"UF"}, {}, true},
        {"cdsModeloNFUsoFiscal", "FAT_MODELO_NF_USOFISCAL", {"COD_MODELO_NF_USOFISCAL"}, {}, true},
        {"cdsCodFiscalOperacao2", "FAT_CODFISCAL_OPERACAO", er + QStringList{"CODFISCAL_OPERACAO"}, {}, true},
        {"cdsCodigoContabil", "FAT_CODIGO_CONTABIL", er + QStringList{"CODIGO_CONTABIL"}, {}, true},
        {"cdsImpressoraFiscal", "FAT_IMPRESSORA_FISCAL", impressora, {}, true},
        {"cdsImpFiscalAliq",
         "FAT_IMP_FISCAL_ALIQUOTA",
         impressora + QStringList{"POSICAO_IMPRESSORA", "CODIGO_TRIBUTACAO"},
         {},
         true},
        {"cdsRefCruzadaAliq", "FAT_IMP_FISCAL_REFERENCIA", impressora + QStringList{"POSICAO_IMPRESSORA"}, {}, true},
        {"cdsReducaoZ", "FAT_IMP_FISCAL_REDUCAOZ", reducao, {}, true, nullptr, &TdmFaturamento2::LeLinhasSTDaReducaoZ},
        {"cdsReducaoBase", "FAT_IMP_FISCAL_BASE", reducao + QStringList{"POSICAO_IMPRESSORA"}, {}, true},
        // Logged without the printer position the update key has.
        {"cdsReducaoST",
         "FAT_IMP_FISCAL_REDZ_ST",
         reducao + QStringList{"CODFISCAL_OPERACAO_ST"},
         {},
         true,
         &TdmFaturamento2::CompletaLinhaST},
    };
    return table;
}

const M* Membro(const QString& dataSet) {
    for (const M& m : Membros())
        if (m.DataSet == dataSet) return &m;
    return nullptr;
}

void AplicaPadroes(TDataSet* DataSet, const QList<TPadraoPost>& padroes) {
    for (const TPadraoPost& p : padroes) {
        TField* f = DataSet->FieldByName(p.Campo);
        if (p.SeVazio ? f->AsString().isEmpty() : f->IsNull()) f->SetValue(p.Valor);
    }
}

// A field's value written into a statement: a number as it is, a text through the quoting helper.
QString Literal(const TField* f) {
    switch (f->DataType) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return rtl::QuotedStr(f->AsString());
    default:
        return rtl::IntToStr(f->AsInteger());
    }
}

// Raised inside the Z reduction's transaction when its own delete was refused: the work is undone.
struct TExclusaoRecusada {};

} // namespace

// --- the change log ----------------------------------------------------------------------------------------

void TdmFaturamento2::LogPost(TDataSet* DataSet, const TMembroLog& m) {
    AplicaPadroes(DataSet, m.Padroes);
    if (m.AntesDoLog) (this->*m.AntesDoLog)(DataSet);
    const QString tipo = cadastro::TipoPost(DataSet);
    if (tipo.isEmpty()) return;
    Funcoes().GravaLogAlteracao(DataSet, m.Tabela, cadastro::TextoChave(DataSet, m.Chave, false), tipo);
}

void TdmFaturamento2::CopiaAntesDeExcluir(TDataSet* DataSet, const TMembroLog& m) {
    if (m.AntesDaCopia) (this->*m.AntesDaCopia)(DataSet);
    // The new copy replaces the last one, which is freed here.
    copiaExclusao_ = cadastro::CopiaAntesDeExcluir(static_cast<TClientDataSet*>(DataSet));
    cdsLcDelete = copiaExclusao_.get();
}

void TdmFaturamento2::AplicaELogaExclusao(TDataSet* DataSet, const TMembroLog& m) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    const QString excluiLinhasST = std::exchange(excluiLinhasST_, QString());
    if (m.AntesDaCopia) {
        AplicaExclusaoDaReducaoZ(cds, m, excluiLinhasST);
        return;
    }
    if (!cadastro::AplicaOuDesfaz(cds)) return;
    Funcoes().GravaLogAlteracao(cdsLcDelete, m.Tabela, cadastro::TextoChave(cdsLcDelete, m.Chave, true),
                                QStringLiteral("E"));
}

// The tax-substitution lines, the Z reduction's own delete and its log go together or not at all. A refused
// delete is undone without a message of its own (the reconcile dialog told it); any other failure puts the row
// back and reaches the caller.
void TdmFaturamento2::AplicaExclusaoDaReducaoZ(TClientDataSet* cds, const TMembroLog& m,
                                               const QString& excluiLinhasST) {
    cnx::TdmConexao& conexao = ConexaoOuErro();
    const std::shared_ptr<TClientDataSet> copia = copiaExclusao_;
    try {
        RunInTransaction(conexao.SQLConnection, [&] {
            if (!excluiLinhasST.isEmpty() && !conexao.ExecutaDML(excluiLinhasST))
                throw rtl::EDatabaseError(conexao.GetMensagemErro());
            if (cds->ApplyUpdates(-1) > 0) throw TExclusaoRecusada{};
            if (!Funcoes().GravaLogAlteracao(copia.get(), m.Tabela, cadastro::TextoChave(copia.get(), m.Chave, true),
                                             QStringLiteral("E")))
                rtl::Abort(); // the log's own warning was shown
        });
    } catch (const TExclusaoRecusada&) {
        cds->CancelUpdates();
    } catch (...) {
        if (cds->ChangeCount() > 0) {
            cds->CancelUpdates();
        } else if (copia) {
            // Applied, then undone in the database: the row comes back from the copy.
            cds->SetData(copia->Data());
            cds->SetRecNo(copia->RecNo());
        }
        throw;
    }
}

TdmFaturamento2::THandlersLog TdmFaturamento2::HandlersLog(const QString& dataSet) {
    const M* m = Membro(dataSet);
    if (!m) return {};
    THandlersLog h{[this, m](TDataSet* d) { LogPost(d, *m); }, {}, {}};
    if (m->ExclusaoLogada) {
        h.BeforeDelete = [this, m](TDataSet* d) { CopiaAntesDeExcluir(d, *m); };
        h.AfterDelete = [this, m](TDataSet* d) { AplicaELogaExclusao(d, *m); };
    }
    return h;
}

void TdmFaturamento2::InstalaLog() {
    for (const M& m : Membros()) {
        auto* cds = FindComponentAs<TClientDataSet>(m.DataSet);
        const THandlersLog h = HandlersLog(m.DataSet);
        cds->BeforePost = h.BeforePost;
        if (!m.ExclusaoLogada) continue;
        cds->BeforeDelete = h.BeforeDelete;
        cds->AfterDelete = h.AfterDelete;
    }
}

// --- Z reductions -----------------------------------------------------------------------------------------

void TdmFaturamento2::CopiaChaveDaReducaoZ(TDataSet* DataSet) {
    for (const char* campo : {"EMPRESA", "REVENDA", "IMPRESSORA", "DTA_REDUCAO"})
        DataSet->FieldByName(QLatin1String(campo))->SetValue(cdsReducaoZ->FieldByName(QLatin1String(campo))->Value());
}

void TdmFaturamento2::CompletaLinhaST(TDataSet* DataSet) {
    CopiaChaveDaReducaoZ(DataSet);
    DataSet->FieldByName(QStringLiteral("CODFISCAL_OPERACAO_ST"))
        ->SetValue(cdsCodFiscalOperacao2->FieldByName(QStringLiteral("CODFISCAL_OPERACAO"))->Value());
}

// Looks for the Z reduction's tax-substitution lines; when there are some, their delete (of the Z reduction's
// own company, dealer, printer and date) is kept for the after-delete, which runs it before the Z reduction's.
void TdmFaturamento2::LeLinhasSTDaReducaoZ(TDataSet* DataSet) {
    excluiLinhasST_.clear();
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    const QString empresa = Literal(DataSet->FieldByName(QStringLiteral("EMPRESA")));
    const QString revenda = Literal(DataSet->FieldByName(QStringLiteral("REVENDA")));
    const QString impressora = Literal(DataSet->FieldByName(QStringLiteral("IMPRESSORA")));
    const QString data = DataPSql(banco, DataSet->FieldByName(QStringLiteral("DTA_REDUCAO"))->AsDateTime());
    cdsConsulta->Close();
    cdsConsulta->CommandText =
        QStringLiteral("select CODFISCAL_OPERACAO_ST  from FAT_IMP_FISCAL_REDZ_ST   where EMPRESA            = ") +
        empresa + QStringLiteral("   and REVENDA            = ") + revenda +
        QStringLiteral("   and IMPRESSORA         = ") + impressora + QStringLiteral("   and DTA_REDUCAO        = ") +
        data;
    cdsConsulta->Open();
    if (!cdsConsulta->IsEmpty())
        excluiLinhasST_ = QStringLiteral("DELETE FROM FAT_IMP_FISCAL_REDZ_ST WHERE EMPRESA = ") + empresa +
                          QStringLiteral(" AND   REVENDA = ") + revenda + QStringLiteral(" AND   IMPRESSORA = ") +
                          impressora + QStringLiteral(" AND   DTA_REDUCAO = ") + data;
    cdsConsulta->Close();
}

void TdmFaturamento2::InstalaReducaoZ() {
    cdsReducaoBase->OnNewRecord = [this](TDataSet* d) { CopiaChaveDaReducaoZ(d); };
    cdsReducaoST->OnNewRecord = [this](TDataSet* d) { CopiaChaveDaReducaoZ(d); };
    cdsReducaoST->AfterInsert = [this](TDataSet* d) { CopiaChaveDaReducaoZ(d); };
    cdsProcessoDespesa->BeforePost = [this](TDataSet* d) { cdsProcessoDespesaBeforePost(d); };
}

void TdmFaturamento2::cdsReducaoBaseAfterCancel(TDataSet*) {
    cdsReducaoZ->Cancel();
}

void TdmFaturamento2::cdsReducaoBaseAfterPost(TDataSet*) {
    cdsReducaoZ->Post();
}

// --- expense processes -----------------------------------------------------------------------------------

void TdmFaturamento2::cdsProcessoDespesaBeforePost(TDataSet* DataSet) {
    const int empresa = Aplicacao ? Aplicacao->Empresa() : 0;
    const int revenda = Aplicacao ? Aplicacao->Revenda() : 0;
    const QString verOrcamento = ConexaoOuErro().ExecutaSQLString(
        QStringLiteral("Select VER_ORCAMENTO_DESPESA  from GER_REVENDA           where EMPRESA = ") +
        rtl::IntToStr(empresa) + QStringLiteral("   and REVENDA = ") + rtl::IntToStr(revenda));
    if (verOrcamento == QLatin1String("S") && DataSet->FieldByName(QStringLiteral("ORIGEM"))->IsNull()) {
        ExibeMensagem(QStringLiteral("Falta informar o campo [%1].").arg(QStringLiteral("Origem")),
                      ui::MsgType::Warning, ui::mbOK);
        rtl::Abort();
    }
    if (DataSet->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty() ||
        DataSet->FieldByName(QStringLiteral("VAL_PROCESSO"))->AsString().trimmed().isEmpty())
        rtl::Abort();
    if (DataSet->State() != dsInsert) return;
    DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(empresa);
    DataSet->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(revenda);
    DataSet->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("P"));
    DataSet->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(Aplicacao ? Aplicacao->Usuario() : 0);
    DataSet->FieldByName(QStringLiteral("DTA_OCORRENCIA"))
        ->SetAsDateTime(Aplicacao ? Aplicacao->DataProcessamento() : 0);
}
