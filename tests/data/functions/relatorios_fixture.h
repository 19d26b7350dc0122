/*
 * Seeds one fixed dealership for the report SQL builder tests and lets them read query results
 * back as text. SetUp runs the base fixture, then the vehicle rows, then the parts rows. The
 * private static builders each turn a few arguments into one insert statement with company 1 and
 * dealer 1 fixed, and Veiculos and Pecas pass them in batches to Executa. Tests then call Linhas
 * with a query and the columns to compare, and get one "|"-joined text per row.
 */
#pragma once

// A small dealership for the report SQL builders, company 1 and dealer 1, inventory date 31/03/2024.
// Vehicles: V1 bought in January (cost lines: its cost grew by a complement invoice in April, a freight note
// before and one after the date; its entry title half paid by the date, paid off in April), V2 bought in
// February and sold in April (two expenses of each sign, a costing formula), V3 entered by a transfer and sent
// to a third party in March. Parts: two work-order parts sent out (one in March and returned in April, one in
// February and never returned), a stock-neutral exit still out and one returned, a warehouse row, a subtype "P"
// entry of 10 partly returned (3).

#include "platform/data/sql_dataset.h"
#include "tests/data/functions/fixture.h"

class RelatoriosFixture : public FuncoesFixture {
protected:
    // HasFatalFailure is checked after each stage because a failed ASSERT inside a helper returns
    // only from that helper; without the checks the next stage would insert into a database the
    // previous stage left incomplete.
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        Veiculos();
        if (HasFatalFailure()) return;
        Pecas();
    }

    void Veiculos() {
        // ET, with subtype T, is used by V3's entry note 102, and S02, with subtype R, by its exit
        // note 201. Tax code 10 and classification 87032310 are the values the vehicle rows below
        // refer to.
        Executa({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('ET', 'E', 'T')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S02', 'S', 'R')",
            "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO) values (1, 'M1', 'SEDAN 2.0')",
            "insert into PEC_CLASS_FISCAL (CLASSIFICACAO, CEST) values ('87032310', '0100100')",
            "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, OPERACAO_FISCAL) "
            "values (1, 10, '000', 'T')",
            "insert into OFI_FICHA_SEGUIMENTO (CHASSI, IDENTIFICACAO) values ('CH1', 'IDENT-1')",
        });
        // Invoices: number, series, transaction, operation, date, modality.
        Executa({
            Nota(100, "E01", 10, "2024-01-10", "N", 500),
            Nota(105, "E01", 15, "2024-04-10", "C", 500),
            Nota(101, "E01", 11, "2024-02-01", "N", 500),
            Nota(200, "S01", 20, "2024-04-05", "N", 600),
            Nota(102, "ET", 12, "2024-01-20", "N", 500),
            Nota(201, "S02", 21, "2024-03-01", "N", 600),
        });
        // Lines join their header by number, series '1' and counter 1. V1's two entry costs add up
        // to 50000 + 2000 = 52000, the accounting cost given to Veiculo. V2's exit has total 55000
        // on cost 40000.
        Executa({
            Linha(100, "E01", "V1", 50000, 50000, 1102),
            Linha(105, "E01", "V1", 2000, 2000, 1102),
            Linha(101, "E01", "V2", 40000, 40000, 1102),
            Linha(200, "S01", "V2", 40000, 55000, 5102),
            Linha(102, "ET", "V3", 30000, 30000, 1152),
            Linha(201, "S02", "V3", 30000, 30000, 5949),
            Veiculo("V1", "CH1", "N", "2024-01-10", 52000, "100, '1', 'E01', 1"),
            Veiculo("V2", "CH2", "U", "2024-02-01", 41000, "101, '1', 'E01', 1"),
            Veiculo("V3", "CH3", "N", "2024-01-20", 30000, "null, null, null, null"),
        });
        // Expense kind 1 has sign '-' and kind 2 has sign '+', so V2 gets 700 and 900 of kind 1
        // and 200 of kind 2, with the 900 dated after 31/03. The two payments, 20000 + 30000, add
        // up to the 50000 title.
        Executa({
            "insert into VEI_NOTA_FRETE (ID_NOTA_FRETE, EMPRESA, REVENDA, VEICULO, VAL_FRETE, DTA_ENTRADA_SAIDA) "
            "values (1, 1, 1, 'V1', 800, '2024-01-12')",
            "insert into VEI_NOTA_FRETE (ID_NOTA_FRETE, EMPRESA, REVENDA, VEICULO, VAL_FRETE, DTA_ENTRADA_SAIDA) "
            "values (2, 1, 1, 'V1', 300, '2024-04-15')",
            "insert into VEI_DESPESA (EMPRESA, DESPESA, SINAL) values (1, 1, '-')",
            "insert into VEI_DESPESA (EMPRESA, DESPESA, SINAL) values (1, 2, '+')",
            Despesa(1, 1, 700, "2024-02-10"),
            Despesa(2, 2, 200, "2024-02-11"),
            Despesa(3, 1, 900, "2024-04-02"),
            // The entry title of V1: 50000, 20000 paid before the date and 30000 after it.
            "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO, VAL_TITULO) "
            "values (1, 1, 1, '1', 500, 'P', 10, 50000)",
            Pagamento(1, 20000, "2024-02-15"),
            Pagamento(2, 30000, "2024-04-20"),
        });
        // Formula 1: line 1 adds to every figure, line 2 takes from them, line 3 is inactive, line 4 is of type B.
        Executa({
            FormulaLinha(1, "A", "A", "+", "+", "+", "+"),
            FormulaLinha(2, "A", "A", "-", "-", "-", "-"),
            FormulaLinha(3, "I", "A", "+", "+", "+", "+"),
            FormulaLinha(4, "A", "B", "", "", "+", ""),
            Custeio(1, 1000, 1100),
            Custeio(2, 100, 150),
            Custeio(3, 10, 20),
            Custeio(4, 5, 7),
            "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, EMPRESA_VEICULO, VEICULO) values (1, 1, 7, 1, 'V2')",
            "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, EMPRESA_VEICULO, VEICULO, DTA_CALCULO_CUSTEIO) "
            "values (1, 1, 8, 1, 'V2', '2024-04-01')",
            "insert into VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, REVENDA, VEICULO, PROPOSTA, FORMULA, LINHA_FORMULA, "
            "VAL_HISTORICO, VAL_PRESENTE) values (1, 1, 'V2', 8, 1, 1, 800, 850)",
            "insert into VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, REVENDA, VEICULO, PROPOSTA, FORMULA, LINHA_FORMULA, "
            "VAL_HISTORICO, VAL_PRESENTE) values (1, 1, 'V2', 8, 1, 2, 50, 60)",
        });
    }

    void Pecas() {
        // TRANSACOES_NAO_MOVIMENTA is a space-separated list; it names S04, the transaction of
        // exits 301 and 302, and S05, which has no transaction row here. Contact 50 links the
        // attendance, the contact and order 900 to client 600.
        Executa({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S03', 'S', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E03', 'E', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S04', 'S', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E04', 'E', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('EP', 'E', 'P')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('SP', 'S', 'P')",
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, TRANSACOES_NAO_MOVIMENTA) values (1, 1, 'S04 S05')",
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (500, 'FORNECEDOR')",
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (600, 'CLIENTE OFICINA')",
            "insert into FAT_CLIENTE (CLIENTE, NOME) values (700, 'CLIENTE ARMAZEM')",
            "insert into PEC_GRUPO (MARCA, GRUPO, DES_GRUPO) values ('1', '2', 'FILTROS')",
            "insert into PEC_GRUPO (MARCA, GRUPO, DES_GRUPO) values ('1', '3', 'FREIOS')",
            Item(1001, "FILTRO", "2"),
            Item(1002, "PASTILHA", "3"),
            Item(1003, "OLEO", "2"),
            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, 50)",
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 50, 600)",
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 900, 50)",
            // Sent in March (contact 51), returned in April (52); sent in February (53), still out.
            PecaOs(1, 1001, 2, "R", "51", "52"),
            PecaOs(2, 1002, 1, "T", "53", "null"),
        });
        // Contacts tie these notes to the OFI_PECA_OS rows: 51 and 53 are the sends and 52 is the
        // return. Return 303 names operation 32 of exit 302 as its original. The update gives exit
        // 401 the original operation 40 of entry 400, because NotaPeca has no argument for that
        // column.
        Executa({
            NotaPeca(300, "S03", 0, 0, 51, "2024-03-10", 600),
            NotaPeca(304, "E03", 0, 0, 52, "2024-04-05", 600),
            NotaPeca(305, "S03", 0, 0, 53, "2024-02-10", 600),
            // Stock-neutral exits: 301 still out, 302 returned by 303.
            NotaPeca(301, "S04", 31, 0, 60, "2024-03-15", 500),
            NotaPeca(302, "S04", 32, 0, 61, "2024-03-16", 500),
            NotaPeca(303, "E04", 33, 32, 62, "2024-03-18", 500),
            // Subtype "P": 10 received, 3 sent back.
            NotaPeca(400, "EP", 40, 0, 0, "2024-03-05", 500),
            NotaPeca(401, "SP", 41, 0, 0, "2024-03-20", 500),
            "update FAT_MOVIMENTO_CAPA set FATOPERACAO_ORIGINAL_PT = 40 where NUMERO_NOTA_FISCAL = 401",
            ItemNota(301, "S04", 1003, 5, 50),
            ItemNota(302, "S04", 1003, 1, 10),
            ItemNota(303, "E04", 1003, 1, 10),
            ItemNota(400, "EP", 1002, 10, 300),
            ItemNota(401, "SP", 1002, 3, 90),
            "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE) values (1, 1, 1001, 99)",
            "insert into PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, CLIENTE_ARMAZEM, QUANTIDADE) "
            "values (1, 1, 1001, 2024, 3, 700, 4)",
        });
    }

    // The rows of a statement run through the data layer, each as its columns' texts joined by "|".
    QStringList Linhas(const QString& sql, const QStringList& colunas) {
        // Runs sql on the fixture's connection and reads each named column with AsString, so tests
        // compare plain texts; a query with no rows gives an empty list.
        dal::TSQLDataSet ds;
        ds.SetSQLConnection(conexao->SQLConnection);
        ds.SetCommandText(sql);
        ds.Open();
        QStringList linhas;
        for (; !ds.Eof(); ds.Next()) {
            QStringList valores;
            for (const QString& c : colunas)
                valores << ds.FieldByName(c)->AsString();
            linhas << valores.join('|');
        }
        return linhas;
    }

private:
    // Each arg call fills the lowest marker that is left, so the calls must stay in %1..%6 order;
    // arg(data, modalidade) fills %4 and %5 in one call.
    static QString Nota(int numero, const char* transacao, int operacao, const char* data, const char* modalidade,
                        int cliente) {
        return QString("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                       "TIPO_TRANSACAO, CONTADOR, OPERACAO, DTA_ENTRADA_SAIDA, STATUS, MODALIDADE, CLIENTE) values "
                       "(1, 1, %1, '1', '%2', 1, %3, '%4', 'F', '%5', %6)")
            .arg(numero)
            .arg(transacao)
            .arg(operacao)
            .arg(data, modalidade)
            .arg(cliente);
    }
    // One line per note (ORDEM 1) with tax code 10 fixed. The doubles go through arg's default 'g'
    // format, which prints these whole values without decimals, e.g. 50000 stays 50000.
    static QString Linha(int numero, const char* transacao, const char* veiculo, double custo, double total, int cfop) {
        return QString("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                       "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_CUSTO, VAL_TOTAL, CODFISCAL_OPERACAO, "
                       "CODTRIBUTACAO_VEICULO) values (1, 1, %1, '1', '%2', 1, 1, '%3', %4, %5, %6, 10)")
            .arg(numero)
            .arg(transacao, veiculo)
            .arg(custo)
            .arg(total)
            .arg(cfop);
    }
    // notaEntrada goes in unquoted as %6, so it must be valid SQL for four columns, e.g. "100,
    // '1', 'E01', 1" refers to invoice 100, or four nulls for none.
    static QString Veiculo(const char* veiculo, const char* chassi, const char* novoUsado, const char* entrada,
                           double custo, const char* notaEntrada) {
        return QString("insert into VEI_VEICULO (EMPRESA, VEICULO, MODELO, CHASSI, NOVO_USADO, SITUACAO, "
                       "CATEGORIA_VEICULO, POSICAO_FISCAL, CEST, FORMULA, DTA_ENTRADA, REVENDA, REVENDA_ORIGEM, "
                       "VAL_CUSTO_CONTABIL, EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, "
                       "SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA) values (1, '%1', 'M1', "
                       "'%2', '%3', 'EST', 'PASSEIO', '87032310', '0100200', 1, '%4', 1, 1, %5, 1, 1, %6)")
            .arg(veiculo, chassi, novoUsado, entrada)
            .arg(custo)
            .arg(notaEntrada);
    }
    // Every expense belongs to V2 and is marked as part of the accounting cost ('S'); despesa
    // selects the kind whose sign VEI_DESPESA defines.
    static QString Despesa(int id, int despesa, double valor, const char* data) {
        return QString("insert into VEI_DESPESA_VEICULO (ID_DESPESA_VEICULO, EMPRESA, DESPESA, VEICULO, "
                       "VAL_DESPESA_VEICULO, COMPOE_CUSTO_CONTABIL, DTA_DESPESA_VEICULO) values (%1, 1, %2, 'V2', %3, "
                       "'S', '%4')")
            .arg(id)
            .arg(despesa)
            .arg(valor)
            .arg(data);
    }
    // Payments always go to title 1, duplicate '1', client 500, type 'P', which matches the single
    // FIN_TITULO row; nro keeps them apart.
    static QString Pagamento(int nro, double valor, const char* data) {
        return QString("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                       "NRO_PAGAMENTO, VAL_PAGAMENTO, DTA_PAGAMENTO) values (1, 1, 1, '1', 500, 'P', %1, %2, '%3')")
            .arg(nro)
            .arg(valor)
            .arg(data);
    }
    // The four signs are inserted quoted, so an empty sign is stored as '' and not as null.
    static QString FormulaLinha(int linha, const char* status, const char* tipo, const char* total, const char* bruto,
                                const char* margem, const char* contabil) {
        return QString("insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, STATUS, TIPO, INCIDENCIA, "
                       "CUSTO_TOTAL, LUCRO_BRUTO, MARGEM_CONTRIBUICAO, CUSTO_CONTABIL) values (1, 1, %1, '%2', '%3', "
                       "'O', '%4', '%5', '%6', '%7')")
            .arg(linha)
            .arg(status, tipo, total, bruto, margem, contabil);
    }
    static QString Custeio(int linha, double historico, double presente) {
        return QString("insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
                       "VAL_PRESENTE) values (1, 'V2', 1, %1, %2, %3)")
            .arg(linha)
            .arg(historico)
            .arg(presente);
    }
    // %1 appears three times and each one becomes the item, so Item(1001, ...) gives the public
    // code 'P-1001' and the EAN '7891001'.
    static QString Item(int item, const char* descricao, const char* grupo) {
        return QString("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, "
                       "UNIDADE_MEDIDA, POSICAO_FISCAL, COD_EAN_GTIN, MARCA, GRUPO, CEST) values (1, %1, 'P-%1', '%2', "
                       "'UN', '87032310', '789%1', '1', '%3', '0100300')")
            .arg(item)
            .arg(descricao, grupo);
    }
    // remessa and retorno are inserted unquoted, so the text "null" stores a null return contact,
    // as in launch 2.
    static QString PecaOs(int lancamento, int item, double quantidade, const char* situacao, const char* remessa,
                          const char* retorno) {
        return QString("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, "
                       "QUANTIDADE, VAL_UNITARIO, SITUACAO, CONTATO_NF_REMESSA, CONTATO_NF_RETORNO) values (1, 1, 900, "
                       "%1, 50, %2, %3, 10, '%4', %5, %6)")
            .arg(lancamento)
            .arg(item)
            .arg(quantidade)
            .arg(situacao, remessa, retorno);
    }
    // A zero operation, original operation or contact becomes SQL null, so NotaPeca(400, "EP", 40,
    // 0, 0, ...) stores operation 40 with no original and no contact.
    static QString NotaPeca(int numero, const char* transacao, int operacao, int original, int contato,
                            const char* data, int cliente) {
        return QString("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                       "TIPO_TRANSACAO, CONTADOR, FATOPERACAO, FATOPERACAO_ORIGINAL, CONTATO, DTA_ENTRADA_SAIDA, "
                       "STATUS, INTEGRACAO_LIVRO_FISCAL, CLIENTE) values (1, 1, %1, 'P', '%2', 1, %3, %4, %5, '%6', "
                       "'F', 'S', %7)")
            .arg(numero)
            .arg(transacao)
            .arg(operacao ? QString::number(operacao) : QString("null"))
            .arg(original ? QString::number(original) : QString("null"))
            .arg(contato ? QString::number(contato) : QString("null"))
            .arg(data)
            .arg(cliente);
    }
    // One item per note (ORDEM 1), matched to its NotaPeca header by number, series 'P',
    // transaction and counter 1.
    static QString ItemNota(int numero, const char* transacao, int item, double quantidade, double total) {
        return QString("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                       "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM) values (1, 1, "
                       "%1, 'P', '%2', 1, 1, %3, %4, %5)")
            .arg(numero)
            .arg(transacao)
            .arg(item)
            .arg(quantidade)
            .arg(total);
    }
};
