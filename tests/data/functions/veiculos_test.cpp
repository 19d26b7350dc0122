// Vehicle, chassis and inspection checks: the chassis check, the DTC grid of a work order, the inspection check
// list, maintenance contracts, family type, inventory ownership code, older vehicles and the evaluation hand-over.
#include <QFile>

#include "platform/rtl/exceptions.h"
#include "tests/data/functions/periodicos_fixture.h"

using namespace dal;

// Adds nothing to PeriodicosFixture, so every test below starts from that fixture's setup and uses
// its helpers (aplicacao, Executa, Funcoes, Veiculo, Diario, pasta).
class Veiculos : public PeriodicosFixture {};

// This first loop runs with the fixture's brand type, before any SetTipoMarca call. Every
// forbidden character gives 3, whether it is at the end or at the start of the 16-character base.
TEST_F(Veiculos, ChassiValido) {
    // The 36 characters a chassis never holds.
    const QString proibidos = QString::fromUtf8("!@#$%\"&¨*()<>,.;:] }[{?/°ª=§´`^~+-_|");
    // The literal has non-ASCII characters. The size check confirms that fromUtf8 decoded each one
    // as a single QChar, so a badly decoded source fails here and not somewhere inside the loop.
    ASSERT_EQ(proibidos.size(), 36);
    const QString base = "9BWZZZ377VT00425"; // 16 characters
    // Each character is tried as the 17th character and as the first. The streamed message names
    // the character that failed.
    for (const QChar c : proibidos) {
        EXPECT_EQ(TdmFuncoesGerais::ChassiValido(base + c), 3) << QString(c).toStdString();
        EXPECT_EQ(TdmFuncoesGerais::ChassiValido(QString(c) + base), 3) << QString(c).toStdString();
    }
    // From the cases: 0 means accepted and 2 means the length is wrong under brand type "P". Case
    // and letters outside the set (lower case, Á, ç) are not checked. Under "Q" and "T", even a
    // forbidden "-" or a single character is accepted.
    const struct Caso {
        const char* tipoMarca;
        QString chassi;
        int esperado;
    } casos[] = {
        {"P", base + "1", 0},
        {"P", (base + "1").toLower(), 0},
        {"P", base + QString::fromUtf8("Á"), 0}, // not in the set
        {"P", base + QString::fromUtf8("ç"), 0},
        {"P", base, 2},
        {"P", base + "12", 2},
        {"P", "", 2},
        {"Q", base + "-", 0},
        {"T", "X", 0},
    };
    // SetTipoMarca persists on the application object. Each case sets its own value, so the order
    // of the cases does not matter.
    for (const Caso& c : casos) {
        aplicacao->SetTipoMarca(c.tipoMarca);
        EXPECT_EQ(TdmFuncoesGerais::ChassiValido(c.chassi), c.esperado) << c.tipoMarca << " " << c.chassi.toStdString();
    }
}

TEST_F(Veiculos, DtcGridLoadCheckAndUpdate) {
    // The stored rows of a work order: group 2 and group 9 (no such group in the grid).
    TClientDataSet gravados;
    // These columns mirror what AtualizaDTC reads and writes: the keys, the TIPO_DTC group, LINHA,
    // SEQUENCIA and six code columns. COD_DTC_n is paired with the grid's DTCn.
    for (const char* campo : {"EMPRESA", "REVENDA", "NRO_OS", "TIPO_DTC", "LINHA", "SEQUENCIA"})
        gravados.FieldDefs().Add(campo, ftInteger);
    for (int i = 1; i <= 6; ++i)
        gravados.FieldDefs().Add(QString("COD_DTC_%1").arg(i), ftString, 20);
    gravados.CreateDataSet();
    // Only TIPO_DTC and COD_DTC_1 are set. The keys, line and sequence stay null, which is why
    // these rows print "-" in the rendered rows later on.
    const auto grava = [&gravados](int tipo, const QString& codigo) {
        gravados.Append();
        gravados.FieldByName("TIPO_DTC")->SetValue(tipo);
        gravados.FieldByName("COD_DTC_1")->SetValue(codigo);
        gravados.Post();
    };
    grava(2, "P0300");
    grava(9, "X9999");
    grava(4, "B1000");
    gravados.First();

    TClientDataSet grade;
    // The grid always gets the seven groups 1 to 7 in order, whatever is stored. The group 9 row
    // has no place in the grid and is left out. The cursor ends on group 1, as the next check
    // shows.
    TdmFuncoesGerais::CarregaGridDTC(&grade, &gravados, true);
    ASSERT_EQ(grade.RecordCount(), 7);
    EXPECT_EQ(grade.FieldByName("DES_TIPO_DTC")->AsString(), "Motor & Câmbio (PCM) - KOEO");
    QStringList grupos;
    for (grade.First(); !grade.Eof(); grade.Next())
        grupos << grade.FieldByName("TIPO_DTC")->AsString() + " " + grade.FieldByName("DES_TIPO_DTC")->AsString() +
                      " " + grade.FieldByName("DTC1")->AsString();
    // Each entry is "group description DTC1". An empty DTC1 leaves the trailing space.
    EXPECT_EQ(grupos, (QStringList{"1 Motor & Câmbio (PCM) - KOEO ", "2 Motor & Câmbio (PCM) - KOEC P0300",
                                   "3 Motor & Câmbio (PCM) - KOER ", "4 Carroceria B1000", "5 Chassis ",
                                   "6 Comunicação ", "7 Outros "}));

    // P0300 in group 2 makes the grid pass, even though group 4 also holds B1000.
    EXPECT_TRUE(TdmFuncoesGerais::VerificaDTC(&grade));
    // Only body, chassis and other codes: false, back on the first row.
    ASSERT_TRUE(grade.Locate("TIPO_DTC", 2));
    grade.Edit();
    grade.FieldByName("DTC1")->SetValue(QString());
    grade.Post();
    ASSERT_TRUE(grade.Locate("TIPO_DTC", 5));
    grade.Edit();
    grade.FieldByName("DTC6")->SetValue("C0001");
    grade.Post();
    EXPECT_FALSE(TdmFuncoesGerais::VerificaDTC(&grade));
    // A failed check leaves the cursor on the grid's first row.
    EXPECT_EQ(grade.RecNo(), 1);
    ASSERT_TRUE(grade.Locate("TIPO_DTC", 6));
    grade.Edit();
    grade.FieldByName("DTC3")->SetValue("U0100");
    grade.Post();
    // A code in group 6 is enough to pass again.
    EXPECT_TRUE(TdmFuncoesGerais::VerificaDTC(&grade));

    // Group 2 cleared: deleted; group 4 kept and edited; 5 and 6 inserted, with the line only when given.
    ASSERT_TRUE(grade.Locate("TIPO_DTC", 4));
    grade.Edit();
    grade.FieldByName("DTC2")->SetValue("B2000");
    grade.Post();
    // Order number 5000 with line -1. The output shows that -1 leaves LINHA and SEQUENCIA null,
    // and that the inserted rows carry company 1 and dealer 1, which are not arguments of the
    // call. The group 9 row is untouched because no grid row covers it.
    TdmFuncoesGerais::AtualizaDTC(&grade, &gravados, 5000, -1);
    // After the update the grid cursor is back on its first row.
    EXPECT_EQ(grade.RecNo(), 1);
    // Renders each stored row as space-separated values, with "-" for null, and sorts the list so
    // the check does not depend on the dataset's row order.
    const auto linhas = [&gravados] {
        QStringList l;
        for (gravados.First(); !gravados.Eof(); gravados.Next()) {
            QString s;
            for (const char* campo : {"EMPRESA", "REVENDA", "NRO_OS", "TIPO_DTC", "LINHA", "SEQUENCIA", "COD_DTC_1",
                                      "COD_DTC_2", "COD_DTC_3", "COD_DTC_6"})
                s += (gravados.FieldByName(campo)->IsNull() ? QString("-") : gravados.FieldByName(campo)->AsString()) +
                     " ";
            l << s.trimmed();
        }
        l.sort();
        return l;
    };
    // Worked example: group 5's DTC6 "C0001" lands in COD_DTC_6, giving "1 1 5000 5 - - - - -
    // C0001". Group 2's row is gone because its only code was cleared.
    EXPECT_EQ(linhas(), (QStringList{"- - - 4 - - B1000 B2000 - -", "- - - 9 - - X9999 - - -",
                                     "1 1 5000 5 - - - - - C0001", "1 1 5000 6 - - - - U0100 -"}));
    ASSERT_TRUE(grade.Locate("TIPO_DTC", 7));
    grade.Edit();
    grade.FieldByName("DTC1")->SetValue("Z1");
    grade.Post();
    TdmFuncoesGerais::AtualizaDTC(&grade, &gravados, 5000, 3);
    EXPECT_TRUE(linhas().contains("1 1 5000 7 3 1 Z1 - - -")) << linhas().join("\n").toStdString();
}

TEST_F(Veiculos, InspectionCheckListOfTheWorkOrderKits) {
    // Kit 10 (items C1 of type 1 and C2 of type 2) reaches order 5000 through a part of service
    // type REV, kind "R". Kit 11 (C3, type 4) reaches it through a service of type INT, kind "X".
    Executa(
        {"insert into PEC_KIT (EMPRESA, KIT, DES_KIT, VERSAO_CHECKLIST) values (1, 10, 'Kit revisão', 'V1')",
         "insert into PEC_KIT (EMPRESA, KIT, DES_KIT, VERSAO_CHECKLIST) values (1, 11, 'Kit interno', 'V2')",
         "insert into PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) values (1, 'C1', 'Faróis', '1')",
         "insert into PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) values (1, 'C2', 'Freios', '2')",
         "insert into PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) values (1, 'C3', 'Pneus', '4')",
         "insert into PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) values (1, 10, 'C1', 2)",
         "insert into PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) values (1, 10, 'C2', 1)",
         "insert into PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) values (1, 11, 'C3', 1)",
         "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 'REV', 'R')",
         "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 'INT', 'X')",
         "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, KIT, TIPO_SERVICO) values (1, 1, 5000, "
         "1, 10, 'REV')",
         "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, KIT, TIPO_SERVICO) values (1, 1, 5000, 1, "
         "11, 'INT')"});
    TdmFuncoesGerais& f = Funcoes();
    // Reads the report dataset that GravaCheckListInspecao fills, one "kit type item order" string
    // per row.
    const auto lista = [&f] {
        QStringList l;
        TClientDataSet* r = f.cdsRelCheckListInspecao;
        for (r->First(); !r->Eof(); r->Next())
            l << r->FieldByName("KIT")->AsString() + " " + r->FieldByName("DES_TIPO")->AsString() + " " +
                     r->FieldByName("DES_CHECKLIST")->AsString() + " " + r->FieldByName("NRO_OS")->AsString();
        return l;
    };
    // Every flag "N": the kits of kind "X" still.
    EXPECT_TRUE(f.GravaCheckListInspecao(5000, "N", "N", "N", "N"));
    EXPECT_EQ(lista(), QStringList{"11 VIAGEM DE TESTE Pneus 5000"});
    // The fourth flag brings in kit 10's kind "R". Within kit 10 the expected order is Faróis
    // before Freios, although ORDEM puts C2 first, and kit 10 comes before kit 11.
    EXPECT_TRUE(f.GravaCheckListInspecao(5000, "N", "N", "N", "S"));
    EXPECT_EQ(lista(), (QStringList{"10 INSPEÇÃO EXTERNA Faróis 5000", "10 VEÍCULO ELEVADO Freios 5000",
                                    "11 VIAGEM DE TESTE Pneus 5000"}));
    // Order 5001 has no parts or services, so the call returns false even with every flag "S". The
    // report left by the previous call is emptied, not kept.
    EXPECT_FALSE(f.GravaCheckListInspecao(5001, "S", "S", "S", "S"));
    EXPECT_TRUE(f.cdsRelCheckListInspecao->IsEmpty());
}

TEST_F(Veiculos, ContractsFamilyTypeAndTheEvaluationHandOver) {
    Veiculo("CONTRATO", 2021, "2024-01-10", 0);
    // In each contract row the fourth value is the end date and the fifth is the start date.
    Executa(
        {"insert into OFI_CONTRATO_MANUTENCAO values (1, 1, '12', null, '2024-01-01')",
         "insert into OFI_CONTRATO_MANUTENCAO values (1, 1, '15', '2024-06-15', '2024-06-01')",
         "insert into OFI_CONTRATO_MANUTENCAO values (1, 1, '20', '2024-06-14', '2024-01-01')", // ended the day before
         "insert into OFI_CONTRATO_MANUTENCAO values (1, 1, '30', null, '2024-07-01')",         // not started
         "insert into OFI_CONTRATO_MANUTENCAO values (1, 2, '40', null, '2024-01-01')",         // another dealer
         "insert into OFI_CONTRATO_CHASSI values (1, 1, '12', 'CONTRATO')",
         "insert into OFI_CONTRATO_CHASSI values (1, 1, '15', 'CONTRATO')",
         "insert into OFI_CONTRATO_CHASSI values (1, 1, '20', 'CONTRATO')",
         "insert into OFI_CONTRATO_CHASSI values (1, 1, '30', 'CONTRATO')",
         "insert into OFI_CONTRATO_CHASSI values (1, 2, '40', 'CONTRATO')"});
    TdmFuncoesGerais& f = Funcoes();
    // Contract 15, which ends on 2024-06-15, is still listed while 20, which ends a day earlier,
    // is not. So a contract counts through its end date. Contract 30 has not started and 40
    // belongs to dealer 2, so only "12, 15" remains, joined with a comma.
    EXPECT_EQ(f.RetornaContratosManutencao("CONTRATO"), "12, 15");
    // A chassis holding a quote and an or clause matches no contract. The whole text is compared
    // as one chassis value.
    EXPECT_EQ(f.RetornaContratosManutencao("CONTRATO' or '1'='1"), "");
    EXPECT_EQ(f.BuscaTipoFamilia("CONTRATO"), "UTIL");
    EXPECT_EQ(f.BuscaTipoFamilia("NENHUM"), "");

    // Diario(true) is called before the hand-over so that the later Diario() read holds the
    // hand-over's entry.
    Diario(true);
    // Removing the file first means the read below sees only this call's record, so a leftover
    // from an earlier run cannot raise the count.
    QFile::remove(pasta.filePath("vmotors_saida.txt"));
    // Evaluation 31 and id 77 are written to the fixture folder's vmotors_saida.txt as one JSON
    // line, alongside the given JSON text.
    f.AtualizaVMotors(31, 77, R"({"placa":"ABC1D23"})");
    QFile saida(pasta.filePath("vmotors_saida.txt"));
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    const QList<QByteArray> registros = saida.readAll().trimmed().split('\n');
    ASSERT_EQ(registros.size(), 1);
    EXPECT_TRUE(registros[0].contains("\"avaliacao\":31")) << registros[0].toStdString();
    EXPECT_TRUE(registros[0].contains("\"id\":77")) << registros[0].toStdString();
    // Exactly one log entry names the hand-over, and it is followed by 0.
    EXPECT_EQ(Diario().filter("AtualizaVMotors"), QStringList{"AtualizaVMotors 0"});
}

TEST_F(Veiculos, InventoryOwnershipCode) {
    // VS is an exit with subtype "S", VE an entry with subtype "S", and VX an exit with subtype
    // "N". Client 900 is a company ("J") and 901 a person ("F").
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VS', 'S', 'S')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VE', 'E', 'S')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VX', 'S', 'N')",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (900, 'J')",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (901, 'F')"});
    // Inserts an invoice header and its single vehicle line under the same keys (series '1',
    // counter 1, line order 1), so each invoice carries one vehicle.
    const auto nota = [this](int numero, const char* transacao, int contato, const char* status, const char* data,
                             int cliente, const char* veiculo) {
        Executa(
            {QString("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                     "TIPO_TRANSACAO, CONTADOR, CONTATO, STATUS, DTA_ENTRADA_SAIDA, CLIENTE) values (1, 1, %1, '1', "
                     "'%2', 1, %3, '%4', '%5', %6)")
                 .arg(numero)
                 .arg(transacao)
                 .arg(contato)
                 .arg(status, data)
                 .arg(cliente),
             QString("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                     "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 1, %1, '1', '%2', 1, 1, '%3')")
                 .arg(numero)
                 .arg(transacao)
                 .arg(veiculo)});
    };
    nota(1, "VE", 10, "F", "2024-01-05", 901, "V1"); // bought
    nota(2, "VS", 20, "F", "2024-03-05", 900, "V1"); // sold
    nota(3, "VE", 30, "C", "2024-04-05", 901, "V1"); // cancelled: not closed
    nota(4, "VX", 40, "F", "2024-02-05", 900, "V2");
    const struct Caso {
        const char* veiculo;
        rtl::TDateTime limite;
        const char* codigo;
        int cliente;
        const char* fisJur;
    } casos[] = {
        {"V1", rtl::EncodeDate(2024, 6, 1), "1", 900, "J"}, {"V1", rtl::EncodeDate(2024, 2, 1), "2", 901, "F"},
        {"V1", rtl::EncodeDate(2024, 1, 1), "0", 0, ""}, // no closed invoice up to the date
        {"V2", rtl::EncodeDate(2024, 6, 1), "0", 900, "J"}, {"V1' or ''='", rtl::EncodeDate(2024, 6, 1), "0", 0, ""},
    };
    for (const Caso& c : casos) {
        // The outputs start at -1 and "?", so the cases that expect 0 and "" prove the function
        // overwrites them even when it finds nothing.
        int cliente = -1;
        QString fisJur = "?";
        EXPECT_EQ(Funcoes().RetornaCodPropriedadeVeiculoInventario(1, 1, c.veiculo, c.limite, cliente, fisJur),
                  c.codigo)
            << c.veiculo;
        EXPECT_EQ(cliente, c.cliente) << c.veiculo;
        EXPECT_EQ(fisJur, c.fisJur) << c.veiculo;
    }
    int cliente = 0;
    QString fisJur;
    // The server method takes the date as text. Month 13 cannot be converted and raises
    // EConvertError out of the call.
    EXPECT_THROW(Funcoes().dmFuncoesGeraisServer->RetornaCodPropriedadeVeiculoInventario(1, 1, "V1", "2024-13-01",
                                                                                         cliente, fisJur),
                 rtl::EConvertError);
}

TEST_F(Veiculos, OlderVehicleOfTheSameSpecificationInStock) {
    Executa({"insert into VEI_SITUACAO (EMPRESA, SITUACAO, LOCALIZACAO) values (1, 'EST', 'E')",
             "insert into VEI_SITUACAO (EMPRESA, SITUACAO, LOCALIZACAO) values (1, 'VEN', 'V')"});
    // QString::arg with several arguments fills the placeholders by number, so %2 (the purchase
    // date) comes from the second argument even though it appears last in the SQL. Every vehicle
    // gets model MOD1 and the same 2023/2024 follow-up sheet, so only color, situation and date
    // separate them.
    const auto veiculo = [this](const char* codigo, const char* compra, const char* cor, const char* situacao) {
        Executa(
            {QString("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, COR, SITUACAO, DTA_COMPRA_FABRICA) "
                     "values (1, '%1', 'CH%1', 'MOD1', '%3', '%4', '%2')")
                 .arg(codigo, compra, cor, situacao),
             QString("insert into OFI_FICHA_SEGUIMENTO (CHASSI, EMPRESA, MODELO, ANO_FABRICACAO, ANO_MODELO) values "
                     "('CH%1', 1, 'MOD1', 2023, 2024)")
                 .arg(codigo)});
    };
    veiculo("V0", "2024-05-01", "AZUL", "EST");
    veiculo("V1", "2024-03-01", "AZUL", "EST");
    veiculo("V2", "2024-04-01", "AZUL", "EST"); // in another live proposal
    veiculo("V3", "2024-02-01", "AZUL", "EST");
    veiculo("V4", "2024-04-15", "VERDE", "EST");
    veiculo("V5", "2024-04-20", "AZUL", "VEN");
    veiculo("V6", "2024-06-01", "AZUL", "EST"); // newer
    // V2 is held by proposal 2 with situation '1'. V1's proposal 3, with situation '8', does not
    // hold it, since V1 is still returned below.
    Executa({"insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, VEICULO, SITUACAO) values (1, 1, 2, 'V2', '1')",
             "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, VEICULO, SITUACAO) values (1, 1, 3, 'V1', '8')"});
    TdmFuncoesGerais& f = Funcoes();
    QString antigo = "?";
    EXPECT_TRUE(f.ExisteVeiculosMaisAntigos(1, 1, 9, "V0", antigo));
    // Of the older vehicles still eligible, V1 (March) and V3 (February), the latest-bought is
    // returned. V4 differs in color, V5 is sold and V6 is newer.
    EXPECT_EQ(antigo, "V1");
    // The proposal asking is not another one.
    EXPECT_TRUE(f.ExisteVeiculosMaisAntigos(1, 1, 2, "V0", antigo));
    // Now V2 (April) is eligible and, being the latest-bought older vehicle, it is returned in
    // place of V1.
    EXPECT_EQ(antigo, "V2");
    EXPECT_FALSE(f.ExisteVeiculosMaisAntigos(1, 1, 9, "V3", antigo));
    // A false answer clears the output to "".
    EXPECT_EQ(antigo, "");
    // A code holding a quote and an or clause matches no vehicle.
    EXPECT_FALSE(f.ExisteVeiculosMaisAntigos(1, 1, 9, "V0' or '1'='1", antigo));
}
