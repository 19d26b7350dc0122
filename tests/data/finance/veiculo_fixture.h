#pragma once

// The harness of the new-vehicle tests: the title scenario with the vehicle scenario on top (cenarios/veiculo.sql),
// the module open with its follow-ups and cost-formula titles run as written, the shared-vehicle library's data
// file, and cases run inside a transaction of the test that is rolled back after each.

#include <QDir>
#include <QFile>
#include <functional>

#include "tests/data/finance/fixture.h"

class VeiculoFixture : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("titulos");
        Semeia("veiculo");
        M().SeguimentosReais = true;
    }
    TModuloAberto& M() { return Modulo<TModuloAberto>(); }

    // The clock moves on by the pauses taken (the messages' times then differ as they would).
    rtl::ScopedClock relogioQueAnda{[this] {
        int ms = 0;
        for (int e : esperas)
            ms += e;
        return QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33)).addMSecs(ms);
    }};

    // The shared-vehicle library's data file.
    void Veiculos(const QByteArray& json) {
        QFile f(QDir(pasta.path()).filePath("veiculos.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }

    // Runs the statements and then the case inside a transaction of the test, rolled back afterwards.
    void NoCaso(const QStringList& preparo, const std::function<void()>& caso) {
        conexao->SQLConnection->StartTransaction();
        for (const QString& c : preparo)
            conexao->SQLConnection->ExecuteDirect(c);
        caso();
        conexao->SQLConnection->Rollback();
        mensagens.clear();
        esperas.clear();
    }
};
