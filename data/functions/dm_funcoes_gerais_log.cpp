// The change log of maintained tables: GER_LOG_CADASTROS (one header per logged post or delete) and
// GER_LOG_CADASTROS_ITENS (one row per logged field), written as text statements through the connection
// module, numbered by the general module (inside the caller's transaction when one is open).
#include <optional>

#include "connection/dm_conexao.h"
#include "connection/mascara_senhas.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/numeracao.h"
#include "platform/data/standard_handlers.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

const QString kSeparador = QStringLiteral("   , ");
const QString kMascaraSenha = QStringLiteral("***");

QString Texto(const QString& texto, int largura) {
    return TdmFuncoesGerais::LiteralLog(texto, largura);
}

// The value of a field in the current record, or in the values of a deleted record when given.
QVariant ValorDe(const TField* campo, const QVariantList* excluido, bool anterior) {
    if (excluido) return excluido->value(campo->FieldNo() - 1);
    return anterior ? campo->OldValue() : campo->Value();
}

// The values of the most recent deleted record still in a client data set's change log (none when none).
std::optional<QVariantList> UltimoExcluido(TDataSet* DataSet) {
    auto* cds = qobject_cast<TClientDataSet*>(DataSet);
    if (!cds) return std::nullopt;
    std::optional<TStoredRow> ultimo;
    for (const TStoredRow& d : cds->StoredRows().DeletedRows())
        if (!ultimo || d.Seq > ultimo->Seq) ultimo = d;
    if (!ultimo) return std::nullopt;
    return ultimo->Values;
}

} // namespace

QString TdmFuncoesGerais::LiteralLog(const QString& texto, int largura) {
    return rtl::QuotedStr(::CabeNaColuna(texto, largura));
}

QList<TdmFuncoesGerais::TCampoLog> TdmFuncoesGerais::CamposAlterados(TDataSet* DataSet, const QString& tabela,
                                                                     const QString& tipo,
                                                                     const QVariantList* excluido) {
    QList<TCampoLog> campos;
    const bool insercao = tipo == QLatin1String("I");
    const bool atendimento = tabela == QLatin1String("OFI_ATENDIMENTO");
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* campo = DataSet->Fields()[i];
        if (campo->FieldKind != fkData) continue;
        // A binary value (a picture, a document) has no text to log; as text it would break the statement.
        if (campo->DataType == ftBlob) continue;
        QString anterior = ValueToText(ValorDe(campo, excluido, true));
        QString atual = ValueToText(ValorDe(campo, excluido, false));
        if (tipo == QLatin1String("E")) atual.clear();
        if (insercao) {
            anterior.clear();
            // An insert logs one field: its first with a value (for OFI_ATENDIMENTO its department).
            if (atendimento ? campo->FieldName.compare(QLatin1String("DEPARTAMENTO"), Qt::CaseInsensitive) != 0
                            : !campos.isEmpty())
                atual.clear();
        }
        if (anterior == atual) continue;
        // A password column shows that it changed, never what it holds (enciphered or not).
        if (cnx::EhColunaSenha(campo->FieldName)) {
            if (!anterior.isEmpty()) anterior = kMascaraSenha;
            if (!atual.isEmpty()) atual = kMascaraSenha;
        }
        campos.append({campo->FieldName, anterior, atual});
    }
    return campos;
}

bool TdmFuncoesGerais::EscreveLog(const QList<TCampoLog>& campos, const QString& tabela, const QString& chave,
                                  const QString& tipo) {
    if (campos.isEmpty()) return true;
    // The program's general module numbers the log and gives its clock when the module was given none.
    TdmGeral* geral = geral_ ? geral_.data() : dmGeral;
    if (!geral || !conexao_)
        throw rtl::Exception(QStringLiteral("O log de alteração precisa do módulo geral e da conexão."));
    const QString gerLog = QStringLiteral("GER_LOG_CADASTROS");
    const QString campoNumero = QStringLiteral("LOG_CADASTROS");
    const int numero = conexao_->EmTransacao()
                           ? geral->BuscaProximoNumeroTran(conexao_->SQLConnection, 1, 1, gerLog, campoNumero, 1)
                           : geral->BuscaProximoNumero(1, 1, gerLog, campoNumero, 1);
    QStringList falhas;
    try {
        NumeroValido(numero, gerLog, campoNumero);
    } catch (const rtl::Exception& e) {
        falhas << e.Message;
    }
    if (falhas.isEmpty()) {
        const QString n = rtl::IntToStr(numero);
        const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
        const QString cabecalho =
            QStringLiteral(" insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, DTA_ALTERACAO,"
                           " TIPO_ALTERACAO, TABELA) values (") +
            QStringList{n,
                        rtl::IntToStr(Aplicacao ? Aplicacao->Empresa() : 0),
                        rtl::IntToStr(Aplicacao ? Aplicacao->Revenda() : 0),
                        rtl::IntToStr(Aplicacao ? Aplicacao->Usuario() : 0),
                        DataHoraPSql(banco, geral->DataHoraBD(false, true)),
                        rtl::QuotedStr(tipo),
                        Texto(tabela, TdmFuncoesGerais::kLarguraNomeLog)}
                .join(kSeparador) +
            QStringLiteral(")");
        if (!conexao_->ExecutaDML(cabecalho)) falhas << conexao_->GetMensagemErro();
        for (const TCampoLog& c : campos) {
            const QString item =
                QStringLiteral(
                    " insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, VALOR_ANTERIOR, VALOR_ATUAL,"
                    " CONTEUDO_CHAVE) values (") +
                QStringList{n, Texto(c.Campo, TdmFuncoesGerais::kLarguraNomeLog), Texto(c.Anterior, TdmFuncoesGerais::kLarguraValorLog),
                            Texto(c.Atual, TdmFuncoesGerais::kLarguraValorLog), Texto(chave, TdmFuncoesGerais::kLarguraChaveLog)}
                    .join(kSeparador) +
                QStringLiteral(")");
            if (!conexao_->ExecutaDML(item)) falhas << conexao_->GetMensagemErro();
        }
    }
    if (falhas.isEmpty()) return true;
    ExibeMensagem(
        QStringLiteral("Não foi possível gravar o log de alteração da tabela %1:\r\n%2").arg(tabela, falhas.first()),
        ui::MsgType::Warning, ui::mbOK);
    return false;
}

// The fields are read now; during a post that the standard after-post applies, the rows are written there, in
// the apply's transaction, so that a refused apply leaves no log.
bool TdmFuncoesGerais::GravaLogAlteracao(TDataSet* DataSet, const QString& sPfTabela, const QString& sPfChave,
                                         const QString& sPfTipo) {
    const QList<TCampoLog> campos = CamposAlterados(DataSet, sPfTabela, sPfTipo);
    if (campos.isEmpty()) return true;
    const QPointer<TdmFuncoesGerais> modulo(this);
    if (DeferToApply(DataSet, [modulo, campos, sPfTabela, sPfChave, sPfTipo] {
            if (modulo) modulo->EscreveLog(campos, sPfTabela, sPfChave, sPfTipo);
        }))
        return true;
    return EscreveLog(campos, sPfTabela, sPfChave, sPfTipo);
}

// --- generic handlers ---------------------------------------------------------------------------------------

bool TdmFuncoesGerais::TabelaEChave(TDataSet* DataSet, QString& tabela, QString& chave, const QVariantList* excluido) {
    auto* cds = qobject_cast<TClientDataSet*>(DataSet);
    if (!cds) return false;
    chave.clear();
    for (const TAggregate& a : cds->Aggregates) {
        if (!a.AggregateName.contains(QLatin1String("CHAVE:"))) continue;
        const QString campos = ExtraiParte(a.AggregateName, 2, QLatin1Char(':'));
        for (int parte = 1;; ++parte) {
            const QString nome = ExtraiParte(campos, parte, QLatin1Char(';')).trimmed();
            if (nome.isEmpty()) break;
            const QString valor = ValueToText(ValorDe(DataSet->FieldByName(nome), excluido, false));
            chave += chave.isEmpty() ? valor : QStringLiteral("-") + valor;
        }
    }
    if (cds->Aggregates.isEmpty() || cds->Aggregates.first().AggregateName.isEmpty()) return false;
    tabela = cds->Aggregates.first().AggregateName;
    return true;
}

void TdmFuncoesGerais::GravaLogAlteracaoBeforePost(TDataSet* DataSet) {
    QString tipo;
    if (DataSet->State() == dsEdit)
        tipo = QStringLiteral("A");
    else if (DataSet->State() == dsInsert)
        tipo = QStringLiteral("I");
    else
        return;
    QString tabela, chave;
    if (TabelaEChave(DataSet, tabela, chave)) GravaLogAlteracao(DataSet, tabela, chave, tipo);
}

// The record is read here, while it is still the current one; the log is written once the delete is done.
void TdmFuncoesGerais::GravaLogAlteracaoBeforeDelete(TDataSet* DataSet) {
    exclusoes_.remove(DataSet);
    if (DataSet->State() != dsBrowse) return;
    TExclusaoPendente pendente;
    if (!TabelaEChave(DataSet, pendente.Tabela, pendente.Chave)) return;
    pendente.Origem = DataSet;
    pendente.Campos = CamposAlterados(DataSet, pendente.Tabela, QStringLiteral("E"));
    exclusoes_.insert(DataSet, pendente);
}

// Logs the record read before the delete; without one, the deleted record still in the data set's change log.
// The record that became current after the delete is never logged.
void TdmFuncoesGerais::GravaLogAlteracaoAfterDelete(TDataSet* DataSet) {
    if (DataSet->State() != dsBrowse) return;
    const TExclusaoPendente pendente = exclusoes_.take(DataSet);
    // (An entry whose data set has gone is one another data set left at the same address.)
    if (pendente.Origem == DataSet) {
        EscreveLog(pendente.Campos, pendente.Tabela, pendente.Chave, QStringLiteral("E"));
        return;
    }
    const std::optional<QVariantList> ultimo = UltimoExcluido(DataSet);
    const QVariantList* excluido = ultimo ? &*ultimo : nullptr;
    QString tabela, chave;
    if (excluido && TabelaEChave(DataSet, tabela, chave, excluido))
        EscreveLog(CamposAlterados(DataSet, tabela, QStringLiteral("E"), excluido), tabela, chave, QStringLiteral("E"));
}
