// A scope run of the periodic-service schedule (no chassis, no filter) over a generated database: 20,000 followed
// vehicles of ten models, 12 cycle items each, a third with a realised revision in a work order. Beside it, the
// same statement texts run directly by isql-fb on an identical copy, in one transaction: the texts the rebuild
// executes, with the values of the per-row corrections written in (the rebuild built with literal values on a
// scratch copy, its statements caught by the connection's trace listener). Each iteration starts from the
// generated database again.
//
// Size: BENCH_PERIODICOS_VEICULOS (environment) changes the default.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

#include "bench/ratio_reporter.h"
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/functions/periodicos_sql.h"
#include "platform/rtl/date_time.h"
#include "session/aplicacao.h"
#include "tests/support/test_database.h"

namespace {

// Vehicles generated, 20000 unless BENCH_PERIODICOS_VEICULOS is set; also reported as the veiculos
// counter.
const int kVeiculos = bench::EnvironmentSize("BENCH_PERIODICOS_VEICULOS", 20000);

// gerada is generated once and only ever copied from. trabalho is an empty test database whose
// file is replaced by a copy of gerada before each use.
struct Base {
    testsupport::TestDatabase gerada;
    testsupport::TestDatabase trabalho{testsupport::TestDatabase::Content::Empty};
    TAplicacao aplicacao;
    QString roteiro; // the isql script
    // Count of statements caught from the rebuild, reported by both benchmarks as the comandos
    // counter.
    int comandos = 0;

    Base() {
        // The global application is pointed at this member before any server call. The processing
        // date is fixed at 2024-06-15, so the schedule does not change with the day of the run.
        Aplicacao = &aplicacao;
        aplicacao.SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao.SetEmpresa(1);
        aplicacao.SetRevenda(1);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2024, 6, 15));
        // Ten models M0 to M9, each with years 2018–2020 on cycle table 10 (REVISAO_RESETA_DATA
        // 'S') and 2021–2025 on table 20. Twelve items per table sit at t × 10000 km and t × 6
        // months, item 12 having no months. Vehicle i gets model mod(i,10) and year 2018 +
        // mod(i,8), so vehicle 3 is M3, 2021, table 20. Every third vehicle gets a work order 200
        // days after its sale, with service 1.
        gerada.isql(
            QStringLiteral(
                "insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, 'F', 'MARCA1');\n"
                "insert into OFI_CICLO_TAB_PERIODICOS (ID, REVISAO_RESETA_DATA) values (10, 'S');\n"
                "insert into OFI_CICLO_TAB_PERIODICOS (ID, REVISAO_RESETA_DATA) values (20, 'N');\n"
                "set term ^ ;\n"
                "execute block as declare i integer = 0; declare t integer; begin\n"
                "  while (i < 10) do begin\n"
                "    insert into VEI_MODELO (EMPRESA, MODELO, FAMILIA) values (1, 'M' || :i, 'F');\n"
                "    insert into OFI_CICLO_MODELO (ID, DES_FAMILIA, MARCA, MODELO) values (:i + 1, 'FAMILIA', "
                "'MARCA1', 'M' || :i);\n"
                "    insert into OFI_CICLO_MODELO_ANO (ID, ID_CICLO_MODELO, ID_PERIODICO, ANO_INI, ANO_FIM) "
                "values (2 * :i + 1, :i + 1, 10, 2018, 2020);\n"
                "    insert into OFI_CICLO_MODELO_ANO (ID, ID_CICLO_MODELO, ID_PERIODICO, ANO_INI, ANO_FIM) "
                "values (2 * :i + 2, :i + 1, 20, 2021, 2025);\n"
                "    i = i + 1;\n"
                "  end\n"
                "  t = 1;\n"
                "  while (t <= 12) do begin\n"
                "    insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) "
                "values (:t, iif(:t between 9 and 11, 'N', 'S'));\n"
                "    insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, :t, 'MO' || :t);\n"
                "    insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID, GRUPO_MANUTENCAO, ID_CICLO_TAB_PERIODICO, "
                "KM, MAODEOBRA, QTD_MESES, TIPO_REVISAO_SERVICO) values (100 + :t, '2', 10, :t * 10000, 'MO' "
                "|| :t, iif(:t = 12, null, :t * 6), :t);\n"
                "    insert into OFI_CICLO_TAB_PERIODICOS_ITENS (ID, GRUPO_MANUTENCAO, ID_CICLO_TAB_PERIODICO, "
                "KM, MAODEOBRA, QTD_MESES, TIPO_REVISAO_SERVICO) values (200 + :t, '2', 20, :t * 10000, 'MO' "
                "|| :t, iif(:t = 12, null, :t * 6), :t);\n"
                "    t = t + 1;\n"
                "  end\n"
                "  i = 1;\n"
                "  while (i <= %1) do begin\n"
                "    insert into OFI_FICHA_SEGUIMENTO (CHASSI, EMPRESA, REVENDA, MODELO, ANO_MODELO, DTA_VENDA, "
                "KM_MEDIA) values ('CH' || :i, 1, 1, 'M' || mod(:i, 10), 2018 + mod(:i, 8), "
                "dateadd(mod(:i, 900) day to timestamp '2022-01-01 10:00'), 500 + mod(:i, 10) * 300);\n"
                "    if (mod(:i, 3) = 0) then begin\n"
                "      insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI, TIPO_REVISAO_SERVICO) values "
                "(1, 1, :i, 'CH' || :i, 1);\n"
                "      insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, "
                "KILOMETRAGEM, SITUACAO_OS) values (1, 1, :i, :i, dateadd(mod(:i, 900) + 200 day to "
                "timestamp '2022-01-01 10:00'), 10000 + mod(:i, 7) * 100, 1);\n"
                "      insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, CONTATO, SITUACAO) values "
                "(1, 1, :i, 1, :i, 'N');\n"
                "    end\n"
                "    i = i + 1;\n"
                "  end\n"
                "end^\n"
                "set term ; ^\n"
                "commit;\n")
                .arg(kVeiculos));
        // The reference script: the rebuild with its values written in, run once on a scratch copy.
        Restaura(trabalho.path());
        // The scratch copy receives the rebuild once. The listener appends each statement text the
        // connection traces, in execution order.
        auto conexao = Conecta(trabalho.path());
        TdmFuncoesGeraisServer servidor(nullptr, conexao.get());
        QStringList textos;
        const int escuta = conexao->AddTraceListener([&textos](const QString& t) { textos << t; });
        servidor.ExecutaPeriodicos(conexao.get(), TSqlPeriodicos(QStringLiteral("INTERBASE"), {}, true), 0, nullptr,
                                   false, false);
        // The listener is removed before the lambda's captured list can go out of scope.
        conexao->RemoveTraceListener(escuta);
        comandos = int(textos.size());
        // Statements are joined with ";\n" and closed by a single commit, so isql runs them all in
        // one transaction.
        roteiro = textos.join(QStringLiteral(";\n")) + QStringLiteral(";\ncommit;\n");
    }

    // The old file is removed first because QFile::copy does not overwrite an existing file. The
    // copy is then made owner-writable so it can be opened for writing.
    void Restaura(const QString& destino) const {
        QFile::remove(destino);
        if (!QFile::copy(gerada.path(), destino)) throw std::runtime_error("cannot copy the database");
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Each call opens a new connection owned by the caller; the constructor and
    // BM_CalculaPeriodicos both use it.
    static std::unique_ptr<dal::TSQLConnection> Conecta(const QString& banco) {
        auto c = std::make_unique<dal::TSQLConnection>(nullptr, QStringLiteral("SQLConnection"));
        c->DriverName = QStringLiteral("Firebird");
        c->Params << QStringLiteral("Database=") + banco << QStringLiteral("User_Name=sysdba");
        c->Open();
        return c;
    }
};

Base& B() {
    static Base base;
    return base;
}

void BM_CalculaPeriodicos(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) {
        // The copy, connection and server setup are excluded from timing, so only
        // CalculaPeriodicos is measured.
        state.PauseTiming();
        b.Restaura(b.trabalho.path());
        auto conexao = Base::Conecta(b.trabalho.path());
        auto servidor = std::make_unique<TdmFuncoesGeraisServer>(nullptr, conexao.get());
        state.ResumeTiming();
        servidor->CalculaPeriodicos(conexao.get(), QString(), 0, nullptr, false, QString(), QString(), QString(),
                                    QString(), false, false);
        // Teardown is also untimed. The server is destroyed before the connection whose raw
        // pointer it was given.
        state.PauseTiming();
        servidor.reset();
        conexao.reset();
        state.ResumeTiming();
    }
    // Constant counters, attached so the report shows the size and the statement count beside the
    // time.
    state.counters["veiculos"] = kVeiculos;
    state.counters["comandos"] = b.comandos;
}

void BM_IsqlFb(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) {
        state.PauseTiming();
        // The timed part below includes starting isql-fb, feeding the script and waiting for the
        // process to exit.
        b.Restaura(b.trabalho.path());
        state.ResumeTiming();
        QProcess isql;
        // -bail stops at the first failing statement and -o discards the query output. The script
        // arrives on standard input, and closing the write channel marks its end.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-o"),
                                               QStringLiteral("/dev/null"), b.trabalho.path()});
        isql.waitForStarted();
        isql.write(b.roteiro.toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(-1);
        const QByteArray erro = isql.readAllStandardError();
        // Any text on standard error counts as failure, even with exit code 0.
        if (isql.exitCode() != 0 || !erro.trimmed().isEmpty()) {
            state.SkipWithError(erro.constData());
            return;
        }
    }
    state.counters["veiculos"] = kVeiculos;
    state.counters["comandos"] = b.comandos;
}

// Two iterations each on wall-clock time, since each run rebuilds the whole schedule.
BENCHMARK(BM_CalculaPeriodicos)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_IsqlFb)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Offscreen platform unless one is set, so QApplication can start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunComparing(
        &argc, argv, "Generating " + std::to_string(kVeiculos) + " vehicles with 12 cycle items each", [] { B(); },
        "periodic-service rebuild / isql-fb", "scope run of CalculaPeriodicos", "BM_CalculaPeriodicos", "BM_IsqlFb");
}
