/*
 * A frameless month picker. A bold year label sits between previous-year and next-year buttons,
 * above a 4×3 grid of month buttons, and VData holds the chosen date. The year buttons move VData
 * by twelve months through SomaMes and refresh the label with MostraAno. A month button sets VData
 * to day 1 of that month in VData's year, then accepts through a hidden OK button. Each show
 * replaces the month captions and tooltips with locale month names, and Escape rejects.
 */
#include "components/cal_mes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

TFCalMes::TFCalMes(QWidget* AOwner) : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FCalMes"));
    setWindowTitle(QStringLiteral("Calendario"));
    // The size fits the grid: the columns start at 2, 48, 94 and 140 and end at 186, the rows
    // start at 28, 74 and 120 and end at 166.
    setFixedSize(187, 172);
    setAutoFillBackground(true);
    QPalette cores = palette();
    cores.setColor(QPalette::Window, QColor(0x99, 0xb4, 0xd1)); // active caption colour
    setPalette(cores);

    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        // No button takes keyboard focus, so key presses go to the dialog's keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    BtnAnoAnt = botao("BtnAnoAnt", QStringLiteral("<<"));
    BtnAnoAnt->setGeometry(2, 2, 40, 24);
    BtnAnoAnt->setToolTip(QStringLiteral("Ano anterior"));
    BtnProxAno = botao("BtnProxAno", QStringLiteral(">>"));
    BtnProxAno->setGeometry(145, 2, 40, 24);
    BtnProxAno->setToolTip(QStringLiteral("Próximo Ano"));
    LblAno = new QLabel(this);
    LblAno->setObjectName(QStringLiteral("LblAno"));
    LblAno->setGeometry(44, 2, 99, 24);
    LblAno->setAlignment(Qt::AlignCenter);
    QFont negrito = LblAno->font();
    negrito.setBold(true);
    LblAno->setFont(negrito);

    const char* nomes[] = {"BtnJan", "BtnFev", "BtnMar", "BtnAbr", "BtnMai", "BtnJun",
                           "BtnJul", "BtnAgo", "BtnSet", "BtnOut", "BtnNov", "BtnDez"};
    const char* legendas[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    QPushButton** campos[] = {&BtnJan, &BtnFev, &BtnMar, &BtnAbr, &BtnMai, &BtnJun,
                              &BtnJul, &BtnAgo, &BtnSet, &BtnOut, &BtnNov, &BtnDez};
    for (int m = 0; m < 12; ++m) {
        QPushButton* b = botao(nomes[m], QLatin1String(legendas[m]));
        // The month index picks the cell: m = 5 (JUN) is column 5 % 4 = 1 and row 5 / 4 = 1, at
        // (48, 74).
        b->setGeometry(2 + (m % 4) * 46, 28 + (m / 4) * 46, 46, 46);
        connect(b, &QPushButton::clicked, this, [this, b] { BtnMesClick(b); });
        *campos[m] = b;
    }
    BtnOk = botao("BtnOk", QStringLiteral("OK"));
    // Never shown; a month click accepts by clicking it.
    BtnOk->hide();
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnAnoAnt, &QPushButton::clicked, this, [this] { BtnAnoAntClick(); });
    connect(BtnProxAno, &QPushButton::clicked, this, [this] { BtnProxAnoClick(); });
}

QList<QPushButton*> TFCalMes::BotoesMes() const {
    return {BtnJan, BtnFev, BtnMar, BtnAbr, BtnMai, BtnJun, BtnJul, BtnAgo, BtnSet, BtnOut, BtnNov, BtnDez};
}

void TFCalMes::MostraAno() {
    LblAno->setText(QString::number(Ano(VData)));
}

void TFCalMes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFCalMes::FormShow() {
    const QList<QPushButton*> botoes = BotoesMes();
    for (int m = 0; m < 12; ++m) {
        // The year 2000 only carries the month. "mmm" gives the upper-cased short name for the
        // caption and "mmmm" the full name for the tooltip, replacing the fixed captions set in
        // the constructor.
        const rtl::TDateTime dia = rtl::EncodeDate(2000, m + 1, 1);
        botoes[m]->setText(rtl::FormatDateTime(QStringLiteral("mmm"), dia).toUpper());
        botoes[m]->setToolTip(rtl::FormatDateTime(QStringLiteral("mmmm"), dia));
    }
    BtnAnoAnt->setToolTip(QStringLiteral("Ano anterior"));
    BtnProxAno->setToolTip(QStringLiteral("Próximo ano"));
}

void TFCalMes::BtnAnoAntClick() {
    VData = SomaMes(VData, -12);
    MostraAno();
}

void TFCalMes::BtnProxAnoClick() {
    VData = SomaMes(VData, 12);
    MostraAno();
}

void TFCalMes::BtnMesClick(QPushButton* Sender) {
    // A sender that is not a month button gives indexOf -1, so mes is 0 and nothing changes.
    const int mes = int(BotoesMes().indexOf(Sender)) + 1;
    if (mes < 1) return;
    VData = rtl::EncodeDate(Ano(VData), mes, 1);
    BtnOk->click();
}

void TFCalMes::FormKeyDown(int Key) {
    if (Key == Qt::Key_Escape) reject();
}

void TFCalMes::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event->key());
    // Escape is not passed on to QDialog, so reject runs only once, through FormKeyDown.
    if (event->key() != Qt::Key_Escape) QDialog::keyPressEvent(event);
}
