/*
 * Checks that building a TAplicacao puts the Portuguese component texts and dialog button captions
 * in force. The first test clears the text table and shows that a lookup returns its key. After
 * the object is built, it counts the single change notice and compares lookups with a fixed sample
 * and with every row of TabelaTextosPortugues. The second test shows a real Qt message box and
 * reads its captions from a queued callback.
 */
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "platform/ui/qt_dialogs.h"
#include "session/textos_componentes.h"
#include "tests/session/session_fixture.h"

namespace {

TEST(ComponentTexts, SessionObjectPutsThePortugueseTextsInPlace) {
    ui::ScriptedDialogsGuard dialogs;
    // Clearing first keeps the result independent of any earlier test that built a session object.
    LimpaTextosComponentes();
    EXPECT_EQ(TextoComponente("equals"), "equals");  // before the session object: the component's own text
    // The spy must be attached before TAplicacao is built, so that its one notice is counted.
    QSignalSpy avisos(&TAvisoTextos::Instancia(), &TAvisoTextos::TextosAlterados);
    TAplicacao a;
    EXPECT_EQ(avisos.count(), 1);

    // Each pair is compared exactly as written, including non-ASCII texts and a key containing
    // \r\n.
    const std::pair<const char*, const char*> fixos[] = {
        {"equals", "igual a"},
        {"is yesterday", "foi ontem"},
        {"is next 7 days", "Próximos 7 días"},
        {"is past", "Pasado"},
        {"(Custom...)", "(Filtro...)"},
        {"Show rows where:", "Mostrar coluna a onde:"},
        {"untitled.flt", "semnome.flt"},
        {"Open an existing filter", "Abrir un filtro existente"},
        {"Delete record?", "Apagar registo?"},
        {"Drag a column header here to group by that column",
         "Arraste o título de uma coluna aqui para agrupar por essa coluna"},
        {"<No data to display>", "<Não existem dados para visualizar>"},
        {"Missing an intermediary component!\r\nPlease add a %s component to the form.",
         "Omitiu um componente intermediário!"},
        {"tomorrow", "Amanha"},
        {"Saturday", "Sabado"},
        {"eom", "fdm"},
        {"&Save", "&Salvar"},
        {"AND", "E"},
        {"OR", "OU"},
        {"does not equal", "diferente de"},
        {"is less than", "menor que"},
        {"today", "Hoje"},
        {"yesterday", "Ontem"},
        {"Tuesday", "Terça"},
        {"first", "1"},
        {"seventh", "7"},
        {"bom", "idm"},
        {"now", "Agora"},
        {"Clear", "Limpar"},
        {"Invalid date", "Data inválida"},
        {"Copy", "Copiar"},
        {"Cut", "Recortar"},
        {"Delete", "Apagar"},
        {"Load...", "Abrir..."},
        {"Paste", "Colar"},
        {"Save As...", "Salvar como..."},
    };
    for (const auto& [recurso, texto] : fixos)
        EXPECT_EQ(TextoComponente(QString::fromUtf8(recurso)), QString::fromUtf8(texto)) << recurso;
    // A key found in no row returns itself unchanged.
    EXPECT_EQ(TextoComponente("a text no component has"), "a text no component has");

    // Every row of the table is in force (a later row for the same text wins).
    std::map<QString, QString> ultimo;
    // Later rows overwrite earlier ones in the map, so each key is checked against its last row.
    for (const TTextoComponente& row : TabelaTextosPortugues())
        ultimo[QString::fromUtf16(row.Recurso)] = QString::fromUtf16(row.Texto);
    for (const auto& [recurso, texto] : ultimo)
        EXPECT_EQ(TextoComponente(recurso), texto) << recurso.toStdString();

    const ui::ButtonTexts botoes = TextosBotoesDialogo();
    EXPECT_EQ(botoes.at(ui::mbYes), "&Sim");
    EXPECT_EQ(botoes.at(ui::mbNo), "&Não");
    EXPECT_EQ(botoes.at(ui::mbCancel), "Cancelar");
    EXPECT_EQ(botoes.at(ui::mbOK), "OK");
    // Every button kind must have a caption.
    EXPECT_EQ(botoes.size(), ui::AllButtons().size());
}

TEST(ComponentTexts, InteractiveMessageBoxesGetPortugueseButtons) {
    ui::ScopedDialogs interativo(std::make_unique<ui::QtDialogs>());
    TAplicacao a;
    QString sim, nao;
    // With a zero delay, the callback runs once the message box's own event loop is processing. It
    // records the captions and clicks YES, so messageDlg returns mrYes.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* yes = w->isVisible() ? w->findChild<QPushButton*>("YES") : nullptr;
            if (!yes)
                continue;
            sim = yes->text();
            if (auto* no = w->findChild<QPushButton*>("NO"))
                nao = no->text();
            yes->click();
        }
    });
    EXPECT_EQ(ui::Dialogs().messageDlg("Continuar?", ui::MsgType::Confirmation, ui::mbYesNo), ui::mrYes);
    EXPECT_EQ(sim, "&Sim");
    EXPECT_EQ(nao, "&Não");
}

}  // namespace
