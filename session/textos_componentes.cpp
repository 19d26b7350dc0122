/*
 * Keeps one process-wide table that maps a component's own text to the text shown in its place,
 * and falls back to the text itself when no entry exists. The table is filled from the Portuguese
 * table or emptied, and each of those rings TAvisoTextos so listeners read their texts again.
 */
#include "session/textos_componentes.h"

#include <QHash>

namespace {

QHash<QString, QString>& replacements() {
    static QHash<QString, QString> table;
    return table;
}

}  // namespace

QString TextoComponente(const QString& Recurso) { return replacements().value(Recurso, Recurso); }

void DefineTextoComponente(const QString& Recurso, const QString& Texto) { replacements().insert(Recurso, Texto); }

void AplicaTextosPortugues() {
    for (const TTextoComponente& row : TabelaTextosPortugues())
        DefineTextoComponente(QString::fromUtf16(row.Recurso), QString::fromUtf16(row.Texto));
    emit TAvisoTextos::Instancia().TextosAlterados();
}

void LimpaTextosComponentes() {
    replacements().clear();
    emit TAvisoTextos::Instancia().TextosAlterados();
}

// Each button's default caption is looked up as a Recurso, so a replacement set for that caption
// is what the button shows.
ui::ButtonTexts TextosBotoesDialogo() {
    ui::ButtonTexts texts;
    for (ui::Button button : ui::AllButtons())
        texts[button] = TextoComponente(ui::DefaultButtonText(button));
    return texts;
}

TAvisoTextos& TAvisoTextos::Instancia() {
    static TAvisoTextos instance;
    return instance;
}
