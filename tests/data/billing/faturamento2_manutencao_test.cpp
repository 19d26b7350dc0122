// The maintenance rules of the billing reference tables on the billing-parameters client module: the change log of
// every member of its table, the defaults set before a post, the rows of a fiscal printer's Z reduction and their
// delete (all or nothing), and the check of an expense process.
#include <QDateTime>

#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/billing/faturamento2_fixture.h"

using namespace dal;

namespace {

// Returns a copy of a with every entry of b added, and b's value wins on a shared key. For
// example, Mais(er, {{"CONTATO", 30}}) gives EMPRESA 1, REVENDA 1, CONTATO 30, and Mais(contato,
// {{"CONTATO", 31}}) swaps 30 for 31. a is taken by value, so the caller's map is never changed.
QVariantMap Mais(QVariantMap a, const QVariantMap& b) {
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// Midnight time stamps, so the value read back from a DTA_REDUCAO field can be compared to them
// with plain equality.
const QDateTime kDia(QDate(2024, 3, 10), QTime(0, 0));
const QDateTime kOutroDia(QDate(2024, 3, 11), QTime(0, 0));

} // namespace

// Adds the Z-reduction setup and the session's company and dealer to the billing-parameters
// fixture, for the maintenance tests below.
class Faturamento2Manutencao : public Faturamento2Test {
protected:
    // Two Z reductions of printer "1" of company 1, dealer 1 (10 and 11 March) and the fiscal operations 5102
    // and 5405, opened on the module.
    void AbreReducoes() {
        // The two reductions are on consecutive days so that First() and Last() land on different
        // rows. The two operations let a test Locate() 5405 while 5102 is also present.
        Executa({"insert into FAT_IMPRESSORA_FISCAL (EMPRESA, REVENDA, IMPRESSORA) values (1, 1, '1')",
                 "insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO) "
                 "values (1, 1, '1', '2024-03-10')",
                 "insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO) "
                 "values (1, 1, '1', '2024-03-11')",
                 "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 5102)",
                 "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 5405)"});
        // The operations are opened as well: a tax-substitution line takes its operation from the
        // current row of cdsCodFiscalOperacao2 when it is posted.
        Abre(Fat2().cdsReducaoZ, er);
        Abre(Fat2().cdsCodFiscalOperacao2, er);
    }
    // Writes a tax-substitution line straight through SQL, bypassing the module, so it leaves no
    // log entry. The printer is always '1' and the date is put inside quotes as given. For
    // example, InsereLinhaST(1, 2, "2024-03-10", 1, 5102) writes a dealer-2 line at position 1.
    void InsereLinhaST(int empresa, int revenda, const QString& data, int posicao, int cfop) {
        Executa({QString("insert into FAT_IMP_FISCAL_REDZ_ST (EMPRESA, REVENDA, IMPRESSORA, POSICAO_IMPRESSORA, "
                         "DTA_REDUCAO, CODFISCAL_OPERACAO_ST) values (%1, %2, '1', %3, '%4', %5)")
                     .arg(empresa)
                     .arg(revenda)
                     .arg(posicao)
                     .arg(data)
                     .arg(cfop)});
    }
    // Company 1 and dealer 1, the session's. It is used as the open parameters of most data sets
    // and as the first two parts of most expected log keys.
    const QVariantMap er{{"EMPRESA", 1}, {"REVENDA", 1}};
};

// Every member: an insert, an edit of a field that is not in its key and a delete, each applied; the log has
// "I", "A" and (where deletes are logged) "E" with the member's logged table name and key.
TEST_F(Faturamento2Manutencao, EveryMemberLogsItsPostsAndDeletesWithItsKey) {
    // Each case inserts, may edit one non-key field, may delete, and then compares the whole log
    // in the order I, A, E.
    TdmFaturamento2& f = Fat2();
    // Logada means the delete is applied and logged with "E". NaoAplicada cases never call
    // Delete(), so their rows stay.
    enum Exclusao { Logada, SemLog, NaoAplicada };
    const QVariantMap contato = Mais(er, {{"CONTATO", 30}, {"ORIGEM", "B"}});
    const QVariantMap impressora = Mais(er, {{"IMPRESSORA", "1"}});
    const QVariantMap reducao = Mais(impressora, {{"DTA_REDUCAO", kDia}});
    // parametros open the data set and valores are posted as a new row. An empty campoEditado
    // skips the edit step, so no "A" entry is expected. chave is the row's key values joined by
    // "-" in the table's key order: contato gives "1-1-30-B".
    struct Caso {
        TClientDataSet* cds;
        QVariantMap parametros, valores;
        QString campoEditado;
        QVariant valorEditado;
        QString tabela, chave;
        Exclusao exclusao;
    } casos[] = {
        {f.cdsDadoAdicional, contato, contato, "VAL_FRETE", 10, "FAT_DADO_ADICIONAL", "1-1-30-B", Logada},
        {f.cdsObservacaoNota, contato, Mais(contato, {{"CONTATO", 31}}), "OBSERVACAO_CAPA_NOTA", "FRAGIL",
         "FAT_DADO_ADICIONAL", "1-1-31-B", NaoAplicada},
        {f.cdsObservacaoNota2, Mais(er, {{"CONTATO", 32}}), Mais(contato, {{"CONTATO", 32}}), "OBSERVACAO_DANFE", "X",
         "FAT_DADO_ADICIONAL", "1-1-32-B", NaoAplicada},
        {f.cdsDadoAdicionalEmbalagem,
         contato,
         Mais(contato, {{"ID_EMBALAGEM", 2}}),
         {},
         {},
         "FAT_DADOS_ADIC_EMBALAGENS",
         "1-1-30-B-2",
         Logada},
        {f.cdsFormulaComissao, er, Mais(er, {{"FORMULA", 5}}), {}, {}, "FAT_FORMULA_COMISSAO", "1-1-5", Logada},
        {f.cdsLinhaFormula, Mais(er, {{"FORMULA", 5}}), Mais(er, {{"FORMULA", 5}, {"SEQUENCIA", 1}}), "CAMPO",
         "VAL_NOTA", "FAT_LINHA_FORMULA_COMIS", "1-1-5-1", Logada},
        {f.cdsComissaoVariavel, er, Mais(er, {{"COD_COMISSAO", 3}}), {}, {}, "FAT_COMISSAO", "1-1-3", Logada},
        {f.cdsComissaoSequencia, Mais(er, {{"CODCOMISSAO", 3}}), Mais(er, {{"COD_COMISSAO", 3}, {"SEQUENCIA", 2}}),
         "PER_COMISSAO", 1.5, "FAT_COMISSAO_VARIAVEL", "1-1-3-2", Logada},
        {f.cdsMntRefCruzMecanico,
         {},
         Mais(er, {{"TIPO_OS", "G"}, {"CATEGORIA_OS", 2}, {"CATEGORIA_SERVICO", "MEC"}, {"MECANICO", 8}}),
         "PADRAO",
         "S",
         "FAT_COMISSAO_MECANICO",
         "1-1-G-2-MEC-8",
         Logada},
        {f.cdsRefCSTPisCofins, er,
         Mais(er, {{"TIPO_TRANSACAO", "VS"},
                   {"CODFISCAL_OPERACAO", 5102},
                   {"PESSOA_FISICA_JURIDICA", "F"},
                   {"COM_SEM_BASE_PIS_COFINS", "C"},
                   {"COM_SEM_VALOR_PIS_COFINS", "S"},
                   {"POSICAO_FISCAL1", 1},
                   {"POSICAO_FISCAL2", 2}}),
         "CST_PIS_COFINS", "01", "FAT_CST_PIS_COFINS", "1-1-VS-5102-F-C-S-1-2", Logada},
        // Logged with the state where its update key has the operation.
        {f.cdsRefNCMCodTribCFOP, er,
         Mais(er, {{"NCM_INICIAL", 100},
                   {"NCM_FINAL", 200},
                   {"TIPO_TRANSACAO", "VS"},
                   {"CATEGORIA", 3},
                   {"UF", "PR"},
                   {"COD_TRIBUTACAO_ORI", 10},
                   {"CODFISCAL_OPERACAO", 5102}}),
         "PCT_PIS", 1.65, "FAT_REF_NCM_COD_TRIB", "1-1-100-200-VS-3-PR-10", Logada},
        {f.cdsImpostoNcmNbs,
         {},
         {{"UF", "PR"}, {"TABELA_NCM_NBS", 0}, {"CODIGO_NCM_NBS", "8708"}},
         "PCT_MARGEM_LUCRO_NCM",
         30,
         "FAT_IMPOSTO_NCM_NBS",
         "PR-0-8708",
         Logada},
        {f.cdsInscrEstadST, er, Mais(er, {{"UF", "SC"}}), {}, {}, "GER_INSCR_ESTADUAL_ST", "1-1-SC", Logada},
        {f.cdsModeloNFUsoFiscal,
         {},
         {{"COD_MODELO_NF_USOFISCAL", "55"}},
         {},
         {},
         "FAT_MODELO_NF_USOFISCAL",
         "55",
         Logada},
        {f.cdsCodFiscalOperacao2, er, Mais(er, {{"CODFISCAL_OPERACAO", 5102}}), "DES_CODFISCAL_OPERACAO", "VENDA",
         "FAT_CODFISCAL_OPERACAO", "1-1-5102", Logada},
        // Found by the table's key on the client.
        {f.cdsCodigoContabil, er, Mais(er, {{"CODIGO_CONTABIL", 5}}), "TIPO_REFERENCIA", "X", "FAT_CODIGO_CONTABIL",
         "1-1-5", Logada},
        {f.cdsImpressoraFiscal, er, impressora, "NUMERO_SERIE", "BE0912", "FAT_IMPRESSORA_FISCAL", "1-1-1", Logada},
        {f.cdsImpFiscalAliq, er, Mais(impressora, {{"POSICAO_IMPRESSORA", 2}, {"CODIGO_TRIBUTACAO", 10}}), "PERCENTUAL",
         18, "FAT_IMP_FISCAL_ALIQUOTA", "1-1-1-2-10", Logada},
        {f.cdsRefCruzadaAliq,
         er,
         Mais(impressora, {{"POSICAO_IMPRESSORA", 2}}),
         {},
         {},
         "FAT_IMP_FISCAL_REFERENCIA",
         "1-1-1-2",
         Logada},
        {f.cdsReducaoZ, er, reducao, "VENDA_BRUTA", 500, "FAT_IMP_FISCAL_REDUCAOZ", "1-1-1-10/03/2024", Logada},
    };
    // The cases run one after another on the same module. Each one clears the log, opens its data
    // set, and closes it at the end.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        // The log is cleared at the top of each pass, so after the loop only the items of the last
        // case, the Z reduction, are left. The check after the loop depends on that order.
        LimpaLog();
        Abre(k.cds, k.parametros);
        // A change count of zero right after the post means the insert was already applied to the
        // database; nothing is left pending on the client.
        Insere(k.cds, k.valores);
        EXPECT_EQ(k.cds->ChangeCount(), 0);
        // For the first case this is "FAT_DADO_ADICIONAL 1-1-30-B", so the insert is expected as
        // "I FAT_DADO_ADICIONAL 1-1-30-B".
        const QString log = k.tabela + " " + k.chave;
        QStringList esperado{"I " + log};
        if (!k.campoEditado.isEmpty()) {
            k.cds->Edit();
            k.cds->FieldByName(k.campoEditado)->SetValue(k.valorEditado);
            k.cds->Post();
            EXPECT_EQ(k.cds->ChangeCount(), 0);
            esperado << "A " + log;
        }
        // The two observation data sets log under FAT_DADO_ADICIONAL but never delete, so their
        // rows stay in that table.
        if (k.exclusao != NaoAplicada) {
            k.cds->Delete();
            EXPECT_EQ(k.cds->ChangeCount(), 0);
            // After an applied delete the data set holds no rows. Each case opened with its own
            // parameters and inserted exactly one row.
            EXPECT_EQ(k.cds->RecordCount(), 0);
            if (k.exclusao == Logada) esperado << "E " + log;
        }
        EXPECT_EQ(Logs(), esperado);
        // Every step must succeed without a message to the user.
        EXPECT_EQ(Mensagens(), QStringList());
        k.cds->Close();
    }
    // The deleted row's values are logged from the copy taken before the delete.
    EXPECT_TRUE(ItensLog().contains("E FAT_IMP_FISCAL_REDUCAOZ VENDA_BRUTA: 500 -> "))
        << ItensLog().join('\n').toStdString();
}

// A delete the database refuses comes back and is not logged; each delete's copy replaces the last one.
TEST_F(Faturamento2Manutencao, ARefusedDeleteComesBackUnlogged) {
    TdmFaturamento2& f = Fat2();
    // Two formulas, 5 and 6. The trigger raises its exception only when formula 5 is deleted, so
    // the delete of 6 goes through.
    Executa({"insert into FAT_FORMULA_COMISSAO (EMPRESA, REVENDA, FORMULA) values (1, 1, 5)",
             "insert into FAT_FORMULA_COMISSAO (EMPRESA, REVENDA, FORMULA) values (1, 1, 6)",
             "create exception E_FORMULA_TESTE 'formula em uso'",
             "create trigger T_FORMULA_TESTE for FAT_FORMULA_COMISSAO before delete as begin "
             "if (old.FORMULA = 5) then exception E_FORMULA_TESTE; end"});
    Abre(f.cdsFormulaComissao, er);
    // First() is expected to be formula 5, the one the trigger refuses.
    f.cdsFormulaComissao->First();
    f.cdsFormulaComissao->Delete();
    // cdsLcDelete is the copy taken before the delete. It holds both rows of the data set, not
    // just the one being deleted.
    TClientDataSet* primeiraCopia = f.cdsLcDelete;
    ASSERT_NE(primeiraCopia, nullptr);
    EXPECT_EQ(primeiraCopia->RecordCount(), 2);
    // The refused row is back on the client: two rows again and no pending change.
    EXPECT_EQ(f.cdsFormulaComissao->RecordCount(), 2);
    EXPECT_EQ(f.cdsFormulaComissao->ChangeCount(), 0);
    EXPECT_TRUE(Logs().isEmpty());
    // Last() is formula 6, which the trigger lets through.
    f.cdsFormulaComissao->Last();
    f.cdsFormulaComissao->Delete();
    // The trigger is dropped only after both deletes, so the refusal applied to the first delete
    // alone.
    Executa({"drop trigger T_FORMULA_TESTE", "drop exception E_FORMULA_TESTE"});
    EXPECT_EQ(Logs(), QStringList({"E FAT_FORMULA_COMISSAO 1-1-6"}));
    // The second delete made a new copy object; it did not refill the first one.
    EXPECT_NE(f.cdsLcDelete, primeiraCopia);
    // Only formula 5 is left in the table.
    EXPECT_EQ(Conta("select count(*) from FAT_FORMULA_COMISSAO"), 1);
}

// The commission cross references get their defaults before the post and are logged with them; deletes through
// the non-maintenance data sets are applied without a log.
TEST_F(Faturamento2Manutencao, CommissionCrossReferenceDefaults) {
    // Each case posts a commission cross reference with some fields left out, reads back the
    // columns the defaults fill, then deletes the row.
    TdmFaturamento2& f = Fat2();
    struct Caso {
        TClientDataSet* cds;
        QVariantMap valores;
        QString tabela, chave, gravado;
    } casos[] = {
        {f.cdsMntRefCruzVendas,
         Mais(er, {{"DEPARTAMENTO", 4},
                   {"MODALIDADE", "V"},
                   {"TIPO_ITEM", "P"},
                   {"TIPO_TRANSACAO", "VS"},
                   {"CATEGORIA", 3},
                   {"CODFISCAL_OPERACAO", 5102},
                   {"VENDEDOR", 9},
                   {"GRUPO_DESCONTO", ""},
                   {"VEI_NOVO_USADO", ""}}),
         "FAT_COMISSAO_VENDAS", "1-1-4-0-V-P-0-T-VS-3-5102-**-9",
         "select SECAO || CATEGORIA_ITEM || VEI_NOVO_USADO || PADRAO || GRUPO_DESCONTO from FAT_COMISSAO_VENDAS"},
        {f.cdsRefCruzVendas,
         Mais(er, {{"DEPARTAMENTO", 5},
                   {"SECAO", 2},
                   {"MODALIDADE", "V"},
                   {"TIPO_ITEM", "P"},
                   {"CATEGORIA_ITEM", 1},
                   {"VEI_NOVO_USADO", "N"},
                   {"TIPO_TRANSACAO", "VS"},
                   {"CATEGORIA", 3},
                   {"CODFISCAL_OPERACAO", 5102},
                   {"GRUPO_DESCONTO", "A"},
                   {"VENDEDOR", 9},
                   {"PADRAO", "S"}}),
         "FAT_COMISSAO_VENDAS", "1-1-5-2-V-P-1-N-VS-3-5102-A-9",
         "select SECAO || CATEGORIA_ITEM || VEI_NOVO_USADO || PADRAO || GRUPO_DESCONTO from FAT_COMISSAO_VENDAS"},
        {f.cdsMntRefCruzChefia, Mais(er, {{"TIPO_FUNCIONARIO", "G"}, {"DEPARTAMENTO", 4}, {"TIPO_ITEM", "P"}}),
         "FAT_COMISSAO_CHEFIA", "1-1-G-4-0-P-0-T",
         "select SECAO || CATEGORIA_ITEM || VEI_NOVO_USADO from FAT_COMISSAO_CHEFIA"},
        {f.cdsRefCruzChefia, Mais(er, {{"TIPO_FUNCIONARIO", "G"}, {"DEPARTAMENTO", 5}, {"TIPO_ITEM", "P"}}),
         "FAT_COMISSAO_CHEFIA", "1-1-G-5-0-P-0-T",
         "select SECAO || CATEGORIA_ITEM || VEI_NOVO_USADO from FAT_COMISSAO_CHEFIA"},
        {f.cdsMntRefCruzMecanico,
         Mais(er, {{"TIPO_OS", "G"}, {"CATEGORIA_OS", 2}, {"CATEGORIA_SERVICO", "MEC"}, {"MECANICO", 8}}),
         "FAT_COMISSAO_MECANICO", "1-1-G-2-MEC-8", "select PADRAO from FAT_COMISSAO_MECANICO"},
    };
    // Matched by position to the cases, as read by each case's concatenating select. The first
    // case left out SECAO and CATEGORIA_ITEM and gave empty VEI_NOVO_USADO and GRUPO_DESCONTO,
    // which come back as "0", "0", "T" and "**", with PADRAO "N". The second gave every field, so
    // its stored "21NSA" is its own values.
    const QStringList gravados{"00TN**", "21NSA", "00T", "00T", "N"};
    int i = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        LimpaLog();
        Abre(k.cds, er);
        Insere(k.cds, k.valores);
        EXPECT_EQ(k.cds->ChangeCount(), 0);
        // i++ keeps gravados in step with casos.
        EXPECT_EQ(Valor(k.gravado), gravados.at(i++));
        // The logged key shows the defaulted values, so the defaults are set before the post.
        EXPECT_EQ(Logs(), QStringList({"I " + k.tabela + " " + k.chave}));
        k.cds->Delete();
        // The delete is applied whether or not it is logged.
        EXPECT_EQ(Conta("select count(*) from " + k.tabela), 0);
        // Only the maintenance data sets log their deletes.
        const bool logada = k.cds->Name().startsWith("cdsMnt");
        EXPECT_EQ(Logs().size(), logada ? 2 : 1);
        k.cds->Close();
    }
}

// --- Z reductions -------------------------------------------------------------------------------------------

TEST_F(Faturamento2Manutencao, RowsOfAZReductionTakeItsKeyAndTheCurrentOperation) {
    // Opens printer "1", its two reductions and the two operations on the module.
    AbreReducoes();
    TdmFaturamento2& f = Fat2();
    // Puts the first day's reduction on the current row. The tax base opened below is expected to
    // take its printer and date when a row is appended.
    f.cdsReducaoZ->First();
    Abre(f.cdsReducaoBase, Mais(er, {{"IMPRESSORA", "1"}, {"DTA_REDUCAO", kDia}}));
    f.cdsReducaoBase->Append();
    EXPECT_EQ(f.cdsReducaoBase->FieldByName("IMPRESSORA")->AsString(), "1");
    EXPECT_EQ(f.cdsReducaoBase->FieldByName("DTA_REDUCAO")->Value().toDateTime(), kDia);
    f.cdsReducaoBase->FieldByName("POSICAO_IMPRESSORA")->SetAsInteger(1);
    f.cdsReducaoBase->Post();
    // The key ends with the printer, the date written day first with slashes, and then the
    // position.
    EXPECT_EQ(Logs(), QStringList({"I FAT_IMP_FISCAL_BASE 1-1-1-10/03/2024-1"}));

    // A tax-substitution line begun on the first Z reduction and operation is posted after the user moved on.
    LimpaLog();
    // This line is begun while the first reduction and operation 5102 are current. The user then
    // moves to the next day and operation 5405 before posting.
    Abre(f.cdsReducaoST, Mais(er, {{"IMPRESSORA", "1"}, {"DTA_REDUCAO", kDia}}));
    f.cdsReducaoST->Append();
    // At append time the date is still the first reduction's.
    EXPECT_EQ(f.cdsReducaoST->FieldByName("DTA_REDUCAO")->Value().toDateTime(), kDia);
    f.cdsReducaoST->FieldByName("POSICAO_IMPRESSORA")->SetAsInteger(3);
    f.cdsReducaoST->FieldByName("VAL_ST")->SetAsFloat(12.5);
    f.cdsReducaoZ->Last();
    ASSERT_TRUE(f.cdsCodFiscalOperacao2->Locate("CODFISCAL_OPERACAO", 5405));
    // At post time the date and operation are taken again from the current rows: the stored line
    // has the next day and 5405, not the values seen at append.
    f.cdsReducaoST->Post();
    EXPECT_EQ(f.cdsReducaoST->ChangeCount(), 0);
    // This is the database's text form of a timestamp followed by the operation.
    EXPECT_EQ(Valor("select DTA_REDUCAO || ' ' || CODFISCAL_OPERACAO_ST from FAT_IMP_FISCAL_REDZ_ST"),
              "2024-03-11 00:00:00.0000 5405");
    EXPECT_EQ(Logs(), QStringList({"I FAT_IMP_FISCAL_REDZ_ST 1-1-1-11/03/2024-5405"}));

    // The tax bases' cancel and post carry the Z reduction with them.
    f.cdsReducaoZ->Edit();
    // The reduction is in edit with a changed total when the tax base's cancel handler runs.
    f.cdsReducaoZ->FieldByName("VENDA_BRUTA")->SetAsFloat(10);
    // The handler is called directly with the base data set. Cancelling the base also cancels the
    // reduction's edit, so the total goes back to null.
    f.cdsReducaoBaseAfterCancel(f.cdsReducaoBase);
    EXPECT_EQ(f.cdsReducaoZ->State(), dsBrowse);
    EXPECT_TRUE(f.cdsReducaoZ->FieldByName("VENDA_BRUTA")->IsNull());
    f.cdsReducaoZ->Edit();
    f.cdsReducaoZ->FieldByName("VENDA_BRUTA")->SetAsFloat(10);
    // The post handler posts the reduction and applies it, so the total reaches the database on
    // the current row, the next day's reduction.
    f.cdsReducaoBaseAfterPost(f.cdsReducaoBase);
    EXPECT_EQ(Valor("select VENDA_BRUTA from FAT_IMP_FISCAL_REDUCAOZ where DTA_REDUCAO = '2024-03-11'"), "10");
}

// Deleting a Z reduction deletes its own tax-substitution lines first (those of its company and dealer), in one
// transaction with its own delete and log; one without lines runs no delete of lines.
TEST_F(Faturamento2Manutencao, AZReductionDeletesItsLinesFirst) {
    AbreReducoes();
    // Dealer 2 gets a reduction with the same printer and date as dealer 1's first one.
    Executa({"insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO) "
             "values (1, 2, '1', '2024-03-10')"});
    InsereLinhaST(1, 2, "2024-03-10", 1, 5102);
    InsereLinhaST(1, 2, "2024-03-10", 2, 5405);
    // This line differs from dealer 2's only by the dealer, so a line delete that ignored REVENDA
    // would remove it too.
    InsereLinhaST(1, 1, "2024-03-10", 1, 5102); // the session's dealer: same printer and date
    TdmFaturamento2& f = Fat2();
    // Dealer 2's Z reduction, deleted from a session of dealer 1.
    Abre(f.cdsReducaoZ, {{"EMPRESA", 1}, {"REVENDA", 2}});
    // Statements are recorded from here on, so the opens above are not counted.
    Monitora();
    f.cdsReducaoZ->Delete();
    EXPECT_EQ(f.cdsReducaoZ->RecordCount(), 0);
    // Both of dealer 2's lines are gone, and dealer 1's line with the same printer and date is
    // still there.
    EXPECT_EQ(Conta("select count(*) from FAT_IMP_FISCAL_REDZ_ST where REVENDA = 2"), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_IMP_FISCAL_REDZ_ST where REVENDA = 1"), 1);
    EXPECT_EQ(Conta("select count(*) from FAT_IMP_FISCAL_REDUCAOZ where REVENDA = 2"), 0);
    EXPECT_EQ(Logs(), QStringList({"E FAT_IMP_FISCAL_REDUCAOZ 1-2-1-10/03/2024"}));
    // Exactly two deletes are expected, and in order: the lines first, then the reduction itself.
    const QStringList exclusoes = Comandos("delete");
    ASSERT_EQ(exclusoes.size(), 2) << monitor.TraceList.join('\n').toStdString();
    // The text is compared literally, including the spacing after AND and the CAST of the date.
    EXPECT_TRUE(exclusoes.at(0).contains("DELETE FROM FAT_IMP_FISCAL_REDZ_ST WHERE EMPRESA = 1 AND   REVENDA = 2 AND   "
                                         "IMPRESSORA = '1' AND   DTA_REDUCAO = CAST('2024-03-10' AS DATE)"))
        << exclusoes.at(0).toStdString();
    EXPECT_TRUE(exclusoes.at(1).contains("delete from FAT_IMP_FISCAL_REDUCAOZ"));

    // Dealer 1's Z reduction of 11 March has no lines.
    LimpaLog();
    // Reopened on dealer 1. Last() is the next day's reduction, which has no lines.
    Abre(f.cdsReducaoZ, er);
    f.cdsReducaoZ->Last();
    // Clearing the trace leaves only this delete's statements.
    monitor.TraceList.clear();
    f.cdsReducaoZ->Delete();
    // The single statement that mentions the lines' table is the check for whether lines exist; no
    // line delete follows it.
    EXPECT_EQ(Comandos("FAT_IMP_FISCAL_REDZ_ST").size(), 1); // the look-up only
    EXPECT_EQ(Comandos("delete").size(), 1);
    EXPECT_EQ(Logs(), QStringList({"E FAT_IMP_FISCAL_REDUCAOZ 1-1-1-11/03/2024"}));
}

// All or nothing: a Z reduction whose own delete is refused keeps its lines and is not logged; a delete of lines
// that fails stops the Z reduction's delete and reaches the caller with the database's message.
TEST_F(Faturamento2Manutencao, AZReductionDeleteIsAllOrNothing) {
    // The first day's reduction gets one line. Each pass makes one of the two deletes fail and
    // checks that nothing changed.
    AbreReducoes();
    InsereLinhaST(1, 1, "2024-03-10", 1, 5102);
    TdmFaturamento2& f = Fat2();
    f.cdsReducaoZ->First();
    struct Caso {
        const char* tabela;
        bool chegaAoChamador;
    } casos[] = {{"FAT_IMP_FISCAL_REDUCAOZ", false}, {"FAT_IMP_FISCAL_REDZ_ST", true}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.tabela);
        // The exception and trigger are created for each pass and dropped right after its delete,
        // so the next pass and the final delete run without them.
        Executa({"create exception E_REDZ_TESTE 'exclusao recusada'",
                 QString("create trigger T_REDZ_TESTE for %1 before delete as begin exception E_REDZ_TESTE; end")
                     .arg(k.tabela)});
        QString mensagem;
        // Moves back to the first day's reduction before each attempt.
        ASSERT_TRUE(f.cdsReducaoZ->Locate("DTA_REDUCAO", kDia));
        try {
            f.cdsReducaoZ->Delete();
        } catch (const rtl::Exception& e) {
            // mensagem stays empty when nothing reaches this catch, so contains() is false for the
            // first case.
            mensagem = e.Message;
        }
        Executa({"drop trigger T_REDZ_TESTE", "drop exception E_REDZ_TESTE"});
        EXPECT_EQ(mensagem.contains("exclusao recusada"), k.chegaAoChamador) << mensagem.toStdString();
        // All or nothing: both reductions and the one line are still there, nothing is pending or
        // logged, and no transaction is left open.
        EXPECT_EQ(f.cdsReducaoZ->RecordCount(), 2);
        EXPECT_EQ(f.cdsReducaoZ->ChangeCount(), 0);
        EXPECT_EQ(Conta("select count(*) from FAT_IMP_FISCAL_REDZ_ST"), 1);
        EXPECT_EQ(Conta("select count(*) from FAT_IMP_FISCAL_REDUCAOZ"), 2);
        EXPECT_TRUE(Logs().isEmpty());
        EXPECT_FALSE(Conexao()->InTransaction());
        Mensagens();
    }
    // Nothing was left half done: the delete goes through now.
    ASSERT_TRUE(f.cdsReducaoZ->Locate("DTA_REDUCAO", kDia));
    // With the trigger gone, the same delete removes the line and the reduction and logs one "E".
    f.cdsReducaoZ->Delete();
    EXPECT_EQ(Conta("select count(*) from FAT_IMP_FISCAL_REDZ_ST"), 0);
    EXPECT_EQ(Logs(), QStringList({"E FAT_IMP_FISCAL_REDUCAOZ 1-1-1-10/03/2024"}));
}

// --- expense processes ----------------------------------------------------------------------------------------

TEST_F(Faturamento2Manutencao, ExpenseProcessCheck) {
    // With the dealer's VER_ORCAMENTO_DESPESA at "S", a process without ORIGEM is refused with a
    // message. Under either setting, a blank description or a missing value is refused silently.
    TdmFaturamento2& f = Fat2();
    struct Caso {
        const char* verOrcamento;
        QVariantMap valores;
        bool gravado;
        QStringList mensagens;
    } casos[] = {
        {"S",
         {{"NRO_PROCESSO", 1}, {"DESCRICAO", "FRETE"}, {"VAL_PROCESSO", 10}},
         false,
         {"Falta informar o campo [Origem]."}},
        {"S", {{"NRO_PROCESSO", 2}, {"DESCRICAO", "FRETE"}, {"VAL_PROCESSO", 10}, {"ORIGEM", 4}}, true, {}},
        {"N", {{"NRO_PROCESSO", 3}, {"DESCRICAO", "FRETE"}, {"VAL_PROCESSO", 10}}, true, {}},
        {"N", {{"NRO_PROCESSO", 4}, {"DESCRICAO", "  "}, {"VAL_PROCESSO", 10}}, false, {}},
        {"N", {{"NRO_PROCESSO", 5}, {"DESCRICAO", "FRETE"}}, false, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.valores.value("NRO_PROCESSO").toInt());
        // Sets the dealer's flag before the data set is opened for the case, inserting the dealer
        // row if it is not there.
        Executa({QString("update or insert into GER_REVENDA (EMPRESA, REVENDA, VER_ORCAMENTO_DESPESA) "
                         "values (1, 1, '%1') matching (EMPRESA, REVENDA)")
                     .arg(k.verOrcamento)});
        Abre(f.cdsProcessoDespesa);
        f.cdsProcessoDespesa->Append();
        for (auto it = k.valores.begin(); it != k.valores.end(); ++it)
            f.cdsProcessoDespesa->FieldByName(it.key())->SetValue(*it);
        if (k.gravado)
            f.cdsProcessoDespesa->Post();
        else
            EXPECT_THROW(f.cdsProcessoDespesa->Post(), rtl::EAbort); // silent: no message of its own
        EXPECT_EQ(f.cdsProcessoDespesa->State(), k.gravado ? dsBrowse : dsInsert);
        EXPECT_EQ(Mensagens(), k.mensagens);
        // Reads back the stored row. SITUACAO, USUARIO and DTA_OCORRENCIA are not in any case's
        // values, so they must have been filled by the module before the post. A refused case
        // finds no row and gets an empty text.
        const QString linha = Valor("select EMPRESA || '-' || REVENDA || '-' || SITUACAO || '-' || USUARIO || '-' || "
                                    "DTA_OCORRENCIA from FAT_PROCESSO_DESPESA where NRO_PROCESSO = " +
                                    k.valores.value("NRO_PROCESSO").toString());
        EXPECT_EQ(linha, k.gravado ? "1-1-P-7-2024-03-15 00:00:00.0000" : "");
        // Cancel drops the unposted insert of a refused case, so Close does not meet a pending
        // edit. On a posted row it is in browse and changes nothing.
        f.cdsProcessoDespesa->Cancel();
        f.cdsProcessoDespesa->Close();
    }
    // The expense processes write no log entries.
    EXPECT_TRUE(Logs().isEmpty());
}
