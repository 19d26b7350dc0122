// Mandatory customer fields of the billing-parameters client module: which fields of a customer table are
// mandatory, which of a customer's are empty, and the billing parameters' category flags, shared by every
// company and dealer.
#include "connection/dm_conexao.h"
#include "data/billing/dm_faturamento2.h"
#include "data/general/dm_geral.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

// Wires the formula and variable-commission master/detail handlers, and the parameter post
// handlers, onto their data sets.
void TdmFaturamento2::InstalaFormulasEParametros() {
    cdsFormulaComissao->AfterScroll = [this](TDataSet* d) { cdsFormulaComissaoAfterScroll(d); };
    cdsLinhaFormula->AfterInsert = [this](TDataSet* d) { cdsLinhaFormulaAfterInsert(d); };
    cdsComissaoVariavel->AfterScroll = [this](TDataSet* d) { cdsComissaoVariavelAfterScroll(d); };
    cdsComissaoSequencia->AfterInsert = [this](TDataSet* d) { cdsComissaoSequenciaAfterInsert(d); };
    cdsParametro->BeforePost = [this](TDataSet* d) { cdsParametroBeforePost(d); };
    cdsParametro->AfterPost = [this](TDataSet* d) { cdsParametroAfterPost(d); };
    SetAppliesEachPost(cdsParametro, true);
}

// Rebuilds cdsCamposObr2 and fills it with the name and description of each field the given table
// marks mandatory ('S'); callers then walk cdsCamposObr2, and each call replaces the rows of the
// last.
void TdmFaturamento2::VerificaCamposObr(const QString& PTabela) {
    RecriaVazio(cdsCamposObr2, kCamposObr2);

    cdsAuxiliar2->Close();
    cdsAuxiliar2->CommandText =
        QStringLiteral("select NOME_CAMPO,        DESCRICAO_CAMPO   from FAT_CAMPOS_OBRIGATORIOS "
                       " where TABELA = ") +
        rtl::QuotedStr(PTabela) + QStringLiteral("   and OBRIGATORIO = 'S'");
    cdsAuxiliar2->Open();
    for (cdsAuxiliar2->First(); !cdsAuxiliar2->Eof(); cdsAuxiliar2->Next()) {
        cdsCamposObr2->Append();
        for (const char* campo : {"NOME_CAMPO", "DESCRICAO_CAMPO"})
            cdsCamposObr2->FieldByName(QLatin1String(campo))
                ->SetValue(cdsAuxiliar2->FieldByName(QLatin1String(campo))->Value());
        cdsCamposObr2->Post();
    }
}

// Gives the descriptions of the customer's empty mandatory fields, joined by a comma and a line
// break: empty "Nome" and "Cidade" give "Nome, \r\nCidade". An empty result means either that
// nothing is missing or that the customer has no FAT_CLIENTE row.
QString TdmFaturamento2::CamposObrNaoPreenchidosCli(int pCliente) {
    QString resposta;
    auto acrescenta = [&resposta](const QString& descricao) {
        resposta = resposta.isEmpty() ? descricao : resposta + QStringLiteral(", \r\n") + descricao;
    };
    // The customer's row of the table (none reads every field as empty) against the table's mandatory fields.
    auto confere = [&](const QString& tabela, const QString& alias) {
        cdsAuxiliar->Close();
        cdsAuxiliar->CommandText = QStringLiteral("select %1.*  from %2 %1  where %1.CLIENTE = ").arg(alias, tabela) +
                                   QString::number(pCliente);
        cdsAuxiliar->Open();
        // Only a missing customer row stops the check; a missing person row goes on and reports
        // every mandatory field of that table.
        if (tabela == QLatin1String("FAT_CLIENTE") && cdsAuxiliar->Eof()) return false;
        VerificaCamposObr(tabela);
        for (cdsCamposObr2->First(); !cdsCamposObr2->Eof(); cdsCamposObr2->Next())
            if (cdsAuxiliar->FieldByName(cdsCamposObr2->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString())
                    ->AsString()
                    .isEmpty())
                acrescenta(cdsCamposObr2->FieldByName(QStringLiteral("DESCRICAO_CAMPO"))->AsString());
        return true;
    };
    if (!confere(QStringLiteral("FAT_CLIENTE"), QStringLiteral("FC"))) return resposta;
    // Read here because cdsAuxiliar still holds the FAT_CLIENTE row; the next confere reopens it
    // on another table.
    const QString fisjur = cdsAuxiliar->FieldByName(QStringLiteral("FISJUR"))->AsString();
    // "F" checks the natural-person table, "O" checks nothing more, and any other value, empty
    // included, checks the legal-person table.
    if (fisjur == QLatin1String("F")) {
        confere(QStringLiteral("FAT_PESSOA_FISICA"), QStringLiteral("FPF"));
    } else if (fisjur != QLatin1String("O")) {
        confere(QStringLiteral("FAT_PESSOA_JURIDICA"), QStringLiteral("FPJ"));
        // Runs after the legal-person confere, so RESPONSAVEL comes from the FAT_PESSOA_JURIDICA
        // row, not from FAT_CLIENTE.
        if (cdsAuxiliar->FieldByName(QStringLiteral("RESPONSAVEL"))->AsString().isEmpty())
            acrescenta(QStringLiteral("Responsável"));
    }
    return resposta;
}

// Stamps the session's company and dealer on every post; with no session both become 0.
void TdmFaturamento2::cdsParametroBeforePost(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(Aplicacao ? Aplicacao->Empresa() : 0);
    DataSet->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(Aplicacao ? Aplicacao->Revenda() : 0);
}

void TdmFaturamento2::cdsParametroAfterPost(TDataSet* DataSet) {
    // Every company and dealer takes the posted flags: the statement has no WHERE on purpose.
    static const char* const kFlags[] = {"OBRIGA_CAMPOS_CLI_ESPECIAL",   "OBRIGA_CAMPOS_CLI_NORMAL",
                                         "OBRIGA_CAMPOS_CLI_PROSPECCAO", "OBRIGA_CAMPOS_CLI_PRATA",
                                         "OBRIGA_CAMPOS_CLI_OURO",       "OBRIGA_CAMPOS_CLI_BRONZE",
                                         "OBRIGA_CAMPOS_CLI_LISTA_NEGRA"};
    QStringList atribuicoes;
    for (const char* flag : kFlags)
        atribuicoes << QString::fromLatin1(flag).leftJustified(29, u' ') + QStringLiteral(" = ") +
                           rtl::QuotedStr(DataSet->FieldByName(QLatin1String(flag))->AsString());
    const QString sql = QStringLiteral("UPDATE FAT_PARAMETRO    SET ") + atribuicoes.join(QStringLiteral(",       "));
    cnx::TdmConexao& conexao = ConexaoOuErro();
    // Each step runs only if the one before it succeeded, so a failure at any step skips the rest
    // and lands in the rollback below.
    bool copiado = conexao.IniciaTransacao();
    if (copiado) copiado = conexao.ExecutaDML(sql);
    if (copiado) copiado = conexao.ComitaTransacao();
    if (!copiado) {
        // The error text is taken before the rollback, so the message reports the failing step.
        const QString erro = conexao.GetMensagemErro();
        conexao.RollbackTransacao();
        // Without the general module the failure is raised as an exception instead of being
        // reported, and the standard after-post step is skipped.
        if (!dmGeral) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
        dmGeral->MensagemErro(Name(), QStringLiteral("Erro ao atualizar parâmetros."), sql, erro,
                              Aplicacao ? Aplicacao->Usuario() : 0, Aplicacao ? Aplicacao->Empresa() : 0,
                              Aplicacao ? Aplicacao->Revenda() : 0,
                              Aplicacao ? Aplicacao->DataHora(false, true) : rtl::TDateTime());
    }
    // Runs whether or not the update of the other companies and dealers succeeded, because a
    // failed update is only reported.
    StandardAfterPost(DataSet);
}
