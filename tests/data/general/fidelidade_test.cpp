// The loyalty cost of the Ford programme: the formula, the caches per company and dealer, and the packet.
#include "platform/data/client_dataset.h"
#include "tests/data/general/usuarios_fixture.h"

class Fidelidade : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"PEC_ITEM_ESTOQUE", "PEC_GRUPO_DESCONTO", "FOR_PARAMETRO"});
        // Dealer 1 adjusts by the "B" factor, dealer 2 by the other one and gives no loyalty discount.
        Executa({"insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP,"
                 " OPC_CALC_REPOS) values (1, 1, 10, 0.9, 0.8, 'B')",
                 "insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP,"
                 " OPC_CALC_REPOS) values (1, 2, 0, 0.9, 1, 'S')",
                 "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS)"
                 " values (1, 'G1', 20, 30)",
                 "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS)"
                 " values (1, 'G0', 0, 0)",
                 // 30 pays PIS and COFINS, 31 is single-phase taxed, 32 is another brand, 34 costs an exact half.
                 "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, PRECO_A_VISTA,"
                 " ALIQUOTA_IPI, BASE_PIS, BASE_COFINS) values (1, 30, 'FORD', 'G1', 100, 10, 100, 100)",
                 "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, PRECO_A_VISTA,"
                 " ALIQUOTA_IPI, BASE_PIS, BASE_COFINS) values (1, 31, 'FORD', 'G1', 100, 10, 0, 0)",
                 "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, PRECO_A_VISTA,"
                 " ALIQUOTA_IPI, BASE_PIS, BASE_COFINS) values (1, 32, 'GM', 'G1', 100, 10, 100, 100)",
                 "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, PRECO_A_VISTA,"
                 " ALIQUOTA_IPI, BASE_PIS, BASE_COFINS) values (1, 34, 'FORD', 'G0', 10.125, 0, 100, 100)"});
    }
    TdmGeralServer& servidor() { return *geral->dmGeralServer; }
};

TEST_F(Fidelidade, FormulaCachedAndDirect) {
    const struct Caso {
        int revenda, item;
        double lote, custo;
    } casos[] = {
        {1, 30, 5, 100 * 0.8 * 0.9 * 0.9 * 0.95 / 1.1},  // group discount, "B" factor, loyalty, lot, IPI
        {1, 31, 5, 100 * 0.7 * 0.9 * 0.9 * 0.95 / 1.1},  // single-phase discount
        {2, 30, 0, 100 * 0.8 * 1 / 1.1},                 // the other factor
        {2, 31, 10, 100 * 0.7 * 0.9 / 1.1},
        {1, 32, 5, -1},                                  // not "FORD"
        {1, 99, 5, -1},                                  // unknown item
    };
    for (bool geralCache : {true, false})
        for (const Caso& c : casos)
            EXPECT_NEAR(geral->CalculaCustoFidelidade(1, c.revenda, c.item, c.lote, geralCache), c.custo, 1e-9)
                << c.revenda << " " << c.item << " " << geralCache;
}

// One query per table for a company and dealer; none for the next call; all three again for another dealer.
TEST_F(Fidelidade, CachesLoadOncePerCompanyAndDealer) {
    VigiaComandos();
    const auto consultas = [this] {
        return ContaComandos("from PEC_ITEM_ESTOQUE") + ContaComandos("from FOR_PARAMETRO") +
               ContaComandos("from PEC_GRUPO_DESCONTO");
    };
    servidor().CalculaCustoFidelidade(1, 1, 30, 0, true);
    EXPECT_EQ(consultas(), 3);
    EXPECT_EQ(servidor().EmpresaA, 1);
    servidor().CalculaCustoFidelidade(1, 1, 31, 5, true);
    servidor().CalculaCustoFidelidade(1, 1, 32, 5, true);
    EXPECT_EQ(consultas(), 3);
    servidor().CalculaCustoFidelidade(1, 2, 30, 0, true);
    EXPECT_EQ(consultas(), 6);
    EXPECT_EQ(servidor().RevendaA, 2);
    servidor().CalculaCustoFidelidade(1, 2, 30, 0, false);  // direct queries leave the caches alone
    EXPECT_EQ(consultas(), 9);
    EXPECT_EQ(servidor().RevendaA, 2);
}

// The six columns rewritten for the session's company and dealer, in hundredths with halves away from zero;
// VAL_UNITARIO only for a "FORD" session.
TEST_F(Fidelidade, PacketRewritten) {
    aplicacao->SetRevenda(2);
    for (const char* marca : {"FORD", "VW"}) {
        aplicacao->SetMarca(marca);
        dal::TClientDataSet cds;
        cds.FieldDefs().Add("ITEM_ESTOQUE", dal::ftInteger);
        const QStringList valores{"VAL_UNITARIO", "CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO",
                                  "LUCRO", "DESCONTO_1", "DESCONTO_2", "DESCONTO_3", "DESCONTO_4", "DESCONTO_5"};
        for (const QString& v : valores) cds.FieldDefs().Add(v, dal::ftFloat);
        cds.CreateDataSet();
        const QList<QVariantList> linhas{{30, 1, 0, 0, 0, 0, 0, 0, 5, 10, 15, 20},
                                         {32, 2, 0, 0, 0, 0, 0, 0, 5, 10, 15, 20},
                                         {34, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
        for (const QVariantList& l : linhas) {
            cds.Append();
            for (int i = 0; i < l.size(); ++i) cds.Fields()[i]->SetValue(l[i]);
            cds.Post();
        }
        cds.MergeChangeLog();
        dal::TDataPacket pacote = cds.Data();
        geral->CalculaCustoFidelidadeDataset(pacote);

        dal::TClientDataSet lido;
        lido.SetData(pacote);
        const bool ford = QString(marca) == "FORD";
        const QList<QList<double>> esperado{{ford ? 72.73 : 1, 72.73, 69.09, 65.45, 61.82, 58.18},
                                            {ford ? -1.0 : 2, -1, -1, -1, -1, -1},
                                            {ford ? 10.13 : 3, 10.13, 10.13, 10.13, 10.13, 10.13}};
        lido.First();
        for (const QList<double>& e : esperado) {
            for (int i = 0; i < e.size(); ++i)
                EXPECT_DOUBLE_EQ(lido.FieldByName(valores[i])->AsFloat(), e[i])
                    << marca << " item " << lido.FieldByName("ITEM_ESTOQUE")->AsInteger() << " " << valores[i].toStdString();
            lido.Next();
        }
        EXPECT_EQ(lido.ChangeCount(), 0);
    }
}
