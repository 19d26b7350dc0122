// Grid layouts of the users (GER_GRID_USUARIO) and the publishing of a saved query configuration of a form
// (GER_DEFAULT) to other users.
#include <QListWidget>

#include "components/cx_grid_view.h"
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// Key suffix shared by the delete and the select. Its three parameters are bound by ChaveGrid.
const QString kChaveGrid =
    QStringLiteral(" where USUARIO = :Usuario and NOME_UNIT = :NomeUnit and NOME_GRID = :NomeGrid");

// Closes the work data set however the work ends.
struct FechaAoSair {
    TSQLDataSet* ds;
    ~FechaAoSair() { ds->Close(); }
};

// The unit and the view's Name are stored uppercased, so a key matches however the caller
// capitalises them.
void ChaveGrid(TSQLDataSet* ds, int usuario, const QString& unit, const TcxCustomGridView* view) {
    ds->ParamByName(QStringLiteral("Usuario"))->SetValue(usuario);
    ds->ParamByName(QStringLiteral("NomeUnit"))->SetValue(unit.toUpper());
    ds->ParamByName(QStringLiteral("NomeGrid"))->SetValue(view->Name().toUpper());
}

} // namespace

void TdmFuncoesGeraisServer::GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxCustomGridView* pView,
                                             int iLcPContador, const QString& sLcPDesConfiguracao) {
    // A blank or whitespace-only description becomes the default text. Whichever one is used is
    // stored in upper case.
    const QString descricao =
        sLcPDesConfiguracao.trimmed().isEmpty() ? QString::fromUtf8("CONFIGURAÇÃO PADRÃO") : sLcPDesConfiguracao;
    // Declared outside the transaction, so sdsAux is closed even when RunInTransaction throws.
    const FechaAoSair fecha{sdsAux};
    // Delete and insert together: a failed insert keeps the layout that was stored.
    RunInTransaction(Conexao(), [&] {
        sdsAux->Close();
        // Only the one slot of this user, unit, grid and counter is deleted. The layouts under
        // other counters stay.
        sdsAux->SetCommandText(QStringLiteral("delete from GER_GRID_USUARIO") + kChaveGrid +
                               QStringLiteral(" and CONTADOR = ") + QString::number(iLcPContador));
        ChaveGrid(sdsAux, pUsuario, pUnit, pView);
        sdsAux->ExecSQL();
        sdsAux->SetCommandText(
            QStringLiteral("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, CONTADOR, "
                           "DES_CONFIGURACAO) values (:Usuario, :NomeUnit, :NomeGrid, :Configuracao, :CONTADOR, "
                           ":DESCONF)"));
        // The key is bound again because the insert statement replaced the delete one.
        ChaveGrid(sdsAux, pUsuario, pUnit, pView);
        TParam* configuracao = sdsAux->ParamByName(QStringLiteral("Configuracao"));
        // Marked as a blob so the stream's bytes go to the database as binary.
        configuracao->DataType = ftBlob;
        configuracao->SetValue(pView->StoreToStream());
        sdsAux->ParamByName(QStringLiteral("CONTADOR"))->SetValue(iLcPContador);
        sdsAux->ParamByName(QStringLiteral("DESCONF"))->SetValue(descricao.toUpper());
        sdsAux->ExecSQL();
    });
}

void TdmFuncoesGeraisServer::RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxCustomGridView* pView,
                                                int pContador) {
    const FechaAoSair fecha{sdsAux};
    sdsAux->Close();
    sdsAux->SetCommandText(QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO") + kChaveGrid +
                           QStringLiteral(" and CONTADOR = :CONTADOR"));
    ChaveGrid(sdsAux, pUsuario, pUnit, pView);
    sdsAux->ParamByName(QStringLiteral("CONTADOR"))->SetValue(pContador);
    sdsAux->Open();
    // With no saved layout the view is left as it was.
    if (sdsAux->IsEmpty()) return;
    pView->RestoreFromStream(sdsAux->Fields()[0]->Value().toByteArray());
}

// For each checked login, copies the current user's saved query PConsultaSalvar for this form,
// company and dealer to that user under the next free counter. It returns false on any failure,
// with nothing kept.
bool TdmFuncoesGeraisServer::PlublicaConsultaCxGrid(QListWidget* LstUsuarios, const QString& pFormulario,
                                                    int PConsultaSalvar) {
    TSQLDataSet* aux = dmGeralServer->FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"));
    TClientDataSet* padrao = dmGeralServer->cdsDefault;
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda(), usuario = Aplicacao->Usuario();
    // A refused row fails the whole publication, quietly: its text ends the transaction instead of a dialog.
    QString recusa;
    // The previous handler is kept and put back at the end on both the success and the failure
    // path.
    const TReconcileErrorEvent reconciliacao = padrao->OnReconcileError;
    padrao->OnReconcileError = [&recusa](TClientDataSet*, const EReconcileError& E, TUpdateKind,
                                         TReconcileAction& Action) {
        recusa = E.Message;
        Action = raCancel;
    };
    // Returns the first row's values, or an empty list when there are no rows. The shared data set
    // is closed before it returns.
    auto primeiraLinha = [aux](const QString& sql, TNamedValues valores) {
        Abre(aux, sql, std::move(valores));
        QVariantList linha;
        if (!aux->IsEmpty())
            for (int i = 0; i < aux->FieldCount(); ++i)
                linha << aux->Fields()[i]->Value();
        aux->Close();
        return linha;
    };
    bool ok = true;
    try {
        RunInTransaction(Conexao(), [&] {
            for (int i = 0; i < LstUsuarios->count(); ++i) {
                const QListWidgetItem* item = LstUsuarios->item(i);
                if (item->checkState() != Qt::Checked) continue;
                const QVariantList alvo =
                    primeiraLinha(QStringLiteral("select USUARIO from GER_USUARIO GU where LOGIN = :Login"),
                                  {{"Login", item->text()}});
                // A login with no user row gives destino 0, and the copy is still inserted for
                // user 0.
                const int destino = alvo.isEmpty() ? 0 : alvo.first().toInt();
                const QVariantList maior = primeiraLinha(
                    QStringLiteral(
                        "select Max(Contador) from GER_DEFAULT where EMPRESA = :Empresa and REVENDA = :Revenda "
                        "and USUARIO = :Usuario and FORMULARIO = :Formulario"),
                    {{"Empresa", empresa}, {"Revenda", revenda}, {"Usuario", destino}, {"Formulario", pFormulario}});
                // Max over no rows yields a NULL that toInt turns into 0, so the first copy gets
                // counter 1; a highest counter of 4 gives 5.
                const int contador = (maior.isEmpty() ? 0 : maior.first().toInt()) + 1;
                const QVariantList origem = primeiraLinha(
                    QStringLiteral("select CONFIGURACAO, TITULO from GER_DEFAULT where EMPRESA = :Empresa and "
                                   "REVENDA = :Revenda and USUARIO = :Usuario and FORMULARIO = :Formulario and "
                                   "CONTADOR = :Contador"),
                    {{"Empresa", empresa},
                     {"Revenda", revenda},
                     {"Usuario", usuario},
                     {"Formulario", pFormulario},
                     {"Contador", PConsultaSalvar}});

                // The data set's parameters use the publishing user and the new counter, and the
                // inserted row below carries the destination user.
                padrao->Close();
                padrao->Params().ParamByName(QStringLiteral("Empresa"))->SetValue(empresa);
                padrao->Params().ParamByName(QStringLiteral("Revenda"))->SetValue(revenda);
                padrao->Params().ParamByName(QStringLiteral("Formulario"))->SetValue(pFormulario);
                padrao->Params().ParamByName(QStringLiteral("Usuario"))->SetValue(usuario);
                padrao->Params().ParamByName(QStringLiteral("Contador"))->SetValue(contador);
                padrao->Params().ParamByName(QStringLiteral("Contador1"))->SetValue(contador);
                padrao->Open();
                padrao->Insert();
                padrao->FieldByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
                padrao->FieldByName(QStringLiteral("REVENDA"))->SetValue(revenda);
                padrao->FieldByName(QStringLiteral("FORMULARIO"))->SetValue(pFormulario);
                padrao->FieldByName(QStringLiteral("USUARIO"))->SetValue(destino);
                padrao->FieldByName(QStringLiteral("CONTADOR"))->SetValue(contador);
                // When the source query has no row, value() returns an empty QVariant, so both
                // fields are set from it.
                padrao->FieldByName(QStringLiteral("CONFIGURACAO"))->SetValue(origem.value(0));
                padrao->FieldByName(QStringLiteral("TITULO"))->SetValue(origem.value(1));
                padrao->Post();
                // A refusal text left by the handler is thrown so that RunInTransaction ends the
                // whole transaction.
                if (!recusa.isEmpty()) throw rtl::EDatabaseError(recusa);
            }
        });
    } catch (...) {
        // Every exception, a refusal included, ends in a plain false, and the caller gets no
        // message.
        ok = false;
    }
    // The pending insert and the cached changes are discarded so the shared data set does not
    // carry them into its next use. Errors there are swallowed so the handler is still restored.
    if (!ok && padrao->Active()) {
        try {
            padrao->Cancel();
            padrao->CancelUpdates();
        } catch (...) {
        }
    }
    padrao->OnReconcileError = reconciliacao;
    return ok;
}
