/*
 * Sets up the parts data shared by the TdmGeralBD tests. SetUp runs the general fixture's setup
 * and puts the dealer in PR with processing date 10/05/2024. It then empties the parts, fiscal and
 * general tables, clears the log, inserts four parts with their dealer stock, replenishment models
 * and two promotion items, and only then builds the module on the fixture's connection. The Diario
 * read that closes SetUp takes what the parts library's journal holds so far, so Disponibilidades
 * later sees only the calls a test causes. TearDown frees the module before the base fixture tears
 * down.
 */
#pragma once

// The parts-selection module pair on the suite database, beside the general and general-functions modules
// (session: company 1, dealer 1 in "PR", user 7, processing date 10/05/2024), with a few parts in stock.

#include <memory>

#include "data/general/dm_geral_bd.h"
#include "platform/rtl/date_time.h"
#include "tests/data/general/modulo_fixture.h"

class GeralBDFixture : public ModuloGeralFixture {
protected:
    void SetUp() override {
        ModuloGeralFixture::SetUp();
        aplicacao->SetUFRevenda("PR");
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 5, 10));
        // The tables are emptied before the inserts so rows left by another test cannot add to
        // them. The list also covers tables that only some tests fill, such as PEC_PROMOCAO and
        // PEC_ITEM_ALTERNATIVO, so those start empty too.
        Limpa({"PEC_ITEM_ESTOQUE", "PEC_ITEM_REVENDA", "PEC_MODELO_REPOSICAO", "PEC_PROMOCAO", "PEC_ITEM_PROMOCAO",
               "FAT_CFOP_UF", "FAT_CODFISCAL_OPERACAO", "GER_REVENDA", "PEC_ITEM_ALTERNATIVO", "PEC_PECAS_KIT",
               "PEC_ITEM_RELACAO", "GER_MENSAGEM", "GER_USUARIO", "GER_OBJETIVO_DEPARTAMENTO",
               "GER_CUSTO_RENTABILIDADE", "GER_CUSTO_RENTABILIDADE_LOTE"});
        LimpaLog();
        // 101: 4 in stock worth 100, 1 quoted; 102: nothing in stock, 2 quoted; 103: no price; 104: replaced by 102.
        Executa(
            {"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE,"
             " PRECO_PUBLICO_ATUAL, ITEM_ESTOQUE_SUBSTITUTO, CODIGO_TRIBUTACAO_S) values (1, 101, 'P-101', 'FILTRO',"
             " 10.126, null, 60)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE,"
             " PRECO_PUBLICO_ATUAL, CODIGO_TRIBUTACAO_S) values (1, 102, 'P-102', 'VELA', 50, 60)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE,"
             " PRECO_PUBLICO_ATUAL, CODIGO_TRIBUTACAO_S) values (1, 103, 'P-103', 'CORREIA', 0, 60)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE,"
             " PRECO_PUBLICO_ATUAL, ITEM_ESTOQUE_SUBSTITUTO, CODIGO_TRIBUTACAO_S) values (1, 104, 'P-104', 'JUNTA',"
             " 20, 102, 60)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, QTD_ORCADA,"
             " CLASS_ABC, CLASS_XYZ) values (1, 1, 101, 4, 100, 1, 'A', 'X')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, QTD_ORCADA,"
             " CLASS_ABC, CLASS_XYZ) values (1, 1, 102, 0, 0, 2, 'B', 'Y')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, QTD_ORCADA,"
             " CLASS_ABC, CLASS_XYZ) values (1, 1, 103, 4, 100, 0, 'C', 'Z')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, QTD_ORCADA,"
             " CLASS_ABC, CLASS_XYZ) values (1, 1, 104, 1, 30, 0, 'D', 'W')",
             "insert into PEC_MODELO_REPOSICAO (EMPRESA, REVENDA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA)"
             " values (1, 1, 'A', 'X', 2.5, 10)",
             "insert into PEC_MODELO_REPOSICAO (EMPRESA, REVENDA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA)"
             " values (1, 1, 'B', 'Y', 1.5, 20)",
             "insert into PEC_MODELO_REPOSICAO (EMPRESA, REVENDA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL, PRAZO_ENTREGA)"
             " values (1, 1, 'D', 'W', 9, 99)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values"
             " (1, 1, 5, 999, 7)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values"
             " (1, 1, 6, 101, 8.5)"});
        // No owner is given, so the module lives only as long as bd holds it.
        bd = std::make_unique<TdmGeralBD>(nullptr, conexao.get());
        Diario("ZqPecas01", "Pecas01");
    }
    void TearDown() override {
        // Reset first so the module is gone before the base fixture releases the connection it was
        // built on.
        bd.reset();
        ModuloGeralFixture::TearDown();
    }
    // The availability calls the parts library received since the last look, as "item|option".
    QStringList Disponibilidades() {
        QStringList out;
        for (const QString& l : Diario("ZqPecas01", "Pecas01")) {
            // Only lines naming DISPONIVEL are availability calls; every other journal line is
            // dropped.
            if (!l.contains("DISPONIVEL")) continue;
            // Worked example: for a line ending "[a|b|c|101|d|BALCAO]", section takes what follows
            // the first '[', chopped drops the closing ']', and fields 3 and 5 give "101|BALCAO".
            // value() yields an empty string for a missing field, so a short line gives "|"
            // instead of failing.
            const QStringList a = l.section('[', 1).chopped(1).split('|');
            out << a.value(3) + "|" + a.value(5);
        }
        return out;
    }

    std::unique_ptr<TdmGeralBD> bd;
};
