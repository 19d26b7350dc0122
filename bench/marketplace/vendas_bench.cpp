// The report of 2,000 pending vehicle sales of today (BuscaNotasPendentesTransmissaoVendas, the marketplace
// simulator answering every sale from its fixture folder) beside the same statements run with bare QSqlQuery in
// the same run: the sale query, then per sale the customer, vehicle, invoice and financing reads and the update of
// the operation id. Before each iteration every sale is made pending again.
//
// Size: BENCH_VENDAS (environment) changes the default.

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <stdexcept>

#include "bench/ratio_reporter.h"
#include "marketplace/icarros_metodos.h"
#include "platform/data/sql_connection.h"
#include "tests/support/test_database.h"

namespace {

// The number of generated sales, 2000 unless BENCH_VENDAS is set. The same value sizes the data
// script and feeds the vendas/s counters, so those rates hold only while every generated sale is
// found pending in each iteration.
const int kVendas = bench::EnvironmentSize("BENCH_VENDAS", 2000);

// Shared fixture, built once through B(). It holds the generated database, the fixture folder, the
// connection handed to the marketplace class, and a second handle used only by Puro().
struct Base {
    testsupport::TestDatabase banco;
    QTemporaryDir fixtures;
    dal::TSQLConnection conn;
    QSqlDatabase puro;
    QString hoje, amanha;

    Base() {
        // The variable is set before any request so the replies come from the temporary folder.
        // The reply's OperacaoId 98765 is the same value Puro() writes in its update, so both
        // benchmarks leave the rows in the same state.
        qputenv("TARNEKICARROS_FIXTURES", fixtures.path().toLocal8Bit());
        QFile f(fixtures.filePath(QStringLiteral("servico80.json")));
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the reply");
        f.write(R"({"Status":{"Versao":"1","Codigo":0,"Descricao":"Ok"},"OperacaoId":98765})");
        f.close();
        // One dealer with ID_NO_ICARROS, a department 'V' and a transaction type 'V21' whose TIPO
        // 'S', SUBTIPO_TRANSACAO 'N' and UTILIZA_VEICULOS 'S' pass the sale query's filters. There
        // is one buyer (100) and one financier (300). The block then creates, for each i from 1 to
        // kVendas, a contact, a vehicle, a proposal, a negotiation, an invoice dated current_date
        // and its vehicle line, all keyed by i.
        banco.isql(QStringLiteral(R"(
insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF, ID_NO_ICARROS) values (1, 1, '12345678000199', 'SP', '501');
insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 10, 'V');
insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO, UTILIZA_VEICULOS) values ('V21', 'S', 'N', 'S');
insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, 'ARGO', 'FIAT');
insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA, VERSAO_VEICULO) values (1, 'M1', 'ARGO DRIVE', 'ARGO', 'DRIVE');
insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (100, 'MARIA DA SILVA', 'F');
insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (100, 12345678901);
insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (300, 'BANCO FINANCIA', 'J');
insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (300, 44555666000199);
set term ^;
execute block as
declare i integer = 1;
begin
  while (i <= %1) do begin
    insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, :i, 100);
    insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, NOVO_USADO) values (1, 'V' || :i, '9BD' || :i, 'M1', 'N');
    insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO, NEGOCIACAO_FINAL) values (1, 1, :i, :i, 'V' || :i, 1);
    insert into VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, FINANCEIRA, VAL_VEICULO, VAL_FINANCIADO)
      values (1, 1, :i, 1, 300, 52000, 30000);
    insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,
      DEPARTAMENTO, CONTATO, DTA_ENTRADA_SAIDA, STATUS, TOT_NOTA_FISCAL, VALDESCONTO)
      values (1, 1, :i, '1', 'V21', 1, 10, :i, current_date, 'F', 50000, 1000);
    insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM)
      values (1, 1, :i, '1', 'V21', 1, 1);
    i = i + 1;
  end
end^
set term ;^
commit;
)")
                       .arg(kVendas));
        // This connection opens the same database file as the bare-SQL handle.
        conn.DriverName = QStringLiteral("Firebird");
        conn.Params = {QStringLiteral("Database=") + banco.path()};
        conn.Open();
        // A second handle named "puro" onto the same file, kept apart from conn for the bare
        // statements.
        puro = banco.open(QStringLiteral("puro"));
        // Computed once at construction; the between range from today to tomorrow covers the
        // invoices that the script dated current_date.
        hoje = QDate::currentDate().toString(Qt::ISODate);
        amanha = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    }

    // Clearing ID_REQUISICAO_VENDA on every vehicle line makes every sale match "is null" again.
    // Without it, the second iteration would find no pending sale, because the first wrote 98765
    // into each.
    void Pendentes() { conn.ExecuteDirect(QStringLiteral("update FAT_MOVIMENTO_VEICULO set ID_REQUISICAO_VENDA = null")); }

    // The statements of the run, written as the run writes them, through bare queries.
    QString Puro() {
        QSqlQuery vendas(puro);
        vendas.setForwardOnly(true);
        if (!vendas.exec(QStringLiteral(
                "select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, "
                "FMC.CONTADOR, PROP.PROPOSTA from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_VEICULO FMV, GER_REVENDA REV, "
                "FAT_TIPO_TRANSACAO TR, GER_DEPARTAMENTO DP, VEI_PROPOSTA PROP where FMC.EMPRESA = FMV.EMPRESA and "
                "FMC.REVENDA = FMV.REVENDA and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL and "
                "FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO and "
                "FMC.CONTADOR = FMV.CONTADOR and FMC.EMPRESA = REV.EMPRESA and FMC.REVENDA = REV.REVENDA and "
                "TR.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and DP.EMPRESA = FMC.EMPRESA and DP.REVENDA = FMC.REVENDA "
                "and DP.DEPARTAMENTO = FMC.DEPARTAMENTO and PROP.EMPRESA = FMC.EMPRESA and PROP.REVENDA = "
                "FMC.REVENDA and PROP.CONTATO = FMC.CONTATO and DP.IDENTIFICACAO = 'V' and REV.ID_NO_ICARROS is not "
                "null and TR.TIPO = 'S' and TR.SUBTIPO_TRANSACAO = 'N' and TR.UTILIZA_VEICULOS = 'S' and "
                "FMV.ID_REQUISICAO_VENDA is null and FMC.DTA_ENTRADA_SAIDA between CAST('%1' AS DATE) and "
                "CAST('%2' AS DATE)")
                             .arg(hoje, amanha)))
            return vendas.lastError().text();
        // All sale rows are copied out before any per-sale statement runs, so the reads and
        // updates never run while the sale cursor is still being walked.
        QList<QVariantList> linhas;
        while (vendas.next()) {
            QVariantList l;
            // Seven columns in select order: company, dealer, invoice number, series, transaction,
            // counter, proposal.
            for (int c = 0; c < 7; ++c) l << vendas.value(c);
            linhas << l;
        }
        for (const QVariantList& l : linhas) {
            const QString e = l[0].toString(), r = l[1].toString(), nota = l[2].toString(), serie = l[3].toString(),
                          tr = l[4].toString(), cont = l[5].toString(), prop = l[6].toString();
            // Tail of the invoice key, appended after "EMPRESA = ". For sale 7 it reads "1 and
            // REVENDA = 1 and NUMERO_NOTA_FISCAL = 7 and SERIE_NOTA_FISCAL = '1' and
            // TIPO_TRANSACAO = 'V21' and CONTADOR = 1". The text columns are quoted and the
            // numeric ones are not.
            const QString chave = e + " and REVENDA = " + r + " and NUMERO_NOTA_FISCAL = " + nota +
                                  " and SERIE_NOTA_FISCAL = '" + serie + "' and TIPO_TRANSACAO = '" + tr +
                                  "' and CONTADOR = " + cont;
            // Four reads per sale: the customer through the proposal's contact, the vehicle with
            // its make and model, the invoice total (50000 - 1000 = 49000 here), and the final
            // negotiation with the financier's smallest CGC.
            const QStringList leituras = {
                "select FC.NOME, FC.FISJUR, PF.CPF, PJ.CGC from FAT_CLIENTE FC left join FAT_PESSOA_FISICA PF on "
                "(FC.CLIENTE = PF.CLIENTE) left join FAT_PESSOA_JURIDICA PJ on (FC.CLIENTE = PJ.CLIENTE) where "
                "FC.CLIENTE = (select CC.CLIENTE from CAC_CONTATO CC, VEI_PROPOSTA VP where CC.EMPRESA = VP.EMPRESA "
                "and CC.REVENDA = VP.REVENDA and CC.CONTATO = VP.CONTATO and VP.EMPRESA = " +
                    e + " and VP.REVENDA = " + r + " and VP.PROPOSTA = " + prop + ")",
                "select VEI.CHASSI, VEI.NOVO_USADO, FAM.MARCA, MO.DES_MODELO, MO.VERSAO_VEICULO from VEI_PROPOSTA "
                "PROP, VEI_VEICULO VEI, VEI_MODELO MO, VEI_FAMILIA FAM where PROP.EMPRESA = VEI.EMPRESA and "
                "PROP.VEICULO = VEI.VEICULO and MO.EMPRESA = VEI.EMPRESA and MO.MODELO = VEI.MODELO and MO.EMPRESA = "
                "FAM.EMPRESA and MO.FAMILIA = FAM.FAMILIA and PROP.EMPRESA = " +
                    e + " and PROP.REVENDA = " + r + " and PROP.PROPOSTA = " + prop,
                "select DTA_ENTRADA_SAIDA, (TOT_NOTA_FISCAL - VALDESCONTO) TOTAL_NF from FAT_MOVIMENTO_CAPA where "
                "EMPRESA = " + chave,
                "select A.VAL_VEICULO, A.VAL_FINANCIADO, C.NOME NOME_FINANCEIRA, (select min(D.CGC) from "
                "FAT_PESSOA_JURIDICA D where D.CLIENTE = C.CLIENTE) CNPJ, B.PROPOSTA from VEI_PROPOSTA B, "
                "VEI_NEGOCIACAO A left join FAT_CLIENTE C on (A.FINANCEIRA = C.CLIENTE) where A.EMPRESA = B.EMPRESA "
                "and A.REVENDA = B.REVENDA and A.PROPOSTA = B.PROPOSTA and A.NEGOCIACAO = B.NEGOCIACAO_FINAL and "
                "A.EMPRESA = " + e + " and A.REVENDA = " + r + " and B.PROPOSTA = " + prop,
            };
            // Each read walks all of its rows; DoNotOptimize on the first column keeps the fetch
            // from being dropped.
            for (const QString& sql : leituras) {
                QSqlQuery q(puro);
                q.setForwardOnly(true);
                // The first failing statement ends the run with the driver's error text, which
                // BM_SQLPuro reports as a skip.
                if (!q.exec(sql)) return q.lastError().text();
                while (q.next()) benchmark::DoNotOptimize(q.value(0));
            }
            // Marks the sale transmitted with the operation id from the reply fixture.
            QSqlQuery u(puro);
            if (!u.exec("update FAT_MOVIMENTO_VEICULO set ID_REQUISICAO_VENDA = 98765 where EMPRESA = " + chave))
                return u.lastError().text();
        }
        // An empty string means every statement succeeded.
        return {};
    }
};

// A function-local static, built on first call. main calls it in its setup step, so data
// generation happens before any benchmark and both benchmarks share the same fixture.
Base& B() {
    static Base base;
    return base;
}

void BM_BuscaNotasPendentes(benchmark::State& state) {
    Base& b = B();
    // Built once outside the loop and bound to the shared connection; only the report call inside
    // the loop is timed.
    icarros::TICarrosMetodosClass metodos(true);
    metodos.SetaConexao(&b.conn, 1, 1);
    for (auto _ : state) {
        // The reset of the pending state is kept out of the measured time.
        state.PauseTiming();
        b.Pendentes();
        state.ResumeTiming();
        metodos.BuscaNotasPendentesTransmissaoVendas();
    }
    // Sales per second: iterations × kVendas over the real time. With 3 iterations and 2000 sales,
    // that is 6000 sales divided by the elapsed seconds.
    state.counters["vendas/s"] = benchmark::Counter(double(state.iterations()) * kVendas, benchmark::Counter::kIsRate);
}

void BM_SQLPuro(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) {
        state.PauseTiming();
        b.Pendentes();
        state.ResumeTiming();
        const QString erro = b.Puro();
        if (!erro.isEmpty()) {
            // The error text is copied into the benchmark's state. Returning stops further
            // iterations, and the counter is not set.
            state.SkipWithError(erro.toStdString().c_str());
            return;
        }
    }
    state.counters["vendas/s"] = benchmark::Counter(double(state.iterations()) * kVendas, benchmark::Counter::kIsRate);
}

// Three fixed iterations each, on wall-clock time, since most of the work happens in the database
// rather than in this thread.
BENCHMARK(BM_BuscaNotasPendentes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SQLPuro)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt's SQL drivers need a QCoreApplication to exist before any database is opened, which the
    // setup step does.
    QCoreApplication app(argc, argv);
    return bench::RunComparing(
        &argc, argv, "Generating " + std::to_string(kVendas) + " pending vehicle sales", [] { B(); },
        "sale transmission / bare SQL", "report the pending sales", "BM_BuscaNotasPendentes", "BM_SQLPuro");
}
