// A refused update of a data set with the standard handlers, in the general, billing and general-functions
// modules, shows the one update-error dialog: caption "Erro na Alteração", group " Ação de Ajuste ", the
// database's reason; the row stays in edit state.
#include <QGroupBox>
#include <QLabel>
#include <functional>

#include "platform/data/client_dataset.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/reconcile_dialog.h"
#include "tests/data/billing/faturamento_fixture.h"
#include "tests/support/fecha_modal.h"

namespace {

// Checks the update-error dialog that appears when the database refuses a new row whose key is
// already in the table, for a data set in each of three modules. Each case opens its data set,
// appends the duplicate key and posts. FechaModal closes the dialog and records what it showed.
// The test then checks that the row stays in edit state and that Cancel leaves no pending change.
class Reconciliacao : public FaturamentoTest {};

TEST_F(Reconciliacao, EveryModuleCaptionsTheRefusedUpdateAlike) {
    // Installs the Qt dialog service for the test's scope, so posting builds a real
    // ReconcileDialog.
    ui::ScopedDialogs servico(std::make_unique<ui::QtDialogs>());
    struct Caso {
        const char* modulo;
        // A key already in the table, and the data set open on it.
        std::function<dal::TClientDataSet*()> abre;
        QVariantMap chave;
    };
    const Caso casos[] = {
        {"geral",
         [&] {
             // "update or insert … matching" keeps a single row with the key when the test runs
             // again.
             Executa({"update or insert into GER_GRUPO (GRUPO, DES_GRUPO) values (91, 'Teste') matching (GRUPO)"});
             geral->cdsGrupo->Close();
             geral->cdsGrupo->Open();
             return geral->cdsGrupo;
         },
         {{"GRUPO", 91}}},
        {"funções gerais",
         [&] {
             Executa(
                 {"update or insert into GER_AGENDAMENTO (MENU, CONTADOR) values (91, 1) matching (MENU, CONTADOR)"});
             funcoes->cdsAux->Close();
             // CommandText is set before Open, so the data set holds only the row being
             // duplicated.
             funcoes->cdsAux->CommandText = "select MENU, CONTADOR, BOTAO from GER_AGENDAMENTO where MENU = 91";
             funcoes->cdsAux->Open();
             return funcoes->cdsAux;
         },
         {{"MENU", 91}, {"CONTADOR", 1}}},
        {"faturamento",
         [&] {
             Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('T91', 'Teste')"});
             Fat().cdsTipoTransacao->Open();
             return Fat().cdsTipoTransacao;
         },
         {{"TIPO_TRANSACAO", "T91"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modulo);
        dal::TClientDataSet* ds = c.abre();
        ASSERT_TRUE(ds->Active());
        QStringList vistos;
        // The callback runs on each ReconcileDialog shown, so vistos holds one entry per dialog
        // and the expected list of one proves it appeared exactly once.
        testsupport::FechaModal<ui::ReconcileDialog> fecha([&](ui::ReconcileDialog* d) {
            const auto* grupo = d->findChild<QGroupBox*>();
            const auto* mensagem = d->findChild<QLabel*>("Message");
            vistos << d->windowTitle() + "|" + (grupo ? grupo->title() : QString()) + "|" +
                          d->findChild<QLabel*>("UpdateKind")->text();
            // The message must hold the database's reason, which names a PRIMARY key violation.
            EXPECT_TRUE(mensagem && mensagem->text().contains("PRIMARY"))
                << (mensagem ? mensagem->text().toStdString() : "");
        });
        ds->Append();
        for (auto [campo, valor] : c.chave.asKeyValueRange())
            ds->FieldByName(campo)->SetValue(valor);
        // The duplicate key makes the database refuse the row, and that refusal opens the dialog.
        ds->Post();
        EXPECT_EQ(vistos, QStringList{"Erro na Alteração| Ação de Ajuste |Tipo: Inclusão"});
        EXPECT_EQ(ds->State(), dal::dsEdit);
        // Cancel drops the refused insert, so no change is left to apply.
        ds->Cancel();
        EXPECT_EQ(ds->ChangeCount(), 0);
    }
    Executa({"delete from GER_GRUPO where GRUPO = 91", "delete from GER_AGENDAMENTO where MENU = 91"});
}

} // namespace
