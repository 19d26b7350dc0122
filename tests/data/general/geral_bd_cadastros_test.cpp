// The change-logged lists of the parts-selection pair on Firebird: the message lists with their read flag,
// logins and change log, and the department planning tables with their key check, change log, and what a
// refused apply or delete leaves (the database refuses a cost of 99 and deletes of month 190001).
#include "platform/rtl/exceptions.h"
#include "tests/data/general/geral_bd_fixture.h"

using namespace dal;

class ListasRegistradas : public GeralBDFixture {
public:
    static void SetUpTestSuite() {
        GeralBDFixture::SetUpTestSuite();
        db_->isql("create exception EX_PLANO 'recusado';\n"
                  "set term ^ ;\n"
                  "create trigger TR_PLANO_ALTERA for GER_CUSTO_RENTABILIDADE before update as begin\n"
                  "  if (new.PERCENTUAL = 99) then exception EX_PLANO;\n"
                  "end^\n"
                  "create trigger TR_PLANO_EXCLUI for GER_CUSTO_RENTABILIDADE before delete as begin\n"
                  "  if (old.ANO_MES = 190001) then exception EX_PLANO;\n"
                  "end^\n"
                  "set term ; ^\n");
    }

protected:
    TClientDataSet* AbrePlano(TClientDataSet* ds, const char* tabela) {
        ds->Close();
        ds->CommandText = QString("select * from %1 where EMPRESA = 1").arg(tabela);
        ds->Open();
        return ds;
    }
};

TEST_F(ListasRegistradas, MessageListsShowReadFlagAndLoginsAndLogTheirChanges) {
    Executa({"insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (7, 'ANA', 'Ana')",
             "insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (8, 'BRUNO', 'Bruno')",
             "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values"
             " ('2024-05-01 10:00:00', 8, 7, 'Nova', 'N')",
             "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values"
             " ('2024-05-02 11:00:00', 8, 7, 'Lida', 'L')",
             "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) values"
             " ('2024-05-03 12:00:00', 7, 8, 'Enviada', 'N')"});
    for (TClientDataSet* ds : {bd->cdsMensagemRec, bd->cdsMensagemEnv}) {
        ds->Params().ParamByName("DataIni")->SetAsDateTime(rtl::EncodeDate(2024, 1, 1));
        ds->Params().ParamByName("Usuario")->SetAsInteger(7);
        ds->Open();
        EXPECT_EQ(ds->FieldByName("ASSUNTO")->DisplayLabel(), "Assunto");
        EXPECT_EQ(ds->FieldByName("DTA_MENSAGEM")->DisplayLabel(), "Data/Hora");
        EXPECT_EQ(ds->FieldByName("LIDA")->DisplayLabel(), "Lida");
    }
    TClientDataSet* rec = bd->cdsMensagemRec;
    rec->SetIndexFieldNames("DTA_MENSAGEM");
    QStringList linhas;
    for (rec->First(); !rec->Eof(); rec->Next())
        linhas << rec->FieldByName("ASSUNTO")->AsString() + " " + rec->FieldByName("LIDA")->AsString() + " " +
                      rec->FieldByName("ENVIADOPOR")->AsString();
    EXPECT_EQ(linhas, (QStringList{"Nova N BRUNO", "Lida S BRUNO"}));
    EXPECT_EQ(rec->FieldByName("ENVIADOPOR")->DisplayLabel(), "De");
    EXPECT_EQ(bd->cdsMensagemEnv->FieldByName("ENVIADOPARA")->AsString(), "BRUNO");
    EXPECT_EQ(bd->cdsMensagemEnv->FieldByName("ENVIADOPARA")->DisplayLabel(), "Para");

    // Marking the new message read applies it at once and logs one change with the three-part key.
    rec->First();
    const QString chave = rec->FieldByName("DTA_MENSAGEM")->AsString() + "-8-7";
    rec->Edit();
    rec->FieldByName("SITUACAO")->SetAsString("L");
    rec->Post();
    EXPECT_EQ(rec->ChangeCount(), 0);
    EXPECT_EQ(rec->FieldByName("LIDA")->AsString(), "S");
    EXPECT_EQ(Valor("select SITUACAO from GER_MENSAGEM where ASSUNTO = 'Nova'"), "L");
    EXPECT_EQ(Log(), QStringList{"A GER_MENSAGEM SITUACAO: N -> L [" + chave + "]"});
    EXPECT_EQ(LinhasLog(), 1);

    // Deleting the sent message logs its row with its key once the delete is applied.
    LimpaLog();
    TClientDataSet* env = bd->cdsMensagemEnv;
    const QString chaveEnviada = env->FieldByName("DTA_MENSAGEM")->AsString() + "-7-8";
    env->Delete();
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM where ASSUNTO = 'Enviada'"), "0");
    EXPECT_EQ(LinhasLog(), 1);
    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith("E GER_MENSAGEM ")) << log.first().toStdString();
    EXPECT_TRUE(log.first().endsWith("[" + chaveEnviada + "]")) << log.first().toStdString();
    ASSERT_NE(bd->cdsLcDelete, nullptr);
    EXPECT_EQ(bd->cdsLcDelete->FieldByName("ASSUNTO")->AsString(), "Enviada");
}

TEST_F(ListasRegistradas, PlanningTablesFormatsAndKeys) {
    TClientDataSet* objetivo = AbrePlano(bd->cdsObjetivoDepartamento, "GER_OBJETIVO_DEPARTAMENTO");
    EXPECT_EQ(objetivo->FieldByName("ANO_MES")->DisplayFormat, "0000/00");
    EXPECT_EQ(objetivo->FieldByName("VAL_ISC")->DisplayFormat, "###,###,##0.00");
    EXPECT_EQ(objetivo->FieldByName("PRAZO_MEDIO_PAGAMENTO")->DisplayFormat, "##,##0");

    // An objective without its month is refused silently and logs nothing.
    objetivo->Append();
    for (const char* campo : {"EMPRESA", "REVENDA", "DEPARTAMENTO"})
        objetivo->FieldByName(campo)->SetAsInteger(1);
    objetivo->FieldByName("VAL_ISC")->SetAsFloat(10);
    EXPECT_THROW(objetivo->Post(), rtl::EAbort);
    EXPECT_EQ(objetivo->State(), dsInsert);
    EXPECT_EQ(LinhasLog(), 0);
    objetivo->FieldByName("ANO_MES")->SetAsInteger(202405);
    objetivo->Post();
    EXPECT_EQ(Log(), QStringList{"I GER_OBJETIVO_DEPARTAMENTO EMPRESA:  -> 1 [1-1-1-202405]"});

    // Editing a cost logs "A" with the key in the table's order.
    LimpaLog();
    Executa({"insert into GER_CUSTO_RENTABILIDADE (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES, PERCENTUAL) values"
             " (1, 2, 3, 202405, 10)"});
    TClientDataSet* custo = AbrePlano(bd->cdscustoRentabilidade, "GER_CUSTO_RENTABILIDADE");
    EXPECT_EQ(custo->FieldByName("PERCENTUAL")->DisplayFormat, "##,##0");
    custo->Edit();
    custo->FieldByName("PERCENTUAL")->SetAsFloat(12);
    custo->Post();
    EXPECT_EQ(Log(), QStringList{"A GER_CUSTO_RENTABILIDADE PERCENTUAL: 10 -> 12 [1-2-3-202405]"});

    // The lot row's key ends with the lot; without a lot it is refused.
    LimpaLog();
    TClientDataSet* lote = AbrePlano(bd->cdsCustoRentabilidadeLote, "GER_CUSTO_RENTABILIDADE_LOTE");
    lote->Append();
    lote->FieldByName("EMPRESA")->SetAsInteger(1);
    lote->FieldByName("REVENDA")->SetAsInteger(2);
    lote->FieldByName("DEPARTAMENTO")->SetAsInteger(3);
    lote->FieldByName("ANO_MES")->SetAsInteger(202405);
    EXPECT_THROW(lote->Post(), rtl::EAbort);
    lote->FieldByName("LOTE_ECONOMICO")->SetAsString("L7");
    lote->Post();
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().endsWith("[1-2-3-202405-L7]")) << log.first().toStdString();
    EXPECT_EQ(Valor("select count(*) from GER_CUSTO_RENTABILIDADE_LOTE"), "1");
}

TEST_F(ListasRegistradas, RefusedApplyAndDeleteLeaveNoLog) {
    Executa({"insert into GER_CUSTO_RENTABILIDADE (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES, PERCENTUAL) values"
             " (1, 1, 1, 190001, 10)"});
    TClientDataSet* custo = AbrePlano(bd->cdscustoRentabilidade, "GER_CUSTO_RENTABILIDADE");

    // A cost the database refuses goes back to editing, pending, and logs nothing; cancel drops it.
    custo->Edit();
    custo->FieldByName("PERCENTUAL")->SetAsFloat(99);
    custo->Post();
    EXPECT_EQ(custo->State(), dsEdit);
    EXPECT_EQ(custo->ChangeCount(), 1);
    EXPECT_EQ(LinhasLog(), 0);
    EXPECT_EQ(Valor("select cast(PERCENTUAL as integer) from GER_CUSTO_RENTABILIDADE"), "10");
    custo->Cancel();
    EXPECT_EQ(custo->ChangeCount(), 0);
    EXPECT_DOUBLE_EQ(custo->FieldByName("PERCENTUAL")->AsFloat(), 10);

    // A refused delete brings the record back and logs nothing.
    custo->Delete();
    EXPECT_EQ(custo->RecordCount(), 1);
    EXPECT_EQ(custo->ChangeCount(), 0);
    EXPECT_EQ(LinhasLog(), 0);
    EXPECT_EQ(Valor("select count(*) from GER_CUSTO_RENTABILIDADE"), "1");
}
