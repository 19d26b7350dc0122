// The invoice movement rules and the logged quick insertion of a customer on the billing client module.
//
// An invoice header (cdsMovtoCapa or cdsMovtoCapaaux) is checked before its post, on the data set being
// posted: its entry/exit date not before the document's (by day), not on or before the last date of the
// accounting journal (with the time; users with right 121 skip this), and, for a consolidated invoice, in the
// month and year it had when its edit began. The posts of the header and its lines are then logged (the
// change-log table), their deletes are not.
//
// A customer inserted through cdsIncluiCliente writes its own change-log entry, an insert whatever the state:
// one header and one item per filled data field, all in one transaction (the caller's when one is open), each
// text cut to its column.
#include "connection/sql_dataset_tarnek.h"
#include "data/billing/dm_faturamento.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "data/general/numeracao.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

constexpr int kPermissaoDiario = 121;

[[noreturn]] void Recusa(const QString& mensagem) {
    ExibeMensagem(mensagem, ui::MsgType::Error, ui::mbOK);
    rtl::Abort();
}

} // namespace

void TdmFaturamento::InstalaMovimento() {
    for (TClientDataSet* capa : {cdsMovtoCapa, cdsMovtoCapaaux}) {
        capa->AfterEdit = [this](TDataSet* d) { cdsMovtoCapaAfterEdit(d); };
        AntesDoPost(capa, [this](TDataSet* d) { cdsMovtoCapaBeforePost(d); });
    }
    cdsIncluiCliente->AfterInsert = [this](TDataSet* d) { cdsIncluiClienteAfterInsert(d); };
    AntesDoPost(cdsIncluiCliente, [this](TDataSet* d) { cdsIncluiClienteBeforePost(d); });
}

void TdmFaturamento::cdsMovtoCapaAfterEdit(TDataSet* DataSet) {
    DataEntradaSaida = DataSet->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
}

void TdmFaturamento::cdsMovtoCapaBeforePost(TDataSet* DataSet) {
    const rtl::TDateTime entradaSaida = DataSet->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    const rtl::TDateTime documento = DataSet->FieldByName(QStringLiteral("DTA_DOCUMENTO"))->AsDateTime();
    if (rtl::Trunc(entradaSaida) < rtl::Trunc(documento))
        Recusa(QStringLiteral("Data de entrada/saída não pode ser menor que a data do documento."));

    if (!Geral().PermissaoFuncao(Aplicacao ? Aplicacao->Usuario() : 0, kPermissaoDiario)) {
        sdsAux->Close();
        sdsAux->CommandText =
            QStringLiteral("select DTA_LIVRO_DIARIO from FAT_NUMERACAO_LIVROS where EMPRESA = ") +
            rtl::IntToStr(DataSet->FieldByName(QStringLiteral("EMPRESA"))->AsInteger()) +
            QStringLiteral(" and REVENDA = ") + rtl::IntToStr(DataSet->FieldByName(QStringLiteral("REVENDA"))->AsInteger());
        sdsAux->Open();
        // No journal row (or no date) reads as 30/12/1899.
        const rtl::TDateTime diario = sdsAux->Eof() ? rtl::TDateTime(0) : sdsAux->Fields()[0]->AsDateTime();
        sdsAux->Close();
        if (entradaSaida <= diario)
            Recusa(QStringLiteral(
                "[Erro 2358] Data de Entrada/Saída não pode ser menor que a data do diário contábil."));
    }

    if (DataSet->FieldByName(QStringLiteral("STATUS"))->AsString() == QLatin1String("F") &&
        (rtl::MonthOf(entradaSaida) != rtl::MonthOf(DataEntradaSaida) ||
         rtl::YearOf(entradaSaida) != rtl::YearOf(DataEntradaSaida)))
        Recusa(QStringLiteral(
            "Não é possível alterar o mês/ano da data de entrada/saída em uma nota fiscal já consolidada."));
}

void TdmFaturamento::cdsIncluiClienteAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("EMPRESA_ORIGEM"))->SetAsInteger(Aplicacao ? Aplicacao->Empresa() : 0);
    DataSet->FieldByName(QStringLiteral("REVENDA_ORIGEM"))->SetAsInteger(Aplicacao ? Aplicacao->Revenda() : 0);
}

void TdmFaturamento::cdsIncluiClienteBeforePost(TDataSet* DataSet) {
    TField* origem = DataSet->FieldByName(QStringLiteral("ORIGEM"));
    if (origem->IsNull()) origem->SetAsString(QStringLiteral("A"));

    TdmGeral& geral = Geral();
    cnx::TdmConexao* conexao = conexao_;
    if (!conexao) throw rtl::Exception(QStringLiteral("O log de alteração precisa da conexão."));
    const QString gerLog = QStringLiteral("GER_LOG_CADASTROS");
    const QString campoNumero = QStringLiteral("LOG_CADASTROS");
    // Numbered as the change log is: inside the caller's transaction when one is open.
    const int numero =
        NumeroValido(conexao->EmTransacao()
                         ? geral.BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, gerLog, campoNumero, 1)
                         : geral.BuscaProximoNumero(1, 1, gerLog, campoNumero, 1),
                     gerLog, campoNumero);
    const QString n = rtl::IntToStr(numero);
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();

    QStringList comandos;
    comandos << QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, DTA_ALTERACAO, "
                               "TIPO_ALTERACAO, TABELA) values (") +
                    QStringList{n, rtl::IntToStr(Aplicacao ? Aplicacao->Empresa() : 0),
                                rtl::IntToStr(Aplicacao ? Aplicacao->Revenda() : 0),
                                rtl::IntToStr(Aplicacao ? Aplicacao->Usuario() : 0),
                                DataHoraPSql(banco, geral.DataHoraBD(false, true)), QStringLiteral("'I'"),
                                QStringLiteral("'FAT_CLIENTE'")}
                        .join(QStringLiteral(", ")) +
                    QStringLiteral(")");
    const QString chave = DataSet->FieldByName(QStringLiteral("CLIENTE"))->AsString();
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* campo = DataSet->Fields()[i];
        if (campo->FieldKind != fkData) continue;
        const QString valor = ValueToText(campo->Value());
        if (valor.isEmpty()) continue;
        comandos << QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, VALOR_ANTERIOR, "
                                   "VALOR_ATUAL, CONTEUDO_CHAVE) values (") +
                        QStringList{n, TdmFuncoesGerais::LiteralLog(campo->FieldName, TdmFuncoesGerais::kLarguraNomeLog),
                                    QStringLiteral("''"),
                                    TdmFuncoesGerais::LiteralLog(valor, TdmFuncoesGerais::kLarguraValorLog),
                                    TdmFuncoesGerais::LiteralLog(chave, TdmFuncoesGerais::kLarguraChaveLog)}
                            .join(QStringLiteral(", ")) +
                        QStringLiteral(")");
    }
    // A failure leaves no header without its items, and reaches the caller: the customer is not posted.
    auto* executa = qobject_cast<cnx::TSQLDataSetTarnek*>(geral.sdsAux);
    if (!executa) throw rtl::Exception(QStringLiteral("O módulo geral não tem o data set sdsAux."));
    RunAllOrNothing(conexao->SQLConnection, QStringLiteral("LOG_INCLUI_CLIENTE"), [&] {
        for (const QString& c : comandos) {
            executa->CommandText = c;
            executa->ExecSQL();
        }
    });
}
