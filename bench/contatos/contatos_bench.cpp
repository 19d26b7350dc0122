// The distribution of contacts to 2,000 customers over 5 sellers in turn (DistribuiContatos, no campaign, each
// contact committed as it is opened) beside the same statements written by hand: per contact the numbering
// (update and read of the numerator, in a transaction of its own) and the insert of the contact, committed,
// run by bare prepared QSqlQuery on an identical copy of the database, in the same run.
//
// Size: BENCH_CONTATOS_CLIENTES (environment) changes the default.

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

#include "bench/ratio_reporter.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/sysutils.h"
#include "tests/support/sessao_geral.h"
#include "tests/support/test_database.h"

namespace {

// The number of customers: 2,000 unless BENCH_CONTATOS_CLIENTES gives another; both contact rates
// below multiply the iterations by it.
const int kClientes = bench::EnvironmentSize("BENCH_CONTATOS_CLIENTES", 2000);
// Seller v is tied to user 100 + v, and the hand-written run gives customer c to seller (c - 1) %
// 5 + 1, so customer 7 goes to seller 2.
constexpr int kVendedores = 5;

// State shared by both benchmarks and built once through B(): it seeds the sellers, copies the
// database before the session opens and prepares the packets the distribution reads.
struct Base : testsupport::SessaoGeral {
    using SessaoGeral::geral;
    using SessaoGeral::conexao;
    testsupport::TestDatabase banco;
    // Made empty, then its file is replaced by a copy of banco once the sellers are committed.
    testsupport::TestDatabase copia{testsupport::TestDatabase::Content::Empty};
    QTemporaryDir pasta;
    // The copy's connection, used only by Puro; the session stays on banco, so neither run sees
    // the other's contacts or numerator.
    QSqlDatabase puro;
    dal::TDataPacket clientes, vendedoresClientes;
    // The seller numbers, one per line, as DistribuiContatos receives them.
    QString lista;

    Base() {
        QString sql;
        for (int v = 1; v <= kVendedores; ++v) {
            sql += QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN) values (%1, 'VEND%1');\n").arg(100 + v);
            sql += QStringLiteral("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO)"
                                  " values (1, 1, %1, %2, 5);\n")
                       .arg(v)
                       .arg(100 + v);
            lista += QString::number(v) + QLatin1Char('\n');
        }
        banco.isql(sql + QStringLiteral("commit;\n"));
        // QFile::copy does not overwrite an existing file, so the copy's file is removed first.
        QFile::remove(copia.path());
        // Taken after the sellers' commit and before the session opens, so both databases hold the
        // same sellers and no contact.
        if (!QFile::copy(banco.path(), copia.path())) throw std::runtime_error("cannot copy the database");
        if (!AbreSessao(banco.path(), pasta.path())) throw std::runtime_error("cannot open the session");
        // A fixed processing date rather than the current one.
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 4));
        puro = copia.open(QStringLiteral("puro"));

        // Only CLIENTE gets a value, 1 to kClientes; the other integer fields and CHASSI stay
        // null.
        dal::TClientDataSet cds;
        for (const char* f : {"CLIENTE", "TIPO_REVISAO_SERVICO", "EMPRESA_ORIGEM", "REVENDA_ORIGEM"})
            cds.FieldDefs().Add(QLatin1String(f), dal::ftInteger);
        cds.FieldDefs().Add(QStringLiteral("CHASSI"), dal::ftString, 25);
        cds.CreateDataSet();
        for (int c = 1; c <= kClientes; ++c) {
            cds.Append();
            cds.FieldByName(QStringLiteral("CLIENTE"))->SetAsInteger(c);
            cds.Post();
        }
        clientes = cds.Data();
        // The seller-customer packet has its columns but no rows.
        dal::TClientDataSet vc;
        for (const char* f : {"EMPRESA", "REVENDA", "VENDEDOR", "CLIENTE"})
            vc.FieldDefs().Add(QLatin1String(f), dal::ftInteger);
        vc.CreateDataSet();
        vendedoresClientes = vc.Data();
    }

    // The hand-written statements of one contact, committed as the distribution commits them.
    QString Puro(int cliente, int vendedor) {
        // First transaction, the numerator: the update adds 1 and, when a row matched, the select
        // reads the new value back, so the contact takes that value minus 1 (42 read back gives
        // contact 41).
        puro.transaction();
        QSqlQuery u(puro);
        u.prepare(QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = coalesce(PROXIMO_NUMERO, 1) + ? where"
                                 " EMPRESA = ? and REVENDA = ? and NUMERADOR = ? and TABELA = ?"));
        // Bound in placeholder order: the increment, company, dealer, numerator, table.
        for (const QVariant& v : {QVariant(1), QVariant(1), QVariant(1), QVariant("CONTATO"), QVariant("CAC_CONTATO")})
            u.addBindValue(v);
        if (!u.exec()) return u.lastError().text();
        qint64 numero = 1;
        if (u.numRowsAffected() > 0) {
            QSqlQuery s(puro);
            s.prepare(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = ? and REVENDA = ?"
                                     " and NUMERADOR = ? and TABELA = ?"));
            for (const QVariant& v : {QVariant(1), QVariant(1), QVariant("CONTATO"), QVariant("CAC_CONTATO")})
                s.addBindValue(v);
            // Any failure returns the driver's error text, which BM_SQLPuro turns into a skipped
            // benchmark.
            if (!s.exec() || !s.next()) return s.lastError().text();
            numero = s.value(0).toLongLong() - 1;
        } else {
            // No numerator row yet: the contact keeps number 1 and the row is created with 2 as
            // the next.
            QSqlQuery i(puro);
            i.prepare(QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
                                     " values (1, 1, 'CONTATO', 'CAC_CONTATO', 2)"));
            if (!i.exec()) return i.lastError().text();
        }
        puro.commit();
        // Second transaction: the contact itself, committed at once.
        puro.transaction();
        QSqlQuery i(puro);
        i.prepare(
            QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, SITUACAO, DES_CONTATO,"
                           " ATIVO_PASSIVO, DEPARTAMENTO, TIPO_CONTATO, SUB_TIPO_CONTATO, USUARIO_ABRIU,"
                           " USUARIO_ENCAMINHADO_ORIGINAL, USUARIO_ENCAMINHADO, CLIENTE, FORMA_CONTATO,"
                           " FORMA_CADASTRO, ANO_AGENDAMENTO, MES_AGENDAMENTO, ORIGEM_TRAFEGO, ORIGEM) values"
                           " (?, ?, ?, ?, 'A', ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?, ?, ?, ?)"));
        // In placeholder order: company, dealer, number, now, description, department 5, type 1,
        // subtype 2, the three user columns all the seller's user 100 + vendedor, customer, form
        // 3, year 0, month 0, traffic origin 4, origin "V".
        for (const QVariant& v : {QVariant(1), QVariant(1), QVariant(numero), QVariant(QDateTime::currentDateTime()),
                                  QVariant("GERADO"), QVariant(5), QVariant(1), QVariant(2), QVariant(100 + vendedor),
                                  QVariant(100 + vendedor), QVariant(100 + vendedor), QVariant(cliente), QVariant(3),
                                  QVariant(0), QVariant(0), QVariant(4), QVariant("V")})
            i.addBindValue(v);
        if (!i.exec()) return i.lastError().text();
        puro.commit();
        // An empty string means the contact was written.
        return {};
    }
};

// Built on the first call, which main makes through RunComparing's setup callback, ahead of the
// timed runs.
Base& B() {
    static Base base;
    return base;
}

void BM_DistribuiContatos(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        b.geral->DistribuiContatos(b.clientes, b.vendedoresClientes, QStringLiteral("V"), QString(), QString(), b.lista,
                                   QString(), QStringLiteral("A"), QString(), QStringLiteral("GERADO"), 0, 1, 2, 3, 4,
                                   2024, 5, 0, false, false, 0, TdmGeral::teTodos, TdmGeral::peUltimoUsuario,
                                   QString());
    // Contacts per second of real time; three iterations over 2,000 customers count 6,000 contacts
    // against the elapsed time.
    state.counters["contatos/s"] =
        benchmark::Counter(double(state.iterations()) * kClientes, benchmark::Counter::kIsRate);
}

void BM_SQLPuro(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        for (int c = 1; c <= kClientes; ++c) {
            const QString erro = b.Puro(c, (c - 1) % kVendedores + 1);
            if (!erro.isEmpty()) {
                // The first failing statement stops this benchmark with the database's message,
                // before its counter is set.
                state.SkipWithError(erro.toStdString().c_str());
                return;
            }
        }
    state.counters["contatos/s"] =
        benchmark::Counter(double(state.iterations()) * kClientes, benchmark::Counter::kIsRate);
}

// UseRealTime measures wall time, which includes the time spent waiting on the database engine,
// not only this process's CPU time.
BENCHMARK(BM_DistribuiContatos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SQLPuro)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is already chosen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunComparing(
        &argc, argv,
        "Generating " + std::to_string(kClientes) + " customers and " + std::to_string(kVendedores) + " sellers",
        [] { B(); }, "distribution / bare SQL", "distribute the contacts", "BM_DistribuiContatos", "BM_SQLPuro");
}
