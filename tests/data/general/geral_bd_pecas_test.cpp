// The part lists of the parts-selection pair on Firebird: AtualizaSelPeca's price, promotion, classification,
// availability and cost; the interstate sharing increase; the part list opened with a screen's text, its
// run-time fields, promotions, calculated values and texts; the availability texts of the other lists; and
// a grid painting the part list without running its queries again.
#include <QApplication>
#include <QTableView>

#include "connection/sql_dataset_tarnek.h"
#include "platform/data/dataset_model.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/general/geral_bd_fixture.h"

using namespace dal;

namespace {

// One case of AtualizaSelPecaCases: the inputs handed to AtualizaSelPeca, then the values it
// should write back through its reference arguments.
struct TCasoSelPeca {
    const char* Nome;
    // A nonzero Substituto takes the classification from that part: item 104 with 102 reads "BY",
    // giro 1.5 and prazo 20 from 102's model, yet availability 1 and cost 30 from 104's own stock
    // row.
    int Item, Substituto;
    // Preco true asks for the classification alone: the first case leaves price, availability and
    // cost at -9 and logs no availability call.
    bool Preco;
    // With "G", PctGarantia2 takes the place of the policy percentage: 100 becomes 115 at 15%
    // rather than 110 under policy 2, and stays 100 at 0%.
    const char* Valorizacao;
    // One promotion number per CRLF-ended line; with "5\r\n6\r\n", promotion 5 has no row for 101
    // (only for 999), so 6 supplies 8.5 and TemPromocao turns "S".
    const char* Promocoes;
    // ValPreco is the list price passed in, from which PrecoReal is derived, e.g. 10.126 rounded
    // half up to 10.13.
    double PctGarantia2, ValPreco;
    bool UsaPolitica;
    // Set as the last menu called: 83100 and 81000 stop the stock value from replacing a zero
    // price, and 70730 turns the availability option to OFICINA.
    int Menu;
    // expected
    double Giro, PrecoReal;
    int Prazo;
    const char* Classe;
    const char* TemPromocao;
    // Disponivel is the counted quantity less the quoted one (101: 4 - 1 = 3; 102: 0 - 2 = -2).
    // Custo is the stock value over the counted quantity (101: 100 / 4 = 25).
    double Disponivel, Custo;
    const char* Opcao; // of the availability call, none with Preco
};

} // namespace

// The parts cases need nothing beyond the shared fixture.
class SelPeca : public GeralBDFixture {};

TEST_F(SelPeca, AtualizaSelPecaCases) {
    // Values passed in that a call must leave alone show as -9.
    const TCasoSelPeca casos[] = {
        {"classification only", 101, 0, true, "N", "", 0, 10, false, 0, 2.5, -9, 10, "AX", "N", -9, -9, nullptr},
        {"price rounded half up", 101, 0, false, "N", "", 0, 10.126, false, 0, 2.5, 10.13, 10, "AX", "N", 3, 25,
         "BALCAO"},
        {"policy 2 of 10%", 101, 0, false, "N", "", 0, 100, true, 0, 2.5, 110, 10, "AX", "N", 3, 25, "BALCAO"},
        {"warranty 15% of policy 2", 101, 0, false, "G", "", 15, 100, true, 0, 2.5, 115, 10, "AX", "N", 3, 25,
         "BALCAO"},
        {"warranty without percentage", 101, 0, false, "G", "", 0, 100, true, 0, 2.5, 100, 10, "AX", "N", 3, 25,
         "BALCAO"},
        {"policies off", 101, 0, false, "N", "", 0, 100, false, 0, 2.5, 100, 10, "AX", "N", 3, 25, "BALCAO"},
        {"second promotion lists the part", 101, 0, false, "N", "5\r\n6\r\n", 0, 100, false, 0, 2.5, 8.5, 10, "AX", "S",
         3, 25, "BALCAO"},
        {"stock value without price", 103, 0, false, "N", "", 0, 0, false, 0, 0, 25, 0, "CZ", "N", 4, 25, "BALCAO"},
        {"stock value not after 83100", 103, 0, false, "N", "", 0, 0, false, 83100, 0, 0, 0, "CZ", "N", 4, 25,
         "BALCAO"},
        {"stock value not after 81000", 103, 0, false, "N", "", 0, 0, false, 81000, 0, 0, 0, "CZ", "N", 4, 25,
         "BALCAO"},
        {"substitute's classification", 104, 102, false, "N", "", 0, 20, false, 0, 1.5, 20, 20, "BY", "N", 1, 30,
         "BALCAO"},
        {"workshop availability after 70730", 101, 0, false, "N", "", 0, 1, false, 70730, 2.5, 1, 10, "AX", "N", 3, 25,
         "OFICINA"},
        {"nothing in stock", 102, 0, false, "N", "", 0, 0, false, 0, 1.5, 0, 20, "BY", "N", -2, 0, "BALCAO"},
    };
    // Policy 2 at 10% is set once for all cases; UsaPolitica, set per case below, decides whether
    // it applies, as 100 gives 110 only in the "policy 2" case.
    aplicacao->SetPolitica_Atual(2);
    aplicacao->SetPolitica_2(0.1);
    for (const TCasoSelPeca& c : casos) {
        SCOPED_TRACE(c.Nome);
        aplicacao->SetUsa_Politica_Preco(c.UsaPolitica);
        // Both settings are application state, so each case sets them or it would inherit the
        // previous case's.
        aplicacao->SetUltimoMenuChamado(c.Menu);
        double giro = -9, precoReal = -9, custo = -9, disponivel = -9;
        int prazo = -9;
        // Start from "?" so a call that never writes the classification or the promotion flag
        // cannot pass by matching an empty expectation.
        QString classe = "?", tem = "?";
        bd->dmGeralBDServer->AtualizaSelPeca(giro, precoReal, custo, disponivel, prazo, classe, tem, c.Item,
                                             c.Substituto, c.Preco, c.Valorizacao, c.Promocoes, 0, c.PctGarantia2, 0, 0,
                                             c.ValPreco);
        EXPECT_DOUBLE_EQ(giro, c.Giro);
        // A tolerance rather than exact equality, since results such as 10.13 and 110 come out of
        // floating-point arithmetic.
        EXPECT_NEAR(precoReal, c.PrecoReal, 1e-9);
        EXPECT_EQ(prazo, c.Prazo);
        EXPECT_EQ(classe, c.Classe);
        EXPECT_EQ(tem, c.TemPromocao);
        EXPECT_DOUBLE_EQ(disponivel, c.Disponivel);
        EXPECT_DOUBLE_EQ(custo, c.Custo);
        // Disponibilidades also consumes the journal, so each case sees only its own call, e.g.
        // "101|BALCAO"; a case with no Opcao expects none at all.
        EXPECT_EQ(Disponibilidades(), c.Opcao ? QStringList{QString::number(c.Item) + "|" + c.Opcao} : QStringList{});
    }
}

// A classification without a replenishment model reads 0 and 0; an unknown item reads nothing; a promotion
// line that is no number raises, leaving the values it did not reach as passed.
TEST_F(SelPeca, AtualizaSelPecaMissingRowsAndBadPromotion) {
    double giro = -9, precoReal = -9, custo = -9, disponivel = -9;
    int prazo = -9;
    // Empty strings here, reused by the second call below.
    QString classe, tem;
    // Item 999 has no stock row: the classification comes back empty and giro and prazo 0, as an
    // unmodelled classification would.
    bd->dmGeralBDServer->AtualizaSelPeca(giro, precoReal, custo, disponivel, prazo, classe, tem, 999, 0, true, "N", "",
                                         0, 0, 0, 0, 5);
    EXPECT_EQ(giro, 0);
    EXPECT_EQ(prazo, 0);
    EXPECT_EQ(classe, "");
    // "6x" is not a number, so the promotion step raises. The classification "AX" and the passed
    // price 12.5 are already written, while availability and cost keep -9, so those two are
    // computed after the promotions.
    EXPECT_THROW(bd->dmGeralBDServer->AtualizaSelPeca(giro, precoReal, custo, disponivel, prazo, classe, tem, 101, 0,
                                                      false, "N", "6x", 0, 0, 0, 0, 12.5),
                 rtl::EConvertError);
    EXPECT_EQ(classe, "AX");
    EXPECT_DOUBLE_EQ(precoReal, 12.5);
    EXPECT_DOUBLE_EQ(disponivel, -9);
    EXPECT_DOUBLE_EQ(custo, -9);
}

TEST_F(SelPeca, RetornaPercAcrePartilha) {
    // The dealer's flag 'S' enables the increase, and CFOP 6102 is marked with destination '2'.
    // Each state row pairs a destination rate, the rate involved and a percentage.
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, USAR_PER_ACRESCIMO_PARTILHA) values (1, 1, 'S')",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, IDENT_DESTINO) values (1, 1, "
             "6102, '2')",
             "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO,"
             " ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'AM', 17, 12, 4)",
             "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO,"
             " ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'SP', 18, 12, 3.5)",
             "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO,"
             " ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'RJ', 12, 12, 9)",
             "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO,"
             " ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'MG', 0, 12, 6)"});
    const struct {
        int Cfop;
        const char* UF;
        double Esperado;
    } casos[] = {{6102, "SP", 3.5}, {6102, "RJ", -1}, {6102, "MG", -1}, {6102, "BA", -1}, {5102, "SP", -1}};
    for (const auto& c : casos) {
        // Reset per case because a call that finds nothing leaves pct as it was.
        double pct = -1;
        bd->dmGeralBDServer->RetornaPercAcrePartilha(c.Cfop, c.UF, pct);
        EXPECT_DOUBLE_EQ(pct, c.Esperado) << c.UF << " " << c.Cfop;
    }
    // With the dealer's flag off, even SP's valid row gives nothing.
    Executa({"update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = 'N'"});
    double pct = -1;
    bd->dmGeralBDServer->RetornaPercAcrePartilha(6102, "SP", pct);
    EXPECT_DOUBLE_EQ(pct, -1);
}

// --- the part list through cdsSelPeca ------------------------------------------------------------------------

class ListaPecas : public GeralBDFixture {
protected:
    void SetUp() override {
        GeralBDFixture::SetUp();
        // Promotion 5 is for departments 1 and 3, 6 for 2 and 4, 7 for 2 but over.
        Executa({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, DTA_INICIO, DTA_FIM)"
                 " values (1, 1, 5, '1, 3', '2024-05-01', '2024-05-31')",
                 "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, DTA_INICIO, DTA_FIM)"
                 " values (1, 1, 6, '2, 4', '2024-05-10', '2024-05-10')",
                 "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, DTA_INICIO, DTA_FIM)"
                 " values (1, 1, 7, '2', '2024-04-01', '2024-05-09')",
                 "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values"
                 " (1, 1, 7, 102, 1)",
                 // The interstate sale: transaction type V1 of the parts' tax code takes CFOP 6102, which leaves
                 // the state, with 10% sharing to SP.
                 "delete from FAT_REF_NCM_COD_TRIB",
                 "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, CATEGORIA,"
                 " UF, COD_TRIBUTACAO_ORI, CODFISCAL_OPERACAO) values (1, 1, 1, 99999999, 'V1', 1, 'PR', 60, 6102)",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, USAR_PER_ACRESCIMO_PARTILHA) values (1, 1, 'S')",
                 "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, IDENT_DESTINO) values"
                 " (1, 1, 6102, '2')",
                 "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO,"
                 " ALIQ_ICMS_UF_ENVOLVI, PER_ACRESCIMO_PARTILHA) values (1, 1, 6102, 'SP', 18, 12, 10)"});
        // V1 matches the tax-code row above, so parts with tax code 60 take CFOP 6102 and with it
        // the SP sharing row.
        bd->sPbTipoTransacao = "V1";
    }
    // Closing first lets the new text take effect on the reopen; the default order puts rows 101
    // to 104 in sequence, which the grid test reads by row.
    void Abre(const QString& condicao = "where PIE.EMPRESA = 1 order by PIE.ITEM_ESTOQUE") {
        bd->cdsSelPeca->Close();
        bd->cdsSelPeca->CommandText = TdmGeralBDServer::TextoSelPeca(condicao);
        bd->cdsSelPeca->Open();
    }
    TField* Campo(const char* nome) { return bd->cdsSelPeca->FieldByName(nome); }
    // A failed ASSERT in a helper returns only from the helper, so the calling test goes on and
    // its later checks read whatever row is current.
    void Vai(int item) { ASSERT_TRUE(bd->cdsSelPeca->Locate("ITEM_ESTOQUE", item)); }
};

TEST_F(ListaPecas, FieldsPromotionsAndCalculatedValues) {
    // Department 2 admits promotion 6 (departments 2 and 4, valid today); 5 is for departments 1
    // and 3, and 7 is past its end.
    bd->sPbDeptoPromo = "2";
    Abre();
    EXPECT_TRUE(bd->dtsspreparados);
    EXPECT_EQ(bd->Promocoes, QStringList{"6"});
    // One flag per promotion in date, in the order 5 then 6: only 6 applies to department 2, and
    // the department 3 open below reverses them.
    EXPECT_EQ(bd->Validades, (QStringList{"N", "S"}));
    // Kept to prove the second open adds no field.
    const int campos = bd->cdsSelPeca->FieldCount();
    TField* precoReal = Campo("PRECO_REAL");
    EXPECT_EQ(precoReal->DisplayLabel(), "Preço");
    EXPECT_EQ(precoReal->DisplayFormat, "###,###,##0.00");
    EXPECT_EQ(Campo("GIRO_IDEAL")->DisplayLabel(), "Giro");
    EXPECT_EQ(Campo("CL_ABC123")->Size, 2);
    EXPECT_EQ(Campo("ITEM_ESTOQUE_PUB")->DisplayWidth, 22);

    // 101: promotion 6; availability and cost from the dealer's stock.
    Vai(101);
    // Promotion 6's 8.5 replaces 101's list price of 10.126.
    EXPECT_DOUBLE_EQ(precoReal->AsFloat(), 8.5);
    EXPECT_EQ(Campo("TEM_PROMOCAO")->AsString(), "S");
    EXPECT_DOUBLE_EQ(Campo("DISPONIVEL")->AsFloat(), 3);
    EXPECT_DOUBLE_EQ(Campo("PRC_CUSTO")->AsFloat(), 25);
    EXPECT_EQ(Campo("CL_ABC123")->AsString(), "AX");
    EXPECT_DOUBLE_EQ(Campo("PRAZO_ENTREGA")->AsFloat(), 10);
    // Display uses the comma as the decimal separator, with three places for availability and two
    // for cost.
    EXPECT_EQ(Campo("DISPONIVEL")->DisplayText(), "3,000");
    EXPECT_EQ(Campo("PRC_CUSTO")->DisplayText(), "25,00");
    // 102: the expired promotion does not count; nothing available, no cost.
    Vai(102);
    // The expired promotion 7 would give 1, but the list price 50 stands.
    EXPECT_DOUBLE_EQ(precoReal->AsFloat(), 50);
    EXPECT_EQ(Campo("TEM_PROMOCAO")->AsString(), "N");
    EXPECT_EQ(Campo("PRC_CUSTO")->DisplayText(), "0,00");
    EXPECT_EQ(Campo("DISPONIVEL")->DisplayText(), "-2,000") << "the part list shows a negative availability";
    // Read twice: the second read must not lose the sign once the value has been kept after the
    // first display.
    EXPECT_EQ(Campo("DISPONIVEL")->DisplayText(), "-2,000") << "asked again once the kept value was shown";
    // 103: the stock value as price.
    Vai(103);
    // 103 has a zero price, so its stock value 100 / 4 = 25 is used, as in the SelPeca case.
    EXPECT_DOUBLE_EQ(precoReal->AsFloat(), 25);
    // The shown values are no change of the list.
    EXPECT_EQ(bd->cdsSelPeca->ChangeCount(), 0);
    EXPECT_EQ(Campo("DISPONIVEL")->OldValue(), Campo("DISPONIVEL")->Value());

    // A second open builds no field; the promotions follow the department.
    bd->sPbDeptoPromo = "3";
    Abre();
    EXPECT_EQ(bd->cdsSelPeca->FieldCount(), campos);
    // Same field object, not merely the same name, so the reopen reused the fields built the first
    // time.
    EXPECT_EQ(Campo("PRECO_REAL"), precoReal);
    EXPECT_EQ(bd->Promocoes, QStringList{"5"});
    EXPECT_EQ(bd->Validades, (QStringList{"S", "N"}));
    Vai(101);
    // Promotion 5 has no row for 101, so the price falls back to 10.126 rounded to 10.13.
    EXPECT_DOUBLE_EQ(precoReal->AsFloat(), 10.13);
}

// The sharing increase applies for another state with the purchaser present, at home or otherwise (2, 3, 9)
// and a CFOP leaving the state, never for the dealer's own state nor without a CFOP.
TEST_F(ListaPecas, InterstateSharingIncrease) {
    const struct {
        const char* UF;
        int Presenca;
        const char* Destino;
        const char* Tipo;
        double Preco, Acrescimo;
    } casos[] = {
        {"SP", 2, "2", "V1", 55, 55}, {"SP", 3, "3", "V1", 55, 55}, {"SP", 9, "2", "V1", 55, 55},
        {"SP", 1, "2", "V1", 50, 0},  {"SP", 2, "1", "V1", 50, 0},  {"PR", 2, "2", "V1", 50, 0},
        {"RJ", 2, "2", "V1", 50, 0},  {"SP", 2, "2", "V9", 50, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.UF) + " " + std::to_string(c.Presenca) + " " + c.Destino + " " + c.Tipo);
        // The one CFOP row is rewritten per case, so each case's destination replaces the last.
        Executa(QString("update FAT_CODFISCAL_OPERACAO set IDENT_DESTINO = '%1'").arg(c.Destino));
        bd->sPbUFCLiente = c.UF;
        bd->iPbIndicadorPresenca = c.Presenca;
        bd->sPbTipoTransacao = c.Tipo;
        // Reopened per case so the values are computed again under that case's settings.
        Abre("where PIE.ITEM_ESTOQUE = 102");
        EXPECT_NEAR(Campo("PRECO_REAL")->AsFloat(), c.Preco, 1e-9);
        EXPECT_NEAR(Campo("PRECO_ACRESCIMO_PARTILHA")->AsFloat(), c.Acrescimo, 1e-9);
    }
}

// A screen's text without a column the calculated step reads fails the open naming it; the list opens once
// the text is whole.
TEST_F(ListaPecas, TextWithoutAColumnFailsTheOpen) {
    try {
        bd->cdsSelPeca->CommandText =
            TdmGeralBDServer::TextoSelPeca("where PIE.EMPRESA = 1").replace("PIE.CODIGO_TRIBUTACAO_S, ", "");
        bd->cdsSelPeca->Open();
        FAIL() << "the open should fail";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("Field 'CODIGO_TRIBUTACAO_S' not found")) << e.Message.toStdString();
    }
    // The failed open leaves the set closed, and the full text then opens all four parts.
    EXPECT_FALSE(bd->cdsSelPeca->Active());
    Abre();
    EXPECT_EQ(bd->cdsSelPeca->RecordCount(), 4);
}

// The stock by dealer, the alternatives and the kit parts show "0,000" for a negative availability.
TEST_F(ListaPecas, AvailabilityTextsOfTheOtherLists) {
    // Alternatives of 104 point at 102 and 101, and kit 50 holds public items 9102 and 9101, which
    // relate to 102 and 101.
    Executa({"insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 104, 102)",
             "insert into PEC_ITEM_ALTERNATIVO (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO) values (1, 104, 101)",
             "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 9102, 102)",
             "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 9101, 101)",
             "insert into PEC_PECAS_KIT (EMPRESA, KIT, ITEM_ESTOQUE, QUANTIDADE) values (1, 50, 9102, 1)",
             "insert into PEC_PECAS_KIT (EMPRESA, KIT, ITEM_ESTOQUE, QUANTIDADE) values (1, 50, 9101, 1)"});
    // Walks from First to Eof, pairing a key with the shown availability text.
    auto textos = [](TClientDataSet* ds, const char* chave) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(chave)->AsString() + "=" + ds->FieldByName("DISPONIVEL")->DisplayText();
        return out;
    };
    // 101 shows 3,000, while 102's -2 shows 0,000 in this list.
    for (int item : {101, 102}) {
        bd->cdsRevenda->Close();
        bd->cdsRevenda->Params().ParamByName("EMPRESA")->SetAsInteger(1);
        bd->cdsRevenda->Params().ParamByName("ITEM_ESTOQUE")->SetAsInteger(item);
        bd->cdsRevenda->Open();
        EXPECT_EQ(textos(bd->cdsRevenda, "ITEM_ESTOQUE"),
                  QStringList{QString::number(item) + (item == 101 ? "=3,000" : "=0,000")});
    }
    // The appended condition limits rows to dealer 1 and orders by the referenced item, so 101
    // precedes 102.
    bd->cdsAlternativa->CommandText =
        TdmGeralBDServer::TextoAlternativa("1", "104") + " and PIR.REVENDA = 1 order by PIA.ITEM_ESTOQUE_REFERENCIADO";
    bd->cdsAlternativa->Open();
    EXPECT_EQ(textos(bd->cdsAlternativa, "ITEM_ESTOQUE_REFERENCIADO"), (QStringList{"101=3,000", "102=0,000"}));
    // The query's DISPONIVEL is a constant 0, yet the texts read 3,000 and 0,000, so the shown
    // text comes from each item's stock rather than from this column.
    bd->cdsKitCon->CommandText = "select PK.EMPRESA PK_EMPRESA, IE.ITEM_ESTOQUE IE_ITEM_ESTOQUE, 0 DISPONIVEL"
                                 " from PEC_PECAS_KIT PK join PEC_ITEM_RELACAO IR on IR.EMPRESA = PK.EMPRESA and"
                                 " IR.ITEM_PUBLICO = PK.ITEM_ESTOQUE join PEC_ITEM_ESTOQUE IE on IE.EMPRESA ="
                                 " IR.EMPRESA and IE.ITEM_ESTOQUE = IR.ITEM_ESTOQUE where PK.EMPRESA = 1 and"
                                 " PK.KIT = 50 order by IE.ITEM_ESTOQUE";
    bd->cdsKitCon->Open();
    EXPECT_EQ(textos(bd->cdsKitCon, "IE_ITEM_ESTOQUE"), (QStringList{"101=3,000", "102=0,000"}));
}

// A grid paints the list once per record: painting again runs no query, editing a row computes that row.
TEST_F(ListaPecas, GridPaintsWithoutRunningTheQueriesAgain) {
    Abre();
    TDataSetModel modelo(bd->cdsSelPeca);
    QTableView grade;
    grade.setModel(&modelo);
    grade.resize(1600, 400);
    grade.show();
    int consultas = 0;
    // Counts every statement the connection traces, so a paint that reads the database shows up as
    // a nonzero count.
    const int ouvinte = conexao->SQLConnection->AddTraceListener([&](const QString&) { ++consultas; });
    auto pinta = [&] {
        consultas = 0;
        // grab forces a paint of the visible cells, and processEvents runs whatever the paint
        // queued.
        grade.viewport()->grab();
        QApplication::processEvents();
        return consultas;
    };
    EXPECT_GT(pinta(), 0);
    EXPECT_FALSE(conexao->SQLConnection->InTransaction()) << "each part's reads commit their transaction";
    // Four availability calls, one per part, on the first paint.
    EXPECT_EQ(Disponibilidades().size(), 4) << "each part computed once";
    // The second paint reuses the kept values and runs no statement.
    EXPECT_EQ(pinta(), 0);
    EXPECT_TRUE(Disponibilidades().isEmpty());
    // The column is found by field name because the model decides column order; -1 if absent.
    const int colunaDisponivel = [&] {
        for (int c = 0; c < modelo.columnCount(); ++c)
            if (modelo.FieldOfColumn(c)->FieldName == "DISPONIVEL") return c;
        return -1;
    }();
    EXPECT_EQ(modelo.data(modelo.index(0, colunaDisponivel)).toString(), "3,000");
    // Rows 0 and 1 are 101 and 102 under the default order; the grid shows 102's negative
    // availability as-is.
    EXPECT_EQ(modelo.data(modelo.index(1, colunaDisponivel)).toString(), "-2,000");

    Vai(103);
    // Drops any call made while locating, so the list read after the edit holds only what the edit
    // caused.
    Disponibilidades();
    bd->cdsSelPeca->Edit();
    Campo("DES_ITEM_ESTOQUE")->SetAsString("CORREIA DENTADA");
    bd->cdsSelPeca->Post();
    pinta();
    const QStringList calculadas = Disponibilidades();
    EXPECT_FALSE(calculadas.isEmpty());
    // Every call after the edit is for 103; the other rows keep their values.
    EXPECT_EQ(calculadas.filter("103|").size(), calculadas.size())
        << "only the edited part: " << calculadas.join(' ').toStdString();
    EXPECT_EQ(pinta(), 0);
    // The listener captures locals by reference, so it is removed before they go out of scope.
    conexao->SQLConnection->RemoveTraceListener(ouvinte);
}
