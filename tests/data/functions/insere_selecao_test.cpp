// Picked parts turned into document lines on embedded Firebird, the general library's stand-in answering the
// fiscal operations from the reference rows of the fixture and the parts library's the available quantity.
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/fixture.h"
#include "tests/data/functions/golden.h"

namespace {

using dal::TClientDataSet;
using dal::TDataPacket;

const char* const kInteiros[] = {"ORDEM", "ITEM_ESTOQUE", "POSICAO_FISCAL", "CODIGO_TRIBUTACAO_S"};
const char* const kTextos[] = {"ITEM_ESTOQUE_PUB", "ITEM_ESTOQUE_PUB_PAF", "DES_ITEM_ESTOQUE", "LOTE_ECONOMICO",
                               "FORNECEDOR", "LOCACAO", "CATEGORIA_PECAS_ST", "CALCULAR_ICMS_ST_BRUTO",
                               "ORDEM_COMPRA_CLIENTE", "COD_ITEM_PEDIDO_COMPRA"};
const char* const kNumeros[] = {
    "QUANTIDADE", "VALOR", "VAL_UNITARIO_4CASAS", "PCT_MARGEM_LUCRO", "PCT_PIS_IMPORTA", "PCT_BASE_ICMS_RETIDO",
    "QTDE_DISPONIVEL", "VALOR_DESCONTO", "VALOR_TOTAL", "PCT_DESCONTO", "BASE_IPI", "ALIQUOTA_IPI", "VALOR_IPI",
    "BASE_ICMS", "BASE_ICMS_NORMAL", "BASE_ICMS_RETIDO", "BASE_ICMS_RETIDO_UNITARIO", "VALOR_ICMS_RETIDO",
    "ALIQUOTA_ICMS", "ICMS_RETIDO", "ICMS_INTERESTADUAL", "BASE_ICMS_OPERACAO_PROPRIA", "VAL_ICMS_OPER_PROPRIA"};
const QStringList kOpcionais{"CODIGO_TRIBUTACAO_S", "ORDEM_COMPRA_CLIENTE", "COD_ITEM_PEDIDO_COMPRA"};

// A document packet with every line column (the optional ones only when asked), without `falta`, and one line
// already in it.
TDataPacket Documento(bool opcionais, const QString& falta = {}) {
    TClientDataSet cds;
    auto inclui = [&](const char* c) { return c != falta && (opcionais || !kOpcionais.contains(c)); };
    for (const char* c : kInteiros)
        if (inclui(c)) cds.FieldDefs().Add(c, dal::ftInteger);
    for (const char* c : kTextos)
        if (inclui(c)) cds.FieldDefs().Add(c, dal::ftString, 60);
    for (const char* c : kNumeros)
        if (inclui(c)) cds.FieldDefs().Add(c, dal::ftFloat);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("ORDEM")->SetAsInteger(99);
    cds.FieldByName("DES_ITEM_ESTOQUE")->SetAsString("linha anterior");
    cds.Post();
    return cds.Data();
}

struct Escolhido {
    int ordem, codigo;
    double quantidade, preco, desconto, percentual;
    const char* ordemCompra = nullptr;
};

// The picked rows: ORDEM, CODIGO, QTD, PRECO, PRECO4 (the price + 0.0001), DESCONTO, PERC, and the
// purchase-order columns when a row gives one.
TDataPacket Selecionados(const QList<Escolhido>& linhas) {
    TClientDataSet cds;
    cds.FieldDefs().Add("ORDEM", dal::ftInteger);
    cds.FieldDefs().Add("CODIGO", dal::ftInteger);
    for (const char* c : {"QTD", "PRECO", "PRECO4", "DESCONTO", "PERC"}) cds.FieldDefs().Add(c, dal::ftFloat);
    const bool compra = std::any_of(linhas.begin(), linhas.end(), [](const Escolhido& e) { return e.ordemCompra; });
    if (compra) {
        cds.FieldDefs().Add("ORDEM_COMPRA_CLIENTE", dal::ftString, 20);
        cds.FieldDefs().Add("COD_ITEM_PEDIDO_COMPRA", dal::ftString, 20);
    }
    cds.CreateDataSet();
    for (const Escolhido& e : linhas) {
        cds.Append();
        cds.FieldByName("ORDEM")->SetAsInteger(e.ordem);
        cds.FieldByName("CODIGO")->SetAsInteger(e.codigo);
        const double valores[] = {e.quantidade, e.preco, e.preco + 0.0001, e.desconto, e.percentual};
        for (int i = 0; i < 5; ++i) cds.Fields()[2 + i]->SetAsFloat(valores[i]);
        if (e.ordemCompra) {
            cds.FieldByName("ORDEM_COMPRA_CLIENTE")->SetAsString(e.ordemCompra);
            cds.FieldByName("COD_ITEM_PEDIDO_COMPRA")->SetAsString("3");
        }
        cds.Post();
    }
    return cds.Data();
}

// Every line of a packet, one "COLUMN=value" line per column (numbers with four decimals).
QStringList Linhas(const TDataPacket& pacote) {
    TClientDataSet cds;
    cds.SetData(pacote);
    QStringList saida;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        saida << QString("[linha %1]").arg(cds.RecNo());
        for (int i = 0; i < cds.FieldCount(); ++i) {
            const dal::TField* f = cds.Fields()[i];
            const QString valor = f->IsNull()                       ? QString("null")
                                  : f->DataType == dal::ftFloat ? QString::number(f->AsFloat(), 'f', 4)
                                                                  : f->AsString();
            saida << "  " + f->FieldName + "=" + valor;
        }
    }
    return saida;
}

// The named columns of the last line, "/"-joined.
QString Ultima(const TDataPacket& pacote, const QStringList& colunas) {
    TClientDataSet cds;
    cds.SetData(pacote);
    cds.Last();
    QStringList valores;
    for (const QString& c : colunas) {
        const dal::TField* f = cds.FieldByName(c);
        valores << (f->IsNull() ? QString("null")
                    : f->DataType == dal::ftFloat ? QString::number(f->AsFloat(), 'f', 2)
                                                    : f->AsString());
    }
    return valores.join('/');
}

// The substitution road, the category of substitution, the own-operation switch, the customer's state and
// person kind, the sub-type.
struct Parametros {
    Parametros(QString para_ = "V", QString categoria_ = {}, QString calculaDE_ = "N", QString uf_ = "SP",
               QString fisjur_ = "J")
        : para(para_), categoria(categoria_), calculaDE(calculaDE_), uf(uf_), fisjur(fisjur_) {}
    QString para, categoria, calculaDE, uf, fisjur, subTipo;
};

class InsereSelecao : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        aplicacao->SetUFRevenda("SP");
        aplicacao->SetCodigo_do_Cliente(900);
        aplicacao->SetTributa_IPI_Pecas(true);
        Dados();
    }
    void Dados();

    void Insere(TDataPacket& documento, const TDataPacket& selecionados, const Parametros& p = {},
                const QString& campoPreco = "PRECO", const QString& campoDesconto = "DESCONTO",
                const QString& campoQuantidade = "QTD", const QString& campoOrdem = "ORDEM") {
        Funcoes().InsereSelecao(documento, selecionados, p.para, "V1", false, 1, 1, "P", p.subTipo, "S", p.categoria,
                                p.calculaDE, p.uf, p.fisjur, "", "N", false, false, 12, 0, campoOrdem, "CODIGO",
                                campoQuantidade, campoPreco, campoDesconto, "PRECO4", "PERC");
    }
    TDataPacket UmItem(int item, double quantidade, double valor, double desconto, const Parametros& p,
                       const QString& ordemCompra = {}) {
        TDataPacket documento = Documento(true);
        Funcoes().InsereUmItem(1, item, quantidade, valor, desconto, 0, documento, p.para, "V1", false, 1, 1, "P",
                               p.subTipo, "S", p.categoria, p.calculaDE, p.uf, p.fisjur, "", "N", false, false, 12, 0,
                               ordemCompra, ordemCompra.isEmpty() ? QString() : "3");
        return documento;
    }
};

// Tax code 10 and 30 are substitution codes (CFOP 5405: 18 % own and retained, adds the retained ICMS to the
// invoice), code 20 is not (CFOP 5102, no flag). Customer 900 delivers in SP with a CFOP margin of 50 % on
// code 10; code 30 is classified for IPI for every customer. Category A has a margin of 30 %.
void InsereSelecao::Dados() {
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'SP')",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (900, 'SP', 0)",
             "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI,"
             " PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'V1', 'SP', 0, 10, 50)",
             "insert into FAT_ENQUADRAMENTO_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO, CLIENTE) values"
             " (1, 1, 'V1', 30, 0)",
             "insert into PEC_CATEGORIA (EMPRESA, CATEGORIA, PCT_MARGEM_LUCRO) values (1, 'A', 30)",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS, ICMS_RETIDO,"
             " SOMA_ICMS_RETIDO_NOTA, CALCULAR_ICMS_ST_BRUTO) values (1, 1, 5405, 18, 18, 'S', 'N')",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS, ICMS_RETIDO)"
             " values (1, 1, 5102, 18, 0)"});
    for (const auto& [codigo, substituicao, cfop] :
         {std::tuple{10, "S", 5405}, std::tuple{20, "N", 5102}, std::tuple{30, "S", 5405}})
        Executa({QString("insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM,"
                         " BASE_ICMS_NORMAL, PCT_BASE_ICMS_RETIDO, SUBSTITUICAO) values (1, %1, '1', 100, 0, 0, '%2')")
                     .arg(codigo)
                     .arg(substituicao),
                 QString("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, UF, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO,"
                         " COD_TRIBUTACAO_ORI, CODFISCAL_OPERACAO) values (1, 1, 'SP', 87000000, 87999999, 'V1', %1, %2)")
                     .arg(codigo)
                     .arg(cfop)});
    // Item, code, category, public code, public price, IPI on sale, IPI rate, import PIS, NCM; then the dealer's
    // row: margin, stock quantity, quoted quantity, substitution base and value without it, location.
    Executa({"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, CATEGORIA, ITEM_ESTOQUE_PUB,"
             " PRECO_PUBLICO_ATUAL, IPI_VENDA, ALIQUOTA_IPI, PCT_PIS_IMPORTA, POSICAO_FISCAL, DES_ITEM_ESTOQUE,"
             " LOTE_ECONOMICO, FORNECEDOR) values (1, 101, 10, 'A', '87.A-101', 100, 'S', 10, 0, '87089990',"
             " 'Filtro de óleo', 'L1', 'F1')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, PCT_MARGEM_LUCRO, QTD_CONTABIL, QTD_ORCADA,"
             " LOCACAO_ZONA, LOCACAO_RUA, LOCACAO_ESTANTE, LOCACAO_PRATELEIRA, LOCACAO_NUMERO) values"
             " (1, 1, 101, 40, 10, 1, 'Z1', 2, 3, 'B', 4)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, CATEGORIA, ITEM_ESTOQUE_PUB,"
             " PRECO_PUBLICO_ATUAL, IPI_VENDA, POSICAO_FISCAL, DES_ITEM_ESTOQUE) values"
             " (1, 102, 20, 'B', 'A1', 50, 'N', '87089990', 'Junta')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (1, 1, 102, 3)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, CATEGORIA, ITEM_ESTOQUE_PUB,"
             " PRECO_PUBLICO_ATUAL, IPI_VENDA, ALIQUOTA_IPI, PCT_PIS_IMPORTA, POSICAO_FISCAL, DES_ITEM_ESTOQUE) values"
             " (1, 103, 10, 'A', '12345678901234567', 40, 'S', 5, 2, 'ABC', 'Importada')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, CATEGORIA, ITEM_ESTOQUE_PUB,"
             " PRECO_PUBLICO_ATUAL, IPI_VENDA, ALIQUOTA_IPI, POSICAO_FISCAL, DES_ITEM_ESTOQUE) values"
             " (1, 104, 30, 'A', '104', 80, 'S', 10, '87089990', 'Enquadrada')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, PCT_MARGEM_LUCRO, QTD_CONTABIL) values"
             " (1, 1, 104, 0, 1)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, CATEGORIA, ITEM_ESTOQUE_PUB,"
             " PRECO_PUBLICO_ATUAL, IPI_VENDA, POSICAO_FISCAL, DES_ITEM_ESTOQUE) values"
             " (1, 106, 10, 'A', '106', 50, 'N', '87089990', 'Estoque com ST')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, BASE_ICMS_RETIDO,"
             " VAL_ESTOQUE_SEM_ICMSRET) values (1, 1, 106, 10, 300, 400)"});
}

} // namespace

// Five picked rows with the substitution base from the public price ("V"), worked by hand:
// 1. item 101, 2 × 100.00 less 20.00 for the row: discount 10.00 a unit, total 180.00; the public price 100.00
//    is above the net 90.00, so the percentage 10 stays. IPI on 90.00: 2 × 90 × 10 % = 18.00. Margin 50 (CFOP
//    cross-reference over the dealer's 40). Base 18 + 2 × 100 − 10 = 208, unit 18 + 100 − 10 = 108; retained:
//    base (18 + 180) × 1.5 = 297, 18 % of it 53.46 less the own 18 % of 180 (32.40) = 21.06.
// 2. item 102 (order 5): no substitution code, so margin 0 and no flag on CFOP 5102: no retained ICMS.
// 3. item 103, row discount −4.00 on 2: unit discount −2.00 written as 2.00, total 76.00; import PIS, so IPI on
//    the price 40: 2 × 40 × 5 % = 4.00; its NCM is no number (position 0) and no CFOP applies: as it stands.
// 4. item 104: classified for IPI (no IPI); base 0 + 80 = 80, retained 18 % of 80 less 18 % of 80 = 0: every
//    substitution column cleared.
// 5. item 101 again (order 7), 110.00 less 10.00: the net 100.00 is the public price, percentage 0; IPI 10.00;
//    base (10 + 100) × 1.5 = 165, retained 29.70 − 18.00 = 11.70.
// Orders 0, 5, 0, 0, 7 become 1, 5, 2, 3, 7; the line already in the packet stays first.
TEST_F(InsereSelecao, FivePickedRowsAgainstTheGoldenLines) {
    TDataPacket documento = Documento(true);
    Insere(documento, Selecionados({{0, 101, 2, 100, 20, 10},
                                    {5, 102, 1, 50, 0, 0},
                                    {0, 103, 2, 40, -4, 3},
                                    {0, 104, 1, 80, 0, 0},
                                    {7, 101, 1, 110, 10, 9.09}}));
    EXPECT_TRUE(Confere("insere_selecao", Linhas(documento)));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

// The retained ICMS of a line in turn by the substitution road; item 106 keeps 10 units with a substitution
// base of 300.00 (30.00 a unit) and a value without it of 400.00 (40.00 a unit); category A margin 30 %.
TEST_F(InsereSelecao, RetainedICMSByRoad) {
    const QStringList colunas{"BASE_ICMS_RETIDO",      "BASE_ICMS_RETIDO_UNITARIO", "VALOR_ICMS_RETIDO",
                              "ICMS_RETIDO",           "CATEGORIA_PECAS_ST",        "BASE_ICMS_OPERACAO_PROPRIA",
                              "VAL_ICMS_OPER_PROPRIA", "PCT_MARGEM_LUCRO"};
    struct Caso {
        const char* porque;
        Parametros p;
        double quantidade, valor;
        const char* esperado;
    } casos[] = {
        // Base 2 × 30.00 = 60.00, retained 18 % = 10.80.
        {"stock base", {"B"}, 2, 50, "60.00/30.00/10.80/18.00/A/0.00/0.00/30.00"},
        {"another category", {"B", "X"}, 2, 50, "0.00/0.00/0.00/0.00//0.00/0.00/30.00"},
        {"another category, a person in MT", {"B", "X", "N", "MT", "F"}, 2, 50,
         "60.00/30.00/10.80/18.00/A/0.00/0.00/30.00"},
        {"no substitution asked", {"N"}, 2, 50, "0.00/0.00/0.00/0.00//0.00/0.00/30.00"},
        // Own operation on 50.00: 9.00; base 40.00 × 1.3 = 52.00, 18 % = 9.36; 9.00 − 9.36 < 0: cleared.
        {"own operation, negative", {"B", "", "S"}, 1, 50, "0.00/0.00/0.00/0.00//0.00/0.00/0.00"},
        // On 60.00: 10.80 − 9.36 = 1.44; the category does not matter in this mode.
        {"own operation", {"B", "X", "S"}, 1, 60, "52.00/0.00/1.44/18.00//40.00/10.80/30.00"},
        // The public-price road "P": base 50.00 × 2 = 100.00; 18 % of it less the interstate 12 % of the
        // line's 100.00: 18.00 − 12.00 = 6.00.
        {"public price road", {"P"}, 2, 50, "100.00/50.00/6.00/18.00/A/0.00/0.00/30.00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Ultima(UmItem(106, c.quantidade, c.valor, 0, c.p), colunas), c.esperado) << c.porque;
}

TEST_F(InsereSelecao, IPIByDealerSubTypeAndClassification) {
    const QStringList colunas{"BASE_IPI", "ALIQUOTA_IPI", "VALOR_IPI"};
    struct Caso {
        const char* porque;
        int item;
        const char* subTipo;
        bool tributa;
        const char* esperado;
    } casos[] = {
        {"sale with IPI", 101, "", true, "95.00/10.00/19.00"},
        {"sub-type D: base and rate, no value", 101, "D", true, "95.00/10.00/null"},
        {"sub-type T without valuation: the public price", 101, "T", true, "100.00/10.00/20.00"},
        {"classified for the customer", 104, "", true, "0.00/0.00/0.00"},
        {"no IPI on sale", 102, "", true, "0.00/0.00/0.00"},
        {"dealer without IPI on parts", 101, "", false, "0.00/0.00/0.00"},
    };
    for (const Caso& c : casos) {
        aplicacao->SetTributa_IPI_Pecas(c.tributa);
        Parametros p;
        p.para = "N";
        p.subTipo = c.subTipo;
        EXPECT_EQ(Ultima(UmItem(c.item, 2, 100, 5, p), colunas), c.esperado) << c.porque;
    }
}

TEST_F(InsereSelecao, InsereUmItemWithPurchaseOrder) {
    Parametros p;
    p.para = "N";
    const TDataPacket documento = UmItem(102, 1, 50, 0, p, "OC-'1");
    EXPECT_EQ(Ultima(documento, {"ORDEM", "ITEM_ESTOQUE", "ORDEM_COMPRA_CLIENTE", "COD_ITEM_PEDIDO_COMPRA",
                                 "CODIGO_TRIBUTACAO_S", "QTDE_DISPONIVEL"}),
              "1/102/OC-'1/3/20/3.00");
    // Picked rows carry theirs through their own columns; a packet without them just goes without.
    TDataPacket sem = Documento(false);
    Insere(sem, Selecionados({{0, 102, 1, 50, 0, 0, "OC-2"}}), p);
    EXPECT_EQ(Ultima(sem, {"ORDEM", "ITEM_ESTOQUE", "LOCACAO"}), "1/102/    ");
    TDataPacket com = Documento(true);
    Insere(com, Selecionados({{0, 102, 1, 50, 0, 0, "OC-2"}}), p);
    EXPECT_EQ(Ultima(com, {"ORDEM_COMPRA_CLIENTE", "COD_ITEM_PEDIDO_COMPRA"}), "OC-2/3");
}

// The columns left unnamed fall back in turn; the 4-decimal price column serves the parts counter of a
// parts brand.
TEST_F(InsereSelecao, ColumnFallBacksAndFourDecimalPrice) {
    const QStringList colunas{"ORDEM", "QUANTIDADE", "VALOR", "VALOR_DESCONTO", "PCT_DESCONTO"};
    const TDataPacket escolhidos = Selecionados({{4, 102, 2, 50, 10, 10}});
    struct Caso {
        const char *ordem, *quantidade, *preco, *desconto, *esperado;
    } casos[] = {
        {"ORDEM", "QTD", "PRECO", "DESCONTO", "4/2.00/50.00/5.00/10.00"},
        {"", "QTD", "PRECO", "DESCONTO", "0/2.00/50.00/5.00/10.00"},
        {"ORDEM", "QTD", "PRECO", "", "4/2.00/50.00/0.00/0.00"},
        {"ORDEM", "QTD", "", "", "4/2.00/0.00/0.00/0.00"},
        {"ORDEM", "", "", "", "4/1.00/0.00/0.00/0.00"},
    };
    Parametros p;
    p.para = "N";
    for (const Caso& c : casos) {
        TDataPacket documento = Documento(false);
        Insere(documento, escolhidos, p, c.preco, c.desconto, c.quantidade, c.ordem);
        EXPECT_EQ(Ultima(documento, colunas), c.esperado) << c.ordem << c.quantidade << c.preco << c.desconto;
    }
    aplicacao->SetTipoMarca("P");
    aplicacao->SetUltimoMenuChamado(81000);
    TDataPacket documento = Documento(false);
    Insere(documento, escolhidos, p);
    EXPECT_EQ(Ultima(documento, {"VALOR", "VAL_UNITARIO_4CASAS"}), "50.00/50.00");
    TClientDataSet cds;
    cds.SetData(documento);
    cds.Last();
    EXPECT_DOUBLE_EQ(cds.FieldByName("VAL_UNITARIO_4CASAS")->AsFloat(), 50.0001);
}

// Whatever cannot go in leaves the caller's packet as it was: nothing half-added.
TEST_F(InsereSelecao, FailuresLeaveThePacketAsItWas) {
    Parametros p;
    p.para = "N";
    auto falha = [&](TDataPacket documento, const TDataPacket& escolhidos, const QString& campoPreco,
                     const QString& esperado) {
        const QStringList antes = Linhas(documento);
        try {
            Insere(documento, escolhidos, p, campoPreco);
            ADD_FAILURE() << "accepted " << esperado.toStdString();
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.Message.contains(esperado)) << e.Message.toStdString();
        }
        EXPECT_EQ(Linhas(documento), antes);
    };
    const TDataPacket cinco = Selecionados({{0, 101, 1, 100, 0, 0},
                                            {0, 102, 1, 50, 0, 0},
                                            {0, 101, 1, 100, 0, 0},
                                            {0, 102, 1, 50, 0, 0},
                                            {0, 101, 1, 100, 0, 0}});
    falha(Documento(true, "LOCACAO"), cinco, "PRECO", "LOCACAO");
    falha(Documento(true), cinco, "PRECO_VENDA", "PRECO_VENDA");
    falha(Documento(true), Selecionados({{0, 101, 1, 100, 0, 0}, {0, 555, 1, 10, 0, 0}}), "PRECO", "555");
    // A discount over no units cannot be shared: an error naming the item. No discount on no units is fine.
    falha(Documento(true), Selecionados({{0, 101, 1, 100, 0, 0}, {0, 102, 0, 50, 5, 0}}), "PRECO", "102");
    TDataPacket documento = Documento(true);
    Insere(documento, Selecionados({{0, 102, 0, 50, 0, 0}}), p);
    EXPECT_EQ(Ultima(documento, {"VALOR_DESCONTO", "VALOR_TOTAL"}), "0.00/0.00");

    // A database error at the third row (the only one that reaches the fiscal operation).
    Executa({"alter table FAT_CODFISCAL_OPERACAO drop SOMA_ICMS_RETIDO_NOTA_PF"});
    p.para = "B";
    p.categoria = "A";
    falha(Documento(true),
          Selecionados({{0, 102, 1, 50, 0, 0},
                        {0, 102, 1, 50, 0, 0},
                        {0, 106, 1, 50, 0, 0},
                        {0, 102, 1, 50, 0, 0},
                        {0, 102, 1, 50, 0, 0}}),
          "PRECO", "SOMA_ICMS_RETIDO_NOTA_PF");
}
