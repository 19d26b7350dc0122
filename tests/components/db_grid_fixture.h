#pragma once

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "components/data_source.h"
#include "components/db_grid_zubo.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/qt_print.h"

namespace gridtest {

// While it lives, runs the action once on the first modal dialog of type T that opens (nested event loops
// included); `aberto` tells whether one did.
template <class T> class AoAbrir {
public:
    explicit AoAbrir(std::function<void(T*)> acao) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, acao] {
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer_.stop();
                aberto = true;
                acao(w);
            }
        });
        timer_.start();
    }
    bool aberto = false;

private:
    QTimer timer_;
};

// A form "frmTeste" showing a grid "grdItens" over a data source.
struct GradeNaTela {
    QWidget form;
    TDataSource fonte;
    TDBGridZubo* grid;

    GradeNaTela() {
        form.setObjectName("frmTeste");
        grid = new TDBGridZubo(&form, "grdItens");
        grid->resize(420, 220);
        form.resize(420, 220);
        grid->SetDataSource(&fonte);
    }
    void Mostra() {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        Processa();
    }
    // The mouse on the title of a data column (index as shown) or on a data cell, on the view that shows it.
    void ClicaTitulo(int coluna, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        QTableView* v = coluna < grid->FixedCols() - 1 ? grid->FrozenView() : grid;
        QHeaderView* h = v->horizontalHeader();
        const int l = h->logicalIndex(coluna);
        QTest::mouseClick(h->viewport(), b, m, QPoint(h->sectionViewportPosition(l) + h->sectionSize(l) / 2, h->height() / 2));
        Processa();
    }
    void ClicaCelula(int linha, int coluna, Qt::MouseButton b = Qt::LeftButton) {
        QTableView* v = coluna < grid->FixedCols() - 1 ? grid->FrozenView() : grid;
        const int l = v->horizontalHeader()->logicalIndex(coluna);
        QTest::mouseClick(v->viewport(), b, {},
                          QPoint(v->columnViewportPosition(l) + v->columnWidth(l) / 2,
                                 v->rowViewportPosition(linha) + v->rowHeight(linha) / 2));
        Processa();
    }
    QStringList Titulos() const {
        QStringList t;
        for (int i = 0; i < grid->ColumnCount(); ++i) t << grid->ColumnTitle(i);
        return t;
    }
    QStringList Campos() const {
        QStringList t;
        for (int i = 0; i < grid->ColumnCount(); ++i) t << grid->ColumnFieldName(i);
        return t;
    }
    QList<int> Larguras() const {
        QList<int> t;
        for (int i = 0; i < grid->ColumnCount(); ++i) t << grid->ColumnWidth(i);
        return t;
    }
};

} // namespace gridtest
