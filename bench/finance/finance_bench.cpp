// The financial integration of 500 sale operations (cash, a 12-installment term condition and a card in 3
// installments; every second one the sale of a new vehicle, whose purchase payable is moved and whose two cost-formula
// lines write a payable and a receivable), one IntegraFinanceiro per operation, each committed on its own, beside a
// bare-SQL reference in the same run: the statements the integration ran (caught by the connection's bound trace
// listener, with the values of the few that have parameters) replayed with bare QSqlQuery on an identical copy of
// the database, committed at the same points, every row of every query read.
//
// Size: BENCH_FINANCE_OPERATIONS (environment) changes the default, BENCH_FINANCE_ROUNDS the alternating rounds
// they are shared among (5); BENCH_PROFILE_STATEMENTS prints the reference's costliest statements.
// BENCH_REPLAY_DESCRIBE=statement: the reference counts a query's columns without the driver's catalogue queries.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

#include "bench/ratio_reporter.h"
#include "bench/sql_replay.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "platform/rtl/sysutils.h"
#include "tests/support/sessao_geral.h"
#include "tests/support/test_database.h"

namespace {

const int kOperacoes = bench::EnvironmentSize("BENCH_FINANCE_OPERATIONS", 500);

// The dealer, its customers, parameters, cash box, card bank, cross references, conditions and cost formula.
const char* const kCadastro = R"(
insert into GER_EMPRESA (EMPRESA) values (1);
insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL) values (1, 1, 'Tarnek Veiculos Ltda');
insert into GER_USUARIO (USUARIO, NOME, LOGIN, ATIVO) values (7, 'Operador Financeiro', 'FINANCEIRO', 'S');
insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO) values (1, 1, 30, 'Veiculos', 'V');
insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA) values (300, 'Fabrica de Veiculos SA', 'J', 'C');
insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA) values (900, 'Banco Financiador SA', 'J', 'C');
insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITULO_PECA_SERVICO_SEPARADO, TITULO_UNICO_OS_GARANTIA,
  DESCONTAR_TAXA_ADMIN_PAGTO, DESCONTAR_TAXA_ADMIN_PAGTO_TR, TIPO_DEVOLUCAO_AUTOMATICA)
  values (1, 1, 'N', 'N', 'N', 'S', 1);
insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO) values (1, 1, 1, 'Caixa', 'S', 'N');
insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, DIA_ENCERRADO, VAL_SALDO) values (1, 1, 1, '2016-03-05', 'N', 0);
insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, DES_BANCO, TAXA_ADMINISTRADORA, VENCIMENTO_FIXO) values (1, 1, 901, 'Cartao', 2, 'N');
insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 1);
insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 2);
insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA, ORIGEM) values (1, 1, 501, 'CX', 'LC', 'C', 1, 1);
insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, ORIGEM) values (1, 1, 502, 'CR', 'LC', 'S', 1);
insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, ORIGEM) values (1, 1, 504, 'CP', 'LC', 'S', 2);
insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V21', 'S', 'N');
insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V11', 'E', 'N');
insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM) values (1, 3, 'T', 1, 1);
insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM) values (1, 5, 'C', 1, 1);
insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM) values (1, 13, 'F', 1, 1);
insert into VEI_TIPO_COMERCIALIZACAO (TIPO_COMERCIALIZACAO, DIAS_VENCIMENTO_VEICULO, TIPO_DIAS_VENCIMENTO, DIAS_CARENCIA)
  values ('C20', 20, 'C', 0);
insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, CLIENTE, GERAR_TITULO, TIPO_VALOR, TIPO_TRANSACAO,
  TIPO_VECTO, DIAS_VECTO, ORIGEM, PREVISAO, INCIDENCIA, EXCLUI_TITULO_NA_DEVOLUCAO)
  values (1, 10, 1, 300, 'P', 'H', 'S', 'S', 10, 2, 'S', 'N', 'S');
insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, CLIENTE, GERAR_TITULO, TIPO_VALOR, TIPO_TRANSACAO,
  TIPO_VECTO, DIAS_VECTO, ORIGEM, INCIDENCIA, EXCLUI_TITULO_NA_DEVOLUCAO)
  values (1, 10, 2, 900, 'R', 'P', 'S', 'C', 31, 1, 'N', 'N');
set term ^ ;
execute block as declare i integer = 1; begin
  while (i <= 12) do begin
    insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 13, :i * 30, 8.33);
    i = i + 1;
  end
  i = 100;
  while (i < 150) do begin
    insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA) values (:i, 'Cliente ' || :i, 'F', 'C');
    insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (:i, 12345678000 + :i);
    i = i + 1;
  end
end^
)";

// Sale n: invoice 10000 + n of customer 100 + n mod 50; every second one sells the new vehicle "V<n>" bought on
// invoice 30000 + n with its open payable.
const char* const kOperacoesSql = R"(
execute block as declare n integer = 1; begin
  while (n <= %1) do begin
    insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,
      FATOPERACAO, OPERACAO, DEPARTAMENTO, CLIENTE, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, STATUS)
      values (1, 1, 10000 + :n, '1', 'V21', 0, :n, 20000 + :n, 30, 100 + mod(:n, 50), '2016-03-05', '2016-03-05', 7,
      13400.00, 'F');
    insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR, VAL_OPERACAO_CONDICAO,
      FAT_NUMCONDICAO, CAIXA) values (1, 1, :n, 5, 1, 500.00, 1, 1);
    insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR, VAL_OPERACAO_CONDICAO,
      FAT_NUMCONDICAO) values (1, 1, :n, 13, 2, 12000.00, 2);
    insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR, VAL_OPERACAO_CONDICAO,
      FAT_NUMCONDICAO, BANCO, NUMERO_PARCELAS_CARTAO) values (1, 1, :n, 3, 3, 900.00, 3, 901, 3);
    if (mod(:n, 2) = 0) then begin
      insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,
        FATOPERACAO, OPERACAO, DEPARTAMENTO, CLIENTE, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, STATUS)
        values (1, 1, 30000 + :n, '1', 'V11', 0, 50000 + :n, 40000 + :n, 30, 300, '2016-01-06', '2016-01-05', 7,
        10000.00, 'F');
      insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO, PAGAR_RECEBER,
        VAL_TITULO, ORIGEM, DTA_VENCIMENTO) values (1, 1, 30000 + :n, '01', 300, 'CP', 'EM', 40000 + :n, 'P', 10000.00, 2,
        '2016-02-05');
      insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, NOVO_USADO, TIPO_COMERCIALIZACAO, DEPARTAMENTO, DTA_FAT_FABRICA,
        EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA,
        CONTADOR_NFENTRADA) values (1, 'V' || :n, 'CH' || :n, 'N', 'C20', 30, '2015-12-20', 1, 1, 30000 + :n, '1', 'V11', 0);
      insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,
        CONTADOR, ORDEM, VEICULO) values (1, 1, 10000 + :n, '1', 'V21', 0, 1, 'V' || :n);
      insert into OFI_FICHA_SEGUIMENTO (CHASSI, MODELO, ANO_FABRICACAO, ANO_MODELO, PORTAS)
        values ('CH' || :n, 'GOL', 2015, 2016, 4);
      insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO)
        values (1, 'V' || :n, 10, 1, 450.00);
      insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_PRESENTE)
        values (1, 'V' || :n, 10, 2, 275.50);
    end
    n = n + 1;
  end
end^
commit^
-- The indexes' statistics as a database in use has them (they were taken on empty tables).
execute block as declare i varchar(63); begin
  for select rdb$index_name from rdb$indices where coalesce(rdb$system_flag, 0) = 0 into :i do
    execute statement 'set statistics index ' || trim(:i);
end^
set term ; ^
commit;
)";

// One statement as it reached the server.
struct Comando {
    QString Texto;
    QVariantList Valores;
};

struct Base : testsupport::SessaoGeral {
    using SessaoGeral::conexao;
    testsupport::TestDatabase integra;
    testsupport::TestDatabase copia{testsupport::TestDatabase::Content::Empty};
    QTemporaryDir pasta;
    std::unique_ptr<TdmIntegracaoFinanceiraServer> modulo;
    QSqlDatabase puro;
    QList<QList<Comando>> chamadas; // what each call ran, in order

    Base() {
        integra.isql(QString::fromLatin1(kCadastro) + QString::fromLatin1(kOperacoesSql).arg(kOperacoes));
        // The reference works on a copy of the same file.
        QFile::remove(copia.path());
        if (!QFile::copy(integra.path(), copia.path())) throw std::runtime_error("cannot copy the database");
        if (!AbreSessao(integra.path(), pasta.path())) throw std::runtime_error("cannot open the session");
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2016, 3, 5));
        aplicacao->dmConexao = conexao.get();
        modulo = std::make_unique<TdmIntegracaoFinanceiraServer>(nullptr, conexao.get(), geral.get());
        QString versao;
        if (!modulo->CriadmServer(versao)) throw std::runtime_error("the finance library refused the database");
        puro = copia.open(QStringLiteral("puro"));
    }
};

Base& B() {
    static Base base;
    return base;
}

// The operations are integrated in alternating rounds: the integration of a share of them, then the replay of
// what that share ran, round after round, so that a drift of the machine falls on both sides of a round alike.
const int kRodadas = std::min(bench::EnvironmentSize("BENCH_FINANCE_ROUNDS", 5), kOperacoes);

// The operations of round k: from the first to the last, counted from 1.
std::pair<int, int> OperacoesDaRodada(int k) {
    return {k * kOperacoes / kRodadas + 1, (k + 1) * kOperacoes / kRodadas};
}

int gRodada = 0; // the round the next integration runs; the replay follows it

void BM_Integracao(benchmark::State& state) {
    Base& b = B();
    dal::TSQLConnection* conexao = b.conexao->SQLConnection;
    const auto [primeira, ultima] = OperacoesDaRodada(gRodada++);
    for (auto _ : state) {
        QList<Comando>* atual = nullptr;
        const int escuta = conexao->AddBoundTraceListener([&](const QString& texto, const QVariantList& valores) {
            atual->append({texto, valores});
        });
        for (int n = primeira; n <= ultima; ++n) {
            b.chamadas.append(QList<Comando>());
            atual = &b.chamadas.last();
            if (!b.modulo->IntegraFinanceiro(conexao, 1, 1, n, QStringLiteral("INTERBASE"), QStringLiteral("N"),
                                             QStringLiteral("N"), QStringLiteral("05/03/2016"), nullptr, 7, QString(),
                                             QStringLiteral("S"))) {
                conexao->RemoveTraceListener(escuta);
                state.SkipWithError(("operation " + std::to_string(n) + " failed").c_str());
                return;
            }
        }
        conexao->RemoveTraceListener(escuta);
    }
    qsizetype comandos = 0;
    for (int i = primeira - 1; i < ultima; ++i)
        comandos += b.chamadas.at(i).size();
    const int operacoes = ultima - primeira + 1;
    state.counters["operacoes/s"] = benchmark::Counter(double(operacoes), benchmark::Counter::kIsRate);
    state.counters["comandos/operacao"] = double(comandos) / operacoes;
}

void BM_SQLPuro(benchmark::State& state) {
    Base& b = B();
    const auto [primeira, ultima] = OperacoesDaRodada(gRodada - 1);
    if (b.chamadas.size() != ultima) {
        state.SkipWithError("the integration did not run");
        return;
    }
    static bench::StatementProfile perfil;
    for (auto _ : state) {
        for (int i = primeira - 1; i < ultima; ++i) {
            b.puro.transaction();
            for (const Comando& c : b.chamadas.at(i)) {
                const QString erro = perfil.Replay(b.puro, c.Texto, c.Valores);
                if (!erro.isEmpty()) {
                    state.SkipWithError(erro.toStdString().c_str());
                    b.puro.rollback();
                    return;
                }
            }
            b.puro.commit();
        }
    }
    state.counters["operacoes/s"] = benchmark::Counter(double(ultima - primeira + 1), benchmark::Counter::kIsRate);
    if (ultima == kOperacoes) perfil.Print();
}

// Each run integrates its operations once: a second run would find them integrated.
void RegisterRounds() {
    const std::pair<const char*, void (*)(benchmark::State&)> pair[2] = {{"BM_Integracao", BM_Integracao},
                                                                        {"BM_SQLPuro", BM_SQLPuro}};
    bench::RegisterRounds(pair, kRodadas, [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRounds();
    return bench::RunComparing(&argc, argv, "Generating " + std::to_string(kOperacoes) + " sale operations",
                               [] { B(); }, "financial integration / bare SQL",
                               {{"integrate the operations", "BM_Integracao", "BM_SQLPuro", kRodadas}});
}
