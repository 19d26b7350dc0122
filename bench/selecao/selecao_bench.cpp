// InsereSelecao of 1,000 picked rows (1,000 items with dealer rows, ten tax codes, each with its fiscal
// operation, a third of the items under tax substitution with retained ICMS) into a document packet, beside a
// bare reference that runs the same reads with prepared QSqlQuery objects (the item with its dealer row,
// category and tax code, the available quantity, the public price of the discounted rows, and each tax code,
// fiscal operation, IPI classification and margin once) and fills plain rows, in the same run.
//
// Size: BENCH_SELECAO_ITENS (environment) changes the default.
#include <QApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/geral_server_bench.h"
#include "bench/ratio_reporter.h"
#include "data/functions/dm_funcoes_gerais_server.h"
#include "platform/data/client_dataset.h"

namespace {

// Both the number of items generated and the number of selection rows built, 1000 by default.
const int kItens = bench::EnvironmentSize("BENCH_SELECAO_ITENS", 1000);

// The document's columns are integer columns, 60-character text columns and float columns, added
// in these three groups. InsereSelecao fills a document of this shape.
const char* const kInteiros[] = {"ORDEM", "ITEM_ESTOQUE", "POSICAO_FISCAL"};
const char* const kTextos[] = {
    "ITEM_ESTOQUE_PUB", "ITEM_ESTOQUE_PUB_PAF", "DES_ITEM_ESTOQUE",      "LOTE_ECONOMICO", "FORNECEDOR",
    "LOCACAO",          "CATEGORIA_PECAS_ST",   "CALCULAR_ICMS_ST_BRUTO"};
const char* const kNumeros[] = {"QUANTIDADE",
                                "VALOR",
                                "VAL_UNITARIO_4CASAS",
                                "PCT_MARGEM_LUCRO",
                                "PCT_PIS_IMPORTA",
                                "PCT_BASE_ICMS_RETIDO",
                                "QTDE_DISPONIVEL",
                                "VALOR_DESCONTO",
                                "VALOR_TOTAL",
                                "PCT_DESCONTO",
                                "BASE_IPI",
                                "ALIQUOTA_IPI",
                                "VALOR_IPI",
                                "BASE_ICMS",
                                "BASE_ICMS_NORMAL",
                                "BASE_ICMS_RETIDO",
                                "BASE_ICMS_RETIDO_UNITARIO",
                                "VALOR_ICMS_RETIDO",
                                "ALIQUOTA_ICMS",
                                "ICMS_RETIDO",
                                "ICMS_INTERESTADUAL",
                                "BASE_ICMS_OPERACAO_PROPRIA",
                                "VAL_ICMS_OPER_PROPRIA"};

// Its parameters are the dealer, then the company, then the item. Referencia reads the columns by
// position (0 public code, 1 IPI rate, 2 IPI on sale, 3 public price, 4 tax code, 5 description, 6
// category, 9 fiscal position, 14 margin, 16 to 20 location), so adding or moving a column shifts
// those indexes.
const QString kItem = QStringLiteral(
    "select PIE.ITEM_ESTOQUE_PUB, PIE.ALIQUOTA_IPI, PIE.IPI_VENDA, PIE.PRECO_PUBLICO_ATUAL, PIE.CODIGO_TRIBUTACAO_S,"
    " PIE.DES_ITEM_ESTOQUE, PIE.CATEGORIA, PIE.LOTE_ECONOMICO, PIE.FORNECEDOR, PIE.POSICAO_FISCAL,"
    " PIR.BASE_ICMS_RETIDO, PIR.QTD_CONTABIL, PIR.VAL_ESTOQUE_SEM_ICMSRET, PIE.PCT_PIS_IMPORTA, PIR.PCT_MARGEM_LUCRO,"
    " GCT.SUBSTITUICAO, PIR.LOCACAO_ZONA, PIR.LOCACAO_RUA, PIR.LOCACAO_ESTANTE, PIR.LOCACAO_PRATELEIRA,"
    " PIR.LOCACAO_NUMERO from PEC_ITEM_ESTOQUE PIE left join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIE.EMPRESA"
    " and PIR.REVENDA = ? and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE left join PEC_CATEGORIA PC on PC.EMPRESA ="
    " PIE.EMPRESA and PC.CATEGORIA = PIE.CATEGORIA left join GER_CODIGO_TRIBUTACAO GCT on GCT.EMPRESA = PIE.EMPRESA"
    " and GCT.CODIGO_TRIBUTACAO = PIE.CODIGO_TRIBUTACAO_S where PIE.EMPRESA = ? and PIE.ITEM_ESTOQUE = ?");

// Holds the functions module, the connection for the bare reference, and the empty document and
// the selection packet. Both packets are built once here and copied or read on each call.
struct Base : bench::GeralServerBench {
    std::unique_ptr<TdmFuncoesGeraisServer> funcoes;
    QSqlDatabase puro;
    dal::TDataPacket documento, selecionados;

    Base() {
        // Ten tax codes. Codes 1 to 3 have substitution 'S' and a retained ICMS of 18; the others
        // have 'N' and 0. Each code has fiscal operation 5400 + code, an NCM range that holds the
        // items' '87089990', and a margin of 40 + code. An item's code is 1 + i mod 2 when i is
        // divisible by 3, else 4 + i mod 7: i = 3 gives 2, i = 6 gives 1, i = 7 gives 4, so code 3
        // is never used. Even items have IPI on sale. Each dealer row has 20 in stock with 1
        // budgeted.
        banco.isql(
            QStringLiteral(
                "insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'SP');\n"
                "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (900, 'SP', 0);\n"
                "insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, PCT_MARGEM_LUCRO) values (1, 'A', 30);\n"
                "set term ^ ;\n"
                "execute block as declare i integer = 1; declare st varchar(1); begin\n"
                "  while (i <= 10) do begin\n"
                "    st = iif(i <= 3, 'S', 'N');\n"
                "    insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM,\n"
                "      BASE_ICMS_NORMAL, PCT_BASE_ICMS_RETIDO, SUBSTITUICAO) values (1, :i, '1', 100, 0, 0, :st);\n"
                "    insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, UF, NCM_INICIAL, NCM_FINAL,\n"
                "      TIPO_TRANSACAO, COD_TRIBUTACAO_ORI, CODFISCAL_OPERACAO)\n"
                "      values (1, 1, 'SP', 87000000, 87999999, 'V1', :i, 5400 + :i);\n"
                "    insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS,\n"
                "      ICMS_RETIDO, SOMA_ICMS_RETIDO_NOTA, CALCULAR_ICMS_ST_BRUTO)\n"
                "      values (1, 1, 5400 + :i, 18, iif(:st = 'S', 18, 0), :st, 'N');\n"
                "    insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA,\n"
                "      CODIGO_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'V1', 'SP', 0, :i, 40 + :i);\n"
                "    i = i + 1;\n"
                "  end\n"
                "  i = 1;\n"
                "  while (i <= %1) do begin\n"
                "    insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, CATEGORIA,\n"
                "      ITEM_ESTOQUE_PUB, PRECO_PUBLICO_ATUAL, IPI_VENDA, ALIQUOTA_IPI, POSICAO_FISCAL,\n"
                "      DES_ITEM_ESTOQUE, LOTE_ECONOMICO, FORNECEDOR) values (1, :i,\n"
                "      iif(mod(:i, 3) = 0, 1 + mod(:i, 2), 4 + mod(:i, 7)), 'A', 'P-' || :i,\n"
                "      10 + mod(:i * 37, 500) / 4.0, iif(mod(:i, 2) = 0, 'S', 'N'), 5, '87089990',\n"
                "      'Peça ' || :i, 'L1', 'F' || mod(:i, 9));\n"
                "    insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, PCT_MARGEM_LUCRO,\n"
                "      QTD_CONTABIL, QTD_ORCADA, LOCACAO_ZONA, LOCACAO_RUA, LOCACAO_ESTANTE,\n"
                "      LOCACAO_PRATELEIRA, LOCACAO_NUMERO) values (1, 1, :i, 35, 20, 1, 'Z', mod(:i, 40),\n"
                "      mod(:i, 7), 'B', mod(:i, 11));\n"
                "    i = i + 1;\n"
                "  end\n"
                "end^\n"
                "set term ; ^\n"
                "commit;\n")
                .arg(kItens));
        Abre();
        // Set on the session before the functions module is built. Customer 900 is the row
        // inserted above, with delivery state SP and category 0, which the reference also reads.
        aplicacao->SetUFRevenda(QStringLiteral("SP"));
        aplicacao->SetCodigo_do_Cliente(900);
        aplicacao->SetTributa_IPI_Pecas(true);
        funcoes = std::make_unique<TdmFuncoesGeraisServer>(nullptr, conexao.get());
        // The functions module shares the benchmark's connection and its general module.
        funcoes->dmGeralServer = geral.get();
        puro = banco.open(QStringLiteral("puro"));

        // Only the shape is kept: documento has the columns and no rows.
        dal::TClientDataSet doc;
        for (const char* c : kInteiros)
            doc.FieldDefs().Add(QLatin1String(c), dal::ftInteger);
        for (const char* c : kTextos)
            doc.FieldDefs().Add(QLatin1String(c), dal::ftString, 60);
        for (const char* c : kNumeros)
            doc.FieldDefs().Add(QLatin1String(c), dal::ftFloat);
        doc.CreateDataSet();
        documento = doc.Data();

        // Every fourth row carries a discount, so its public price is read as well.
        dal::TClientDataSet sel;
        sel.FieldDefs().Add(QStringLiteral("CODIGO"), dal::ftInteger);
        for (const char* c : {"QTD", "PRECO", "DESCONTO", "PERC"})
            sel.FieldDefs().Add(QLatin1String(c), dal::ftFloat);
        sel.CreateDataSet();
        // Item i gets a quantity of 1 + i % 3 and a price of 20 + i % 50. Every fourth item also
        // gets a discount of 1.5 and a percentage of 2, so item 4 has quantity 2, price 24,
        // discount 1.5 and percentage 2.
        for (int i = 1; i <= kItens; ++i) {
            sel.Append();
            sel.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(i);
            sel.FieldByName(QStringLiteral("QTD"))->SetAsFloat(1 + i % 3);
            sel.FieldByName(QStringLiteral("PRECO"))->SetAsFloat(20 + i % 50);
            sel.FieldByName(QStringLiteral("DESCONTO"))->SetAsFloat(i % 4 == 0 ? 1.5 : 0);
            sel.FieldByName(QStringLiteral("PERC"))->SetAsFloat(i % 4 == 0 ? 2 : 0);
            sel.Post();
        }
        selecionados = sel.Data();
    }

    int Insere() {
        // A copy, so every call inserts into an empty document and returns the same count.
        dal::TDataPacket p = documento;
        // The last six field names tell the call which selection columns hold the code, quantity,
        // price, discount and percentage. The name between DESCONTO and PERC is passed empty.
        funcoes->InsereSelecao(p, selecionados, QStringLiteral("V"), QStringLiteral("V1"), false, 1, 1,
                               QStringLiteral("P"), QString(), QStringLiteral("S"), QString(), QStringLiteral("N"),
                               QStringLiteral("SP"), QStringLiteral("J"), QString(), QStringLiteral("N"), false, false,
                               12, 0, QString(), QStringLiteral("CODIGO"), QStringLiteral("QTD"),
                               QStringLiteral("PRECO"), QStringLiteral("DESCONTO"), QString(), QStringLiteral("PERC"));
        return p.Rows.Rows.size();
    }
};

// The function-local static is built on the first call, which main's build step makes.
Base& B() {
    static Base base;
    return base;
}

// A plain line of the reference.
struct Linha {
    int item = 0;
    QString publico, descricao, locacao, categoria;
    double quantidade = 0, valor = 0, desconto = 0, total = 0, disponivel = 0, margem = 0, preco = 0, baseIpi = 0,
           valorIpi = 0, aliquotaIcms = 0, icmsRetido = 0;
};

// Forward-only and prepared once. A failed prepare throws with the driver's message.
QSqlQuery Prepara(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

// Binds the values by position in the order given, so the list must follow the order of the ?
// marks. A failed execution throws.
void Executa(QSqlQuery& q, const QVariantList& valores) {
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

// Prepares every query on each call, so each timed iteration includes the preparations.
int Referencia(Base& b) {
    QSqlQuery item = Prepara(b.puro, kItem);
    QSqlQuery disponivel = Prepara(
        b.puro, QStringLiteral("select coalesce(QTD_CONTABIL, 0) - coalesce(QTD_ORCADA, 0) - coalesce(QTD_ALOCADA, 0)"
                               " - coalesce(QTD_COMPROMETIDA, 0) - coalesce(QTD_RES_OFICINA, 0) from PEC_ITEM_REVENDA"
                               " where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?"));
    QSqlQuery preco = Prepara(
        b.puro,
        QStringLiteral("select PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE = ?"));
    QSqlQuery codigo =
        Prepara(b.puro, QStringLiteral("select SUBSTITUICAO, BASE_ICM, BASE_ICMS_NORMAL, PCT_BASE_ICMS_RETIDO"
                                       " from GER_CODIGO_TRIBUTACAO where EMPRESA = ? and CODIGO_TRIBUTACAO = ?"));
    QSqlQuery cfop =
        Prepara(b.puro, QStringLiteral("select CODFISCAL_OPERACAO from FAT_REF_NCM_COD_TRIB where EMPRESA = ?"
                                       " and REVENDA = ? and ? between NCM_INICIAL and NCM_FINAL and"
                                       " TIPO_TRANSACAO = ? and UF = ? and COD_TRIBUTACAO_ORI = ?"));
    QSqlQuery operacao = Prepara(b.puro, QStringLiteral("select ALIQUOTA_ICMS, ICMS_RETIDO, SOMA_ICMS_RETIDO_NOTA from"
                                                        " FAT_CODFISCAL_OPERACAO where EMPRESA = ? and REVENDA = ? and"
                                                        " CODFISCAL_OPERACAO = ?"));
    QSqlQuery enquadramento =
        Prepara(b.puro, QStringLiteral("select CLIENTE from FAT_ENQUADRAMENTO_IPI where EMPRESA = ?"
                                       " and REVENDA = ? and TIPO_TRANSACAO = ? and CODIGO_TRIBUTACAO = ?"));
    QSqlQuery cliente =
        Prepara(b.puro, QStringLiteral("select UF_ENTREGA, COALESCE(CATEGORIA, 0) from FAT_CLIENTE where CLIENTE = ?"));
    QSqlQuery margem = Prepara(b.puro, QStringLiteral("select PCT_MARGEM_LUCRO_CFOP from FAT_REF_CODIGO_FISCAL where"
                                                      " EMPRESA = ? and REVENDA = ? and CATEGORIA = ? and"
                                                      " CODIGO_TRIBUTACAO_ORI = ? and TIPO_TRANSACAO = ? and UF = ?"));
    QSqlQuery margemNcm =
        Prepara(b.puro, QStringLiteral("select PCT_MARGEM_LUCRO_NCM from FAT_REF_NCM_COD_TRIB where"
                                       " EMPRESA = ? and REVENDA = ? and ? between NCM_INICIAL and NCM_FINAL"
                                       " and TIPO_TRANSACAO = ? and UF = ? and CATEGORIA = ? and"
                                       " COD_TRIBUTACAO_ORI = ?"));
    QSqlQuery margemTabela = Prepara(b.puro, QStringLiteral("select PCT_MARGEM_LUCRO_NCM from FAT_IMPOSTO_NCM_NBS where"
                                                            " UF = ? and TABELA_NCM_NBS = 0 and CODIGO_NCM_NBS = ?"));
    // What one tax code yields, read once per call and reused for every row with that code. cfop
    // stays −1 when no NCM row matches.
    struct Tributacao {
        QString substituicao;
        double baseIcm = 0;
        int cfop = -1;
        double aliquota = 0, retido = 0, margem = 0;
        bool enquadrado = false;
    };
    // Local to the call, so each iteration reads its codes again. With the seeded items that is
    // nine codes: 1, 2 and 4 to 10.
    QHash<int, Tributacao> codigos;

    dal::TClientDataSet sel;
    sel.SetData(b.selecionados);
    std::vector<Linha> linhas;
    linhas.reserve(kItens);
    for (sel.First(); !sel.Eof(); sel.Next()) {
        Linha l;
        l.item = sel.FieldByName(QStringLiteral("CODIGO"))->AsInteger();
        l.quantidade = sel.FieldByName(QStringLiteral("QTD"))->AsFloat();
        l.valor = sel.FieldByName(QStringLiteral("PRECO"))->AsFloat();
        // Turns the row's discount into a per-unit value: 1.5 over a quantity of 2 gives 0.75. The
        // quantity is never 0, because it is 1 + i % 3.
        l.desconto = sel.FieldByName(QStringLiteral("DESCONTO"))->AsFloat() / l.quantidade;
        Executa(item, {1, 1, l.item});
        // The result of next is not checked. Every selection code from 1 to kItens has an item
        // row.
        item.next();
        l.publico = item.value(0).toString();
        l.descricao = item.value(5).toString();
        l.categoria = item.value(6).toString();
        l.preco = item.value(3).toDouble();
        l.margem = item.value(14).toDouble();
        // The five location parts joined with spaces. A null part becomes an empty string between
        // them.
        l.locacao = QStringList{item.value(16).toString(), item.value(17).toString(), item.value(18).toString(),
                                item.value(19).toString(), item.value(20).toString()}
                        .join(QLatin1Char(' '));
        const int cod = item.value(4).toInt();
        const bool ipiVenda = item.value(2).toString() == QLatin1String("S");
        const double aliquotaIpi = item.value(1).toDouble();
        const QString ncm = item.value(9).toString();
        // finish releases the result, so the same prepared query can run again for the next row.
        item.finish();

        // Stock minus the four reserved quantities, with nulls read as 0: 20 − 1 gives 19 for
        // every seeded item.
        Executa(disponivel, {1, 1, l.item});
        disponivel.next();
        l.disponivel = disponivel.value(0).toDouble();
        disponivel.finish();
        // Only discounted rows (a per-unit discount of at least 0.001, every fourth row) read the
        // public price. The value is only fed to DoNotOptimize.
        if (l.desconto >= 0.001) {
            Executa(preco, {1, l.item});
            preco.next();
            benchmark::DoNotOptimize(preco.value(0).toDouble());
            preco.finish();
        }

        auto t = codigos.find(cod);
        if (t == codigos.end()) {
            Tributacao n;
            Executa(codigo, {1, cod});
            codigo.next();
            n.substituicao = codigo.value(0).toString();
            n.baseIcm = codigo.value(1).toDouble();
            codigo.finish();
            // Framed when any IPI framing row exists. None is seeded, so this is false.
            Executa(enquadramento, {1, 1, QStringLiteral("V1"), cod});
            n.enquadrado = enquadramento.next();
            enquadramento.finish();
            // The NCM is bound as a number for the between test. '87089990' falls inside
            // 87000000–87999999, so code c finds operation 5400 + c.
            Executa(cfop, {1, 1, ncm.toLongLong(), QStringLiteral("V1"), QStringLiteral("SP"), cod});
            if (cfop.next()) n.cfop = cfop.value(0).toInt();
            cfop.finish();
            // With no fiscal operation found, −1 is bound. No row matches, and the rate and
            // retained ICMS stay 0.
            Executa(operacao, {1, 1, n.cfop});
            if (operacao.next()) {
                n.aliquota = operacao.value(0).toDouble();
                n.retido = operacao.value(1).toDouble();
            }
            operacao.finish();
            // The customer is read once for each new code, not once per call.
            Executa(cliente, {900});
            cliente.next();
            const QString uf = cliente.value(0).toString();
            const int categoria = cliente.value(1).toInt();
            cliente.finish();
            // The margin for the customer's category 0. The seeded margin is 40 + code.
            Executa(margem, {1, 1, categoria, cod, QStringLiteral("V1"), uf});
            if (margem.next()) n.margem = margem.value(0).toDouble();
            margem.finish();
            // When there is no NCM margin, the margin table is read as well, but its value is not
            // used.
            Executa(margemNcm, {1, 1, ncm.toLongLong(), QStringLiteral("V1"), uf, categoria, cod});
            if (!margemNcm.next()) {
                Executa(margemTabela, {uf, ncm});
                margemTabela.next();
                margemTabela.finish();
            }
            margemNcm.finish();
            t = codigos.insert(cod, n);
        }
        // The net unit price times the quantity: item 4 gives (24 − 0.75) × 2 = 46.5.
        l.total = (l.valor - l.desconto) * l.quantidade;
        // IPI applies only to items with IPI on sale (the even ones) whose code is not framed.
        // Item 4 gives a base of 23.25 and a value of 23.25 × 2 × 5 / 100 = 2.325.
        if (ipiVenda && !t->enquadrado) {
            l.baseIpi = l.valor - l.desconto;
            l.valorIpi = l.baseIpi * l.quantidade * aliquotaIpi / 100;
        }
        l.aliquotaIcms = t->aliquota;
        l.icmsRetido = t->retido;
        // Only substitution codes with a positive margin replace the dealer's margin: code 2 gives
        // 42 in place of 35.
        if (t->substituicao == QLatin1String("S") && t->margem > 0) l.margem = t->margem;
        linhas.push_back(l);
    }
    // One line per selection row, so this equals kItens.
    return int(linhas.size());
}

void BM_InsereSelecao(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Insere());
    // Rows per second: the iteration count times kItens, over the elapsed time.
    state.counters["linhas/s"] = benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate);
}

void BM_ConsultasPreparadas(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        benchmark::DoNotOptimize(Referencia(b));
    state.counters["linhas/s"] = benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate);
}

// Five iterations each, timed by the wall clock, so time spent waiting on the database counts.
BENCHMARK(BM_InsereSelecao)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ConsultasPreparadas)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when none is set, so QApplication starts without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The ratio printed is the time of InsereSelecao over the time of the prepared queries,
    // matched by name prefix.
    return bench::RunComparing(
        &argc, argv, "Generating " + std::to_string(kItens) + " items under ten tax codes",
        [] {
            // One untimed call of each side first: the module libraries a session loads once (at login in
            // the program) are loaded here, not in the first timed call.
            B().Insere();
            // Building the Base happens inside the first call, B().Insere(), so this warm-up also
            // carries the data generation shown as generation time.
            Referencia(B());
        },
        "selection insert / prepared queries", "1,000 picked rows into document lines", "BM_InsereSelecao",
        "BM_ConsultasPreparadas");
}
