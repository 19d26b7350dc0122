#pragma once

#include <QIdentityProxyModel>
#include <QLocale>

namespace ui {

// Portuguese (Brazil): the language of the platform's own widgets, whatever the machine's locale.
QLocale PlatformLocale();

// Gives Qt's own calendars and dialogs (file, print, print properties, page set-up, print preview) the platform's
// locale as each is polished, once per application: month and day names, units and numbers of those widgets. A
// file dialog drawn by Qt's widgets also gets a FileDialogModel. Nothing else takes this locale: the program's
// own reading and writing of numbers and dates keeps its fixed formats, and Qt's default locale stays the
// machine's.
void InstallPlatformLocale();

// The entries of a file dialog as the platform shows them: sizes and modification dates in the platform's locale
// (Qt writes them in the machine's), "Pasta" for a folder and, unless the machine speaks Portuguese (Brazil) and
// Qt already names the file's kind in it, "Arquivo" and the extension for a file.
class FileDialogModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace ui
