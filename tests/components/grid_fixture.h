#pragma once

#include <QCoreApplication>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/scripted_dialogs.h"

namespace gridtest {

struct Campo {
    QString nome;
    dal::TFieldType tipo;
    int tamanho = 0;
};

// An in-memory data set with the given columns and rows.
inline dal::TClientDataSet* Dados(QObject* owner, const QList<Campo>& campos, const QList<QVariantList>& linhas) {
    auto* ds = new dal::TClientDataSet(owner);
    for (const Campo& c : campos) ds->FieldDefs().Add(c.nome, c.tipo, c.tamanho);
    ds->CreateDataSet();
    for (const QVariantList& l : linhas) {
        ds->Append();
        for (int i = 0; i < l.size(); ++i) ds->Fields()[i]->SetValue(l[i]);
        ds->Post();
    }
    ds->First();
    return ds;
}

// A grid on screen whose master view has under each row a detail level of the moves ("tvMovimentos": the QTD of
// the detail data set's rows whose key field holds the master row's).
inline void MostraComMovimentos(TcxDBGridZubo& grade, TcxGridDBTableView* mestre, TDataSource& movimentos,
                                const QString& chave, int largura, int altura) {
    auto* detalhe = new TcxGridDBTableView(nullptr, QStringLiteral("tvMovimentos"));
    detalhe->CreateColumn("colQtd", "QTD", "Qtd");
    detalhe->MasterKeyFieldNames = chave;
    detalhe->DetailKeyFieldNames = chave;
    detalhe->SetDataSource(&movimentos);
    grade.AddDetailLevel(grade.AddLevel(mestre), detalhe);
    grade.RestauraConfig = false;
    grade.resize(largura, altura);
    grade.show();
}

inline void Processa() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace gridtest
