#include "platform/ui/platform_locale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

#include "platform/ui/application_filter.h"

namespace ui {

namespace {

// Qt's own widgets that take the platform's locale (by class name: the print dialogs live in a library the
// platform does not link). Their child widgets inherit it; a dialog they open is a window and comes here itself.
const char* const kWidgetsQt[] = {"QCalendarWidget",  "QFileDialog",         "QAbstractPrintDialog",
                                  "QPageSetupDialog", "QPrintPreviewDialog", "QPrintPropertiesDialog"};

bool WidgetQt(const QObject* o) {
    for (const char* classe : kWidgetsQt)
        if (o->inherits(classe)) return true;
    return false;
}

enum ColunaArquivo { ColTamanho = 1, ColTipo = 2, ColData = 3 };

// Qt's file dialog draws its entries with a file system model when it shows its own widgets (not the desktop's
// dialog): the model's sizes and dates follow the machine's locale, so the dialog gets the platform's model.
void UsaModeloPlataforma(QFileDialog* dialogo) {
    if (dialogo->proxyModel() || !dialogo->findChild<QTreeView*>(QStringLiteral("treeView"))) return;
    dialogo->setProxyModel(new FileDialogModel(dialogo));
}

// Qt sizes the type and date columns for its own short texts (or as the user left them, which it restores after
// the dialog is polished): they are widened as the dialog shows, to show the platform's texts whole.
void AlargaColunas(QFileDialog* dialogo) {
    auto* lista = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!lista || !qobject_cast<FileDialogModel*>(dialogo->proxyModel())) return;
    QHeaderView* cabecalho = lista->header();
    const QFontMetrics medida(lista->font());
    const int folga =
        2 * lista->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho) + 2 * medida.averageCharWidth();
    for (const auto& [coluna, amostra] : {std::pair{ColTipo, "Arquivo XLSX"}, {ColData, "30/12/2026 23:59"}}) {
        const QString titulo = lista->model()->headerData(coluna, Qt::Horizontal).toString();
        const int largura = qMax(medida.horizontalAdvance(QLatin1String(amostra)), medida.horizontalAdvance(titulo));
        cabecalho->resizeSection(coluna, qMax(cabecalho->sectionSize(coluna), largura + folga));
    }
}

class PlatformLocaleFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish && WidgetQt(o)) {
            auto* w = static_cast<QWidget*>(o);
            if (!w->testAttribute(Qt::WA_SetLocale)) w->setLocale(PlatformLocale());
            if (auto* dialogo = qobject_cast<QFileDialog*>(w)) UsaModeloPlataforma(dialogo);
        } else if (e->type() == QEvent::Show) {
            if (auto* dialogo = qobject_cast<QFileDialog*>(o)) AlargaColunas(dialogo);
        }
        return false;
    }
};

} // namespace

QLocale PlatformLocale() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

void InstallPlatformLocale() {
    InstallApplicationFilter<PlatformLocaleFilter>(QStringLiteral("PlatformLocale"));
}

QVariant FileDialogModel::data(const QModelIndex& index, int role) const {
    const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
    const int coluna = index.column();
    if (role != Qt::DisplayRole || !arquivos || coluna < ColTamanho || coluna > ColData)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex origem = mapToSource(index);
    const QLocale local = PlatformLocale();
    switch (coluna) {
    case ColTamanho:
        if (arquivos->isDir(origem)) break;
        return local.formattedDataSize(arquivos->size(origem));
    case ColTipo: {
        if (arquivos->isDir(origem)) return QStringLiteral("Pasta");
        if (QLocale().name() == local.name()) break;
        const QString extensao = arquivos->fileInfo(origem).suffix().toUpper();
        return extensao.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + extensao;
    }
    case ColData: {
        const QDateTime quando = arquivos->lastModified(origem);
        if (!quando.isValid()) break;
        return local.toString(quando, QLocale::ShortFormat);
    }
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace ui
