#pragma once

#include <QDialog>

#include "platform/rtl/date_time.h"

class QLabel;
class QPushButton;

// The month picker of the month/year edit: a borderless box with the year between a previous and a next
// button and twelve month buttons. VData holds the first day of the month in hand; a month button sets it to
// that month of the year shown and closes with OK; Escape closes without a choice.
class TFCalMes : public QDialog {
    Q_OBJECT
public:
    explicit TFCalMes(QWidget* AOwner = nullptr);

    QPushButton* BtnAnoAnt;
    QPushButton* BtnProxAno;
    QLabel* LblAno;
    QPushButton *BtnJan, *BtnFev, *BtnMar, *BtnAbr, *BtnMai, *BtnJun, *BtnJul, *BtnAgo, *BtnSet, *BtnOut, *BtnNov,
        *BtnDez;
    QPushButton* BtnOk; // hidden; closes with OK
    rtl::TDateTime VData = 0;

    // The twelve month buttons, January first.
    QList<QPushButton*> BotoesMes() const;
    // Shows the year of VData.
    void MostraAno();

    void FormShow();
    void BtnAnoAntClick();
    void BtnProxAnoClick();
    void BtnMesClick(QPushButton* Sender);
    void FormKeyDown(int Key);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
