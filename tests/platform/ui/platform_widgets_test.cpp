// Qt's own calendars and dialogs in Portuguese on a machine whose locale is not (the tests run under C), and
// the wheel that scrolls a page without changing the controls it passes over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/ui/application.h"

using namespace ui;

namespace {

// Sends one vertical wheel event to the widget's center. sendEvent delivers it synchronously, so
// its effect can be checked right after the call. The default -120 is one notch down and 120 is
// one notch up.
void RodaSobre(QWidget* w, int passo = -120) {
    const QPointF meio = QRectF(w->rect()).center();
    QWheelEvent e(meio, w->mapToGlobal(meio), QPoint(), QPoint(0, passo), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(PlatformLocale, CalendarsShowPortugueseMonthAndDayNames) {
    // The premise is guarded here: on a Portuguese machine the Portuguese texts below would prove
    // nothing about LoadPlatformTranslations.
    ASSERT_NE(QLocale::system().language(), QLocale::Portuguese)
        << "the test needs a machine locale of another language";
    LoadPlatformTranslations();
    QCalendarWidget calendario;
    calendario.setSelectedDate(QDate(2026, 12, 14));
    calendario.show();
    EXPECT_EQ(calendario.findChild<QToolButton*>("qt_calendar_monthbutton")->text(), "dezembro");
    // Row 0 of the calendar's model holds the weekday header. Empty header cells are dropped so
    // that only the seven day names are compared.
    const QAbstractItemModel* dias = calendario.findChild<QTableView*>("qt_calendar_calendarview")->model();
    QStringList nomes;
    for (int c = 0; c < dias->columnCount(); ++c)
        nomes << dias->index(0, c).data().toString();
    nomes.removeAll(QString());
    EXPECT_EQ(nomes, QStringList({"dom.", "seg.", "ter.", "qua.", "qui.", "sex.", "sáb."}));

    // The calendar of Qt's date edit too; widgets of the program's own keep the machine's locale, and so does
    // Qt's default.
    QDateEdit data;
    data.setCalendarPopup(true);
    data.calendarWidget()->ensurePolished();
    // Only Qt's calendar popup switches to pt_BR. The date edit, the default QLocale and the spin
    // box stay on the machine's C locale, which is why 1.5 shows as "1.50" with a dot.
    EXPECT_EQ(data.calendarWidget()->locale().name(), "pt_BR");
    EXPECT_EQ(data.locale().name(), QLocale::system().name());
    QDoubleSpinBox valor;
    valor.setValue(1.5);
    EXPECT_EQ(valor.text(), "1.50");
    EXPECT_EQ(QLocale().name(), QLocale::system().name());
}

TEST(PlatformLocale, FileDialogWritesTypesSizesAndDatesInPortuguese) {
    LoadPlatformTranslations();
    QTemporaryDir pasta;
    ASSERT_TRUE(QDir(pasta.path()).mkdir("notas"));
    {
        QFile f(pasta.filePath("lote.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1536 bytes is 1.5 KiB, which the Portuguese dialog must write as "1,50 KiB" with a
        // decimal comma. The fixed modification time makes the date column predictable.
        f.write(QByteArray(1536, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)), QFileDevice::FileModificationTime));
    }
    QFileDialog dialogo(nullptr, "Abrir", pasta.path());
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setViewMode(QFileDialog::Detail);
    const auto* lista = dialogo.findChild<QTreeView*>("treeView");
    // Narrow columns, as Qt sizes them for its own texts or restores them from a user's settings.
    for (int c : {2, 3})
        lista->header()->resizeSection(c, 30);
    dialogo.show();
    const QAbstractItemModel* modelo = lista->model();
    QMap<QString, QStringList> linhas;
    // The file model fills in asynchronously, so the lambda rereads every row, keyed by the name
    // in column 0. It reports ready only once the file's date column and the folder's row are both
    // present, and qWaitFor polls it for up to 20 seconds.
    const auto le = [&] {
        linhas.clear();
        for (int r = 0; r < modelo->rowCount(lista->rootIndex()); ++r) {
            QStringList colunas;
            for (int c = 0; c < 4; ++c)
                colunas << modelo->index(r, c, lista->rootIndex()).data().toString();
            linhas[colunas[0]] = colunas;
        }
        return linhas.value("lote.txt").value(3).size() > 0 && linhas.contains("notas");
    };
    ASSERT_TRUE(QTest::qWaitFor(le, 20000));
    EXPECT_EQ(linhas["notas"][2], "Pasta");
    EXPECT_EQ(linhas["lote.txt"], QStringList({"lote.txt", "1,50 KiB", "Arquivo TXT", "14/12/2026 10:30"}));
    EXPECT_EQ(modelo->headerData(3, Qt::Horizontal).toString(), "Data de modificação");
    // Whole in their columns.
    for (int c : {2, 3})
        EXPECT_GT(lista->header()->sectionSize(c), lista->fontMetrics().horizontalAdvance(linhas["lote.txt"][c])) << c;
}

TEST(PlatformLocale, PageSetupWritesItsMarginsInPortuguese) {
    LoadPlatformTranslations();
    QPrinter impressora;
    QPageSetupDialog dialogo(&impressora);
    dialogo.show();
    const QList<QDoubleSpinBox*> margens = dialogo.findChildren<QDoubleSpinBox*>();
    ASSERT_FALSE(margens.isEmpty());
    for (const QDoubleSpinBox* m : margens)
        EXPECT_TRUE(m->text().contains(',')) << m->objectName().toStdString() << " " << m->text().toStdString();
}

TEST(WheelGuard, AnUnfocusedControlLetsThePageScrollAndAFocusedOneTakesTheWheel) {
    // The 2000 px spacing added below makes the page taller than the 300 px area, so the area can
    // scroll.
    InstallWheelGuard();
    QScrollArea area;
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    auto* foco = new QLineEdit;
    auto* lista = new QComboBox;
    lista->addItems({"UM", "DOIS", "TRES"});
    lista->setCurrentIndex(1);
    auto* inteiro = new QSpinBox;
    inteiro->setValue(5);
    auto* real = new QDoubleSpinBox;
    real->setValue(5);
    auto* data = new QDateEdit(QDate(2026, 12, 14));
    auto* cursor = new QSlider(Qt::Horizontal);
    cursor->setValue(50);
    for (QWidget* w : std::initializer_list<QWidget*>{foco, lista, inteiro, real, data, cursor})
        l->addWidget(w);
    l->addSpacing(2000);
    area.setWidget(pagina);
    area.resize(300, 300);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    // Focus goes to the line edit so that none of the controls tested with the wheel has focus.
    foco->setFocus();

    for (QWidget* w : std::initializer_list<QWidget*>{lista, inteiro, real, data, cursor}) {
        SCOPED_TRACE(w->metaObject()->className());
        // The wheel goes down, then up, then down. A control that took the wheel would end one
        // step away from where it started, so the unchanged values below show that all three
        // events passed through it.
        RodaSobre(w);
        RodaSobre(w, 120);
        RodaSobre(w);
        EXPECT_NE(w->focusPolicy(), Qt::WheelFocus);
    }
    EXPECT_EQ(lista->currentIndex(), 1);
    EXPECT_EQ(inteiro->value(), 5);
    EXPECT_EQ(real->value(), 5);
    EXPECT_EQ(data->date(), QDate(2026, 12, 14));
    EXPECT_EQ(cursor->value(), 50);
    EXPECT_TRUE(foco->hasFocus());

    // The page itself scrolls; a control the user clicked into takes the wheel.
    RodaSobre(area.viewport());
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    // Once a control has focus, one notch down moves the combo from index 1 to index 2.
    lista->setFocus();
    RodaSobre(lista);
    EXPECT_EQ(lista->currentIndex(), 2);
}
