#pragma once

// Portuguese texts of our own components: grids and their customisation, the filter builder, editors, date
// pickers, print and export dialogs, the clipboard menu and the message-box buttons. A component asks for
// each of its own (English) texts through TextoComponente and shows what comes back: the Portuguese text
// once the session object has put the table in place, the text itself before that or when none is set.

#include <QObject>
#include <QString>
#include <span>

#include "platform/ui/dialog_service.h"

// One row of the table: a component's own text and the text shown in its place.
struct TTextoComponente {
    const char16_t* Recurso;
    const char16_t* Texto;
};

// The Portuguese table, in the order it is applied (a later row for the same text wins).
std::span<const TTextoComponente> TabelaTextosPortugues();

// The text to show for `Recurso`.
QString TextoComponente(const QString& Recurso);
// Sets (or overwrites) the text shown for `Recurso`.
void DefineTextoComponente(const QString& Recurso, const QString& Texto);
// Applies the whole Portuguese table, then tells the components already listening.
void AplicaTextosPortugues();
// Forgets every replacement (components show their own texts again), then tells the listeners.
void LimpaTextosComponentes();

// Captions of the message-box buttons under the texts in force ("&Sim", "&Não", "Cancelar", ...).
ui::ButtonTexts TextosBotoesDialogo();

// Components that keep texts (date editors with their words, say) connect here to read them again.
class TAvisoTextos : public QObject {
    Q_OBJECT
public:
    static TAvisoTextos& Instancia();
signals:
    void TextosAlterados();
};
