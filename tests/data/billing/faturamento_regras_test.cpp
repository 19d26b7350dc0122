// The master-data rules of the billing client module: the change log of every member of its table, the values
// a new row starts with, the display masks, and the checks before a post, with the dialogs they show.
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/billing/faturamento_fixture.h"
#include "utilities/zubo_utils.h"

using namespace dal;

// Checks the billing data module's master-data rules through table-driven cases, each a local Caso
// struct walked in a loop that opens a data set, drives Append, Edit, Post or Delete and compares
// the outcome in one EXPECT_EQ on a built string list. The fixture's Abre, Executa, Conta, Valor,
// Logs, ItensLog and Mensagens helpers seed the database, open data sets and read back rows, log
// lines and shown messages, while dialogs records the dialogs raised. The TdmFaturamento from
// Fat() stays alive across the cases of one test, so each case reopens or closes its data set and
// clears the change log before measuring.
class FaturamentoRegras : public FaturamentoTest {
protected:
    // Empties both change-log tables, items first and then headers, so a later Logs() or
    // ItensLog() check sees only rows written after this call.
    void LimpaLog() { Executa({"delete from GER_LOG_CADASTROS_ITENS", "delete from GER_LOG_CADASTROS"}); }
    // Appends a row with the values, posts it and expects the post applied.
    void Insere(TClientDataSet* cds, const QVariantMap& valores) {
        cds->Append();
        // A QVariantMap iterates in key order, so fields are set alphabetically; every key must
        // name a field of the data set.
        for (auto it = valores.begin(); it != valores.end(); ++it) cds->FieldByName(it.key())->SetValue(it.value());
        cds->Post();
        // A change count of zero means the insert was applied to the server and no delta is left
        // pending; the data set's name goes into any failure message.
        EXPECT_EQ(cds->ChangeCount(), 0) << cds->Name().toStdString();
    }
};

// Every member of the change-log table: an insert, an edit and a delete, each applied; the log has a header of
// the member's table and key text for each wired event and none for the others.
TEST_F(FaturamentoRegras, EveryChangeLogMemberLogsItsWiredPostsAndDeletesWithItsKey) {
    // One module instance serves all cases, which is why every case below closes its data set at
    // the end.
    TdmFaturamento& f = Fat();
    // Bit flags tested with &: Post (1) wires the insert and edit logs, Exclusao (2) the delete
    // log, Tudo (3) both and Nada (0) neither.
    enum Ligados { Nada = 0, Post = 1, Exclusao = 2, Tudo = 3 };
    const QVariantMap er{{"EMPRESA", 1}, {"REVENDA", 1}};
    // Returns a copy of a with b's entries added, b winning on a duplicate key; a is taken by
    // value so er and nota stay unchanged, e.g. mais(er, {{"VENDEDOR", 9}}) gives EMPRESA 1,
    // REVENDA 1, VENDEDOR 9.
    auto mais = [](QVariantMap a, const QVariantMap& b) {
        for (auto it = b.begin(); it != b.end(); ++it) a.insert(it.key(), it.value());
        return a;
    };
    // Shared key of the invoice rows; cdsMovtoCapaaux overrides its CONTADOR with 2 through mais,
    // which replaces the duplicate key.
    const QVariantMap nota = mais(er, {{"NUMERO_NOTA_FISCAL", 100}, {"SERIE_NOTA_FISCAL", "1"},
                                       {"TIPO_TRANSACAO", "VS"}, {"CONTADOR", 1}});
    const QDateTime dia(QDate(2024, 3, 10), QTime(0, 0));
    // One member per case: parametros go to Abre, valores make the inserted row, campoEditado and
    // valorEditado drive an optional edit, and tabela plus chave form the expected log text.
    struct Caso {
        TClientDataSet* cds;
        QString texto;  // the client's own text, for the data sets that take one
        QVariantMap parametros, valores;
        QString campoEditado;
        QVariant valorEditado;
        // chave is the key text as the member logs it, values joined by hyphens in the member's
        // own order, e.g. cdsReferenciaCruzada with EMPRESA 1 and REVENDA 2 logs "2-1-VS"; it is
        // left empty where ligados is Nada.
        QString tabela, chave;
        // Holds a Ligados value; cdsCEP has only Post, so its insert and edit are logged but its
        // delete is not, while cdsCEPCad on the same table logs all three.
        int ligados;
    } casos[] = {
        {f.cdsCodigoContabil, {}, er, mais(er, {{"CODIGO_CONTABIL", 5}, {"TIPO_REFERENCIA", "X"}}), "TIPO_REFERENCIA",
         "Y", "FAT_CODIGO_CONTABIL", "1-1-5", Tudo},
        {f.cdsCodFiscalOperacao, {}, er, mais(er, {{"CODFISCAL_OPERACAO", 5102}}), "DES_CODFISCAL_OPERACAO", "VENDA",
         "FAT_CODFISCAL_OPERACAO", "1-1-5102", Tudo},
        {f.cdsCFOPorUF, {}, {}, mais(er, {{"CODFISCAL_OPERACAO", 5102}, {"UF", "PR"}}), "CFOP", 6102, "FAT_CFOP_UF",
         {}, Nada},
        {f.cdsCodEnquadramentoIPI, {}, er, mais(er, {{"TIPO_TRANSACAO", "VS"}, {"CODIGO_TRIBUTACAO", 10}}), "CST_IPI",
         "50", "FAT_ENQUADRAMENTO_IPI", "1-1-VS-10", Tudo},
        {f.cdsRefCodigoFiscal, {}, er,
         mais(er, {{"TIPO_TRANSACAO", "VS"}, {"UF", "SC"}, {"CATEGORIA", 3}, {"CODIGO_TRIBUTACAO_ORI", 10}}),
         "CODFISCAL_OPERACAO", 5102, "FAT_REF_CODIGO_FISCAL", "1-1-VS-SC-3-10", Tudo},
        {f.cdsRefTributacao, {}, er, mais(er, {{"TIPO_TRANSACAO", "VS"}, {"CODIGO_TRIBUTACAO", 10}}), "CFO_ORIGEM", "O",
         "FAT_REF_CODIGO_TRIBUTACAO", "1-1-VS-10", Tudo},
        {f.cdsRefCFPS, {}, er,
         mais(er, {{"TIPO_TRANSACAO", "VS"}, {"UF", "SC"}, {"DENTRO_FORA_MUNICIPIO", "D"}, {"COM_SEM_SERVICOS", "C"},
                   {"SERVICO", "S1"}}),
         "CFPS", 1401, "FAT_REF_CFPS", "1-1-VS-SC-D-C-S1", Tudo},
        {f.cdsReferenciaCruzada, {}, {{"EMPRESA", 1}, {"REVENDA", 2}},
         {{"EMPRESA", 1}, {"REVENDA", 2}, {"TIPO_TRANSACAO", "VS"}}, {}, {}, "FAT_REFERENCIA_CRUZADA", "2-1-VS", Tudo},
        {f.cdsRefCruzadaPagto, {}, er, mais(er, {{"TIPO_TRANSACAO", "VS"}, {"CONDICAO", 4}}), {}, {},
         "FAT_REFCRUZADA_PAGTO", "1-1-VS-4", Tudo},
        {f.cdsReferenciaInterna, {}, er, mais(er, {{"CATEGORIA_OS", 3}}), {}, {}, "FAT_REFERENCIA_INTERNA", "1-1-3",
         Tudo},
        {f.cdsTipoTransacao, {}, {}, {{"TIPO_TRANSACAO", "VS"}}, "DES_TIPO_TRANSACAO", "VENDA", "FAT_TIPO_TRANSACAO",
         "VS", Tudo},
        {f.cdsTipoTransacaoA, {}, {}, {{"TIPO_TRANSACAO", "VA"}}, "DES_TIPO_TRANSACAO", "VENDA", "FAT_TIPO_TRANSACAO",
         "VA", Tudo},
        {f.cdsTipoSaida, {}, {}, {{"TIPO_SAIDA", 2}}, "ATUALIZA_DEMANDA", "S", "FAT_TIPO_SAIDA", "2", Tudo},
        {f.cdsViaTransporte, {}, {}, {{"VIA_TRANSPORTE", 2}}, {}, {}, "FAT_VIA_TRANSPORTE", "2", Tudo},
        {f.cdsCondicaoPagto, {}, {{"EMPRESA", 1}}, {{"EMPRESA", 1}, {"CONDICAO", 4}}, "DES_CONDICAO", "A VISTA",
         "FAT_CONDICAO_PAGAMENTO", "1-4", Tudo},
        {f.cdsRefCondicaoPagto, {}, {{"EMPRESA", 1}}, {{"EMPRESA", 1}, {"CONDICAO", 5}}, "DES_CONDICAO", "A PRAZO",
         "FAT_CONDICAO_PAGAMENTO", "1-5", Tudo},
        {f.cdsOperCondicoes, {}, mais(er, {{"OPERACAO", 3}}),
         mais(er, {{"OPERACAO", 3}, {"CONDICAO", 4}, {"CONTADOR", 1}}), "VAL_OPERACAO_CONDICAO", 10,
         "FAT_OPERACAO_CONDICAO", {}, Nada},
        {f.cdsCategoriaCliente, {}, {}, {{"CATEGORIA", 3}}, "DES_CATEGORIA_CLIENTE", "VAREJO", "FAT_CATEGORIA_CLIENTE",
         "3", Tudo},
        {f.cdsGrupoCliente, {}, {}, {{"GRUPO_CLIENTE", 2}}, "CONCEITO", "A", "FAT_GRUPO_CLIENTE", "2", Tudo},
        {f.cdsOrigemCadastro, {}, {}, {{"ORIGEM_CADASTRO", 2}}, "ATIVO", "N", "FAT_ORIGEM_CADASTRO", "2", Tudo},
        {f.cdsProfissao, {}, {}, {{"PROFISSAO", 2}}, {}, {}, "FAT_PROFISSAO", "2", Tudo},
        {f.cdsFonteFornecedora, {}, {}, {{"FONTE", 2}}, "DES_FONTE", "FABRICA", "FAT_FONTE", "2", Tudo},
        {f.cdsCEP, {}, {}, {{"CEP", 80000000}}, "CIDADE", "CURITIBA", "FAT_CEP", "80000000", Post},
        {f.cdsCEPCad, {}, {}, {{"CEP", 80000001}}, "CIDADE", "CURITIBA", "FAT_CEP", "80000001", Tudo},
        {f.cdsCodMunic, {}, {}, {{"COD_MUNICIPIO", 4106902}}, "CEP", 80000000, "FAT_COD_MUNICIPIO", "4106902", Tudo},
        {f.cdsSituacao, {}, {{"EMPRESA", 1}}, {{"EMPRESA", 1}, {"SITUACAO", "N"}}, "DES_SITUACAO", "NOVO",
         "VEI_SITUACAO", "1-N", Tudo},
        {f.cdsItemEstoque, "select * from PEC_ITEM_ESTOQUE where EMPRESA = 1", {}, {{"EMPRESA", 1}, {"ITEM_ESTOQUE", 55}},
         "DES_ITEM_ESTOQUE", "FILTRO", "PEC_ITEM_ESTOQUE", {}, Nada},
        {f.cdsCadVendedor, {}, er, mais(er, {{"VENDEDOR", 9}}), "NOME", "ANA", "FAT_VENDEDOR", "1-1-9", Tudo},
        {f.cdsObjetivoVendedor, {}, mais(er, {{"VENDEDOR", 9}}), mais(er, {{"VENDEDOR", 9}, {"ANO_MES", 202403}}),
         "VAL_OBJETIVO", 100, "FAT_OBJETIVO_VENDEDOR", "1-1-9-202403", Tudo},
        {f.cdsRegiao, {}, {}, {{"REGIAO", 2}}, "DES_REGIAO", "NORTE", "FAT_REGIAO", "2", Tudo},
        {f.cdsRegiaoVendedor, {}, mais(er, {{"VENDEDOR", 9}}), mais(er, {{"VENDEDOR", 9}, {"REGIAO", 2}}), {}, {},
         "FAT_REGIAO_VENDEDOR", "1-1-9-2", Tudo},
        {f.cdsTimeVenda, {}, er, mais(er, {{"TIME_VENDA", 2}}), "ATIVO", "N", "FAT_TIME_VENDA", "1-1-2", Tudo},
        {f.cdsTipoConvenio, {}, er, mais(er, {{"TIPO_CONVENIO", 2}}), {}, {}, "FAT_TIPO_CONVENIO", "1-1-2", Tudo},
        {f.cdsConvenio, {}, er, mais(er, {{"CONVENIO", 2}}), "DESCRICAO", "FROTA", "FAT_CONVENIO", "1-1-2", Tudo},
        {f.cdsConveniados, {}, mais(er, {{"CONVENIO", 2}}), mais(er, {{"CONVENIO", 2}, {"CLIENTE", 10}}), {}, {},
         "FAT_CONVENIO_CONVENIADOS", "1-1-2-10", Tudo},
        {f.cdsContatosFC, "select * from FAT_FRENTE_CAIXA where EMPRESA = 1", {},
         mais(er, {{"CONTATO", 7}, {"ORIGEM", 1}, {"TIPO_OS", "C"}}), {}, {}, "FAT_FRENTE_CAIXA", {}, Nada},
        {f.cdsContatosFCX, "select * from FAT_FRENTE_CAIXA where EMPRESA = 1", {},
         mais(er, {{"CONTATO", 8}, {"ORIGEM", 1}, {"TIPO_OS", "C"}}), {}, {}, "FAT_FRENTE_CAIXA", {}, Nada},
        {f.cdsPAFECF, {}, {}, {{"UF", "PR"}, {"LAUDO_MD5", "ABC"}}, "VERSAO", "2", "GER_DADOS_PAF_ECF", {}, Nada},
        {f.cdsAutorizaDownloadNfe, {}, {}, {{"CLIENTE", 10}}, {}, {}, "GER_NFE_AUTXML", "1-1-10", Tudo},
        {f.cdsMovtoCapa, "select * from FAT_MOVIMENTO_CAPA where EMPRESA = 1", {},
         mais(nota, {{"DTA_DOCUMENTO", dia}, {"DTA_ENTRADA_SAIDA", dia}}), "CLIENTE", 900, "FAT_MOVIMENTO_CAPA",
         "1-1-100-1-VS-1", Post},
        {f.cdsMovtoCapaaux, "select * from FAT_MOVIMENTO_CAPA where EMPRESA = 1", {},
         mais(nota, {{"CONTADOR", 2}, {"DTA_DOCUMENTO", dia}, {"DTA_ENTRADA_SAIDA", dia}}), "CLIENTE", 900,
         "FAT_MOVIMENTO_CAPA", "1-1-100-1-VS-2", Post},
        {f.cdsMovtoNotaItem, {}, er, mais(nota, {{"ORDEM", 1}}), "QUANTIDADE", 2, "FAT_MOVIMENTO_ITEM",
         "1-1-100-1-VS-1-1", Post},
        {f.cdsMovtoNotaServico, {}, er, mais(nota, {{"ORDEM", 2}}), "VAL_DESCONTO", 2, "FAT_MOVIMENTO_SERVICO",
         "1-1-100-1-VS-1-2", Post},
        {f.cdsMovtoNotaVeiculo, {}, er, mais(nota, {{"ORDEM", 3}}), "VAL_DESCONTO", 2, "FAT_MOVIMENTO_VEICULO",
         "1-1-100-1-VS-1-3", Post},
        {f.cdsMovtoNotaDLivre, {}, er, mais(nota, {{"ORDEM", 4}}), "VAL_DESCONTO", 2, "FAT_MOVIMENTO_DESC_LIVRE",
         "1-1-100-1-VS-1-4", Post},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        // Cleared per case so the list compared at the end holds only this member's events.
        LimpaLog();
        // Closed first so a new CommandText and the parameters take effect on the open that
        // follows.
        k.cds->Close();
        // Only the query-based members get their own select; the rest keep the text they were
        // built with.
        if (!k.texto.isEmpty()) k.cds->CommandText = k.texto;
        Abre(k.cds, k.parametros);
        Insere(k.cds, k.valores);
        // The expected log is assembled in event order: insert, then edit, then delete.
        QStringList esperado;
        const QString log = k.tabela + " " + k.chave;
        // An insert logs "I" followed by the table and key, e.g. "I FAT_CODIGO_CONTABIL 1-1-5".
        if (k.ligados & Post) esperado << "I " + log;
        // Members with no field to edit skip this step and so expect no "A" line even when their
        // posts are wired.
        if (!k.campoEditado.isEmpty()) {
            k.cds->Edit();
            k.cds->FieldByName(k.campoEditado)->SetValue(k.valorEditado);
            k.cds->Post();
            EXPECT_EQ(k.cds->ChangeCount(), 0);
            if (k.ligados & Post) esperado << "A " + log;
        }
        // The delete must be applied and leave the table empty, which also proves the inserted row
        // was the only one.
        k.cds->Delete();
        EXPECT_EQ(k.cds->ChangeCount(), 0);
        EXPECT_EQ(Conta("select count(*) from " + k.tabela), 0);
        if (k.ligados & Exclusao) esperado << "E " + log;
        // The whole list is compared, so an extra, missing or reordered log line fails the case.
        EXPECT_EQ(Logs(), esperado);
        // No member may show a message during a plain insert, edit and delete.
        EXPECT_EQ(Mensagens(), QStringList());
        k.cds->Close();
    }
}

// A delete the server refuses is undone and logged by neither kind of member.
TEST_F(FaturamentoRegras, ARefusedDeleteLeavesNoLogRow) {
    TdmFaturamento& f = Fat();
    // cdsProfissao and cdsFonteFornecedora both log posts and deletes, and are checked for the
    // same refused-delete behaviour.
    for (TClientDataSet* cds : {f.cdsProfissao, f.cdsFonteFornecedora}) {
        SCOPED_TRACE(cds->Name().toStdString());
        // The table and its key column are picked by which data set is under test.
        const QString tabela = cds == f.cdsProfissao ? "FAT_PROFISSAO" : "FAT_FONTE";
        const QString chave = cds == f.cdsProfissao ? "PROFISSAO" : "FONTE";
        // Seeds one row with key 2 for the data set to load.
        Executa({"insert into " + tabela + " (" + chave + ") values (2)"});
        Abre(cds);
        // Cleared after the seed so only the delete's effect is measured.
        LimpaLog();
        Executa({"delete from " + tabela});  // gone behind the data set's back: its delete finds no row
        // No exception is expected here: the refused delete is absorbed and the row is restored
        // locally.
        cds->Delete();
        // The row is back in the data set and no change is left pending, so the delete was undone
        // rather than queued.
        EXPECT_EQ(cds->RecordCount(), 1);
        EXPECT_EQ(cds->ChangeCount(), 0);
        EXPECT_TRUE(Logs().isEmpty());
        cds->Close();
    }
}

// Each listed data set fills fields on Append; the test reads them before any post and cancels, so
// nothing reaches the database.
TEST_F(FaturamentoRegras, NewRowsStartWithTheirDefaults) {
    // Seeds the master rows the detail data sets take their keys from: CFOP 5405 under REVENDA 2
    // and payment condition 8.
    Executa({"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 2, 5405)",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO) values (1, 8)"});
    // The application's REVENDA is set to 3, unlike the CFOP row's 2, so the expected values show
    // which source each data set copies: cdsMapaTransferencia gets 3, cdsCFOPorUF gets 2 from its
    // master.
    aplicacao->SetRevenda(3);
    TdmFaturamento& f = Fat();
    // The masters are opened with parameters so cdsCFOPorUF and cdsCondicaoDias have a current
    // master row to copy from.
    Abre(f.cdsCodFiscalOperacao, {{"EMPRESA", 1}, {"REVENDA", 2}});
    Abre(f.cdsCondicaoPagto, {{"EMPRESA", 1}});
    struct Caso {
        TClientDataSet* cds;
        QStringList valores;  // "FIELD=value" after the insert
    } casos[] = {
        {f.cdsVendedor, {"FUNCAO=V"}},
        {f.cdsVendedorA, {"FUNCAO=V"}},
        {f.cdsCadVendedor, {"FUNCAO=V", "PARTICIPA_CHECKIN=N", "VISIVEL_OPERACOES_SITE=N"}},
        {f.cdsCondicaoPagto, {"BLOQUEIA_CREDITO=N", "SOLICITA_APROVACAO=N", "RESTRICAO_NFE=0"}},
        {f.cdsRefCondicaoPagto, {"BLOQUEIA_CREDITO=N", "SOLICITA_APROVACAO=N", "RESTRICAO_NFE=0"}},
        {f.cdsCodFiscalOperacao,
         {"ICMS_RETIDO_SUBST=N", "SOMA_ICMS_RETIDO=N", "ARREDONDA_ICMS=N", "PAGA_COMISSAO=N", "ENVIA_GARANTIA=N"}},
        {f.cdsTipoTransacao, {"TIPO=E"}},
        {f.cdsTipoTransacaoA, {"TIPO=E"}},
        {f.cdsTipoTransacaoE, {"TIPO=E"}},
        {f.cdsOperacao, {"TIPO=E"}},
        {f.cdsOperacaoa, {"TIPO=E"}},
        {f.cdsOperacaoEV, {"TIPO=E"}},
        {f.cdsOperacaoEVa, {"TIPO=E"}},
        {f.cdsTimeVenda, {"ATIVO=S"}},
        {f.cdsOrigemCadastro, {"ATIVO=S"}},
        {f.cdsFonteFornecedora, {"TIPO_FONTE=0"}},
        {f.cdsCodEnquadramentoIPI, {"CLIENTE="}},
        {f.cdsRefCodigoFiscal, {"UF=PR"}},
        {f.cdsRefCFPS, {"UF=PR"}},
        {f.cdsMapaTransferencia, {"EMPRESA=1", "REVENDA=3"}},
        {f.cdsAutorizaDownloadNfe, {"EMPRESA=1", "REVENDA=3"}},
        {f.cdsRefTransacaoOrigem, {"EMPRESA=1", "REVENDA=3"}},
        {f.cdsCFOPorUF, {"EMPRESA=1", "REVENDA=2", "CODFISCAL_OPERACAO=5405"}},
        {f.cdsCondicaoDias, {"EMPRESA=1", "CONDICAO=8"}},
        {f.cdsIncluiCliente, {"EMPRESA_ORIGEM=1", "REVENDA_ORIGEM=3"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        // Data sets already active, such as the two masters opened above, are reused as they
        // stand.
        if (!k.cds->Active()) Abre(k.cds);
        k.cds->Append();
        QStringList valores;
        for (const QString& v : k.valores) {
            // The field name is the text before the first '=', e.g. "RESTRICAO_NFE" from
            // "RESTRICAO_NFE=0".
            const QString campo = v.section('=', 0, 0);
            // Rebuilt in the same "FIELD=value" form so one comparison covers all fields of the
            // case; "CLIENTE=" expects an empty string.
            valores << campo + "=" + k.cds->FieldByName(campo)->AsString();
        }
        EXPECT_EQ(valores, k.valores);
        // Cancelled so the new row is dropped and the next case's masters keep their current rows.
        k.cds->Cancel();
    }
}

// The masks are read after Abre, so the check covers what the data sets set when they open, not
// what they were built with.
TEST_F(FaturamentoRegras, DisplayMasksAreSetAfterOpen) {
    TdmFaturamento& f = Fat();
    // The money format shared by most value fields below.
    const QString valor = "###,###,##0.00";
    struct Caso {
        TClientDataSet* cds;
        QString texto;
        QStringList mascaras;  // "FIELD:format|mask"
    } casos[] = {
        {f.cdsCEP, {}, {"CEP:|!00000\\-999;0;_"}},
        {f.cdsConUmCEP, {}, {"CEP:|!00000\\-999;0;_"}},
        {f.cdsCodMunic, {}, {"CEP:|!00000\\-999;0;_"}},
        {f.cdsCEPCad, {}, {"CEP:00000000|"}},
        {f.cdsConCliente, "select f.CLIENTE, p.CPF, j.CGC from FAT_CLIENTE f left join FAT_PESSOA_FISICA p on "
                          "p.CLIENTE = f.CLIENTE left join FAT_PESSOA_JURIDICA j on j.CLIENTE = f.CLIENTE",
         {"CPF:000 000 000-00|", "CGC:|00 000 000/0000-00;0;_"}},
        {f.cdsConCliente2, "select CLIENTE, NOME from FAT_CLIENTE", {}},  // neither field: nothing to shape
        {f.cdsConClienteLivro, "select CLIENTE, CPF from FAT_PESSOA_FISICA", {"CPF:000 000 000-00|"}},
        {f.cdsCadVendedor, {}, {"CPF:00000000000|"}},
        {f.cdsObjetivoVendedor, {},
         {"ANO_MES:0000/00|", "VAL_OBJETIVO_MO:" + valor + "|", "VAL_OBJETIVO:" + valor + "|",
          "LUC_OBJETIVO_VALOR:" + valor + "|", "QTD_OBJETIVO:##0.00|", "LUC_OBJETIVO:##0.00|",
          "NOTA_DESEMPENHO:##0.00|"}},
        {f.cdsOperCondicoes, {}, {"VAL_OPERACAO_CONDICAO:" + valor + "|"}},
        {f.cdsMovFiscal, "select 1.5 TOT_NOTA_FISCAL, 1.5 TOT_CUSTO_MEDIO, 0.0 DIFERENCA from GER_DBVERSAO",
         {"TOT_NOTA_FISCAL:" + valor + "|", "TOT_CUSTO_MEDIO:" + valor + "|", "DIFERENCA:" + valor + "|"}},
        {f.cdsItemNotaFiscal,
         "select 1.5 VAL_DEVERIA, 1.5 VAL_CUSTO_MEDIO, 1.5 VAL_DESCONTO, 1.5 VAL_TOTAL_NOTA_ITEM, 1.5 QUANTIDADE "
         "from GER_DBVERSAO",
         {"VAL_DEVERIA:" + valor + "|", "VAL_CUSTO_MEDIO:" + valor + "|", "VAL_DESCONTO:" + valor + "|",
          "VAL_TOTAL_NOTA_ITEM:" + valor + "|", "QUANTIDADE:##0.00|"}},
        {f.cdsServicoNotaFiscal,
         "select 1.5 VAL_DEVERIA, 1.5 VAL_DESCONTO, 1.5 VAL_NOTA_TOTAL, 1.5 QUANTIDADE from GER_DBVERSAO",
         {"VAL_DEVERIA:" + valor + "|", "VAL_DESCONTO:" + valor + "|", "VAL_NOTA_TOTAL:" + valor + "|",
          "QUANTIDADE:##0.00|"}},
        {f.cdsVeiculoNotaFiscal,
         "select 1.5 VAL_DEVERIA, 1.5 VAL_CUSTO, 1.5 VAL_DESCONTO, 1.5 VAL_OPCIONAIS, 1.5 VAL_TOTAL from GER_DBVERSAO",
         {"VAL_DEVERIA:" + valor + "|", "VAL_CUSTO:" + valor + "|", "VAL_DESCONTO:" + valor + "|",
          "VAL_OPCIONAIS:" + valor + "|", "VAL_TOTAL:" + valor + "|"}},
        {f.cdsConPecaOS, {},
         {"QUANTIDADE:##,##0.00|", "PER_DESCONTO:##0.00|", "VAL_DESCONTO:" + valor + "|",
          "VAL_UNITARIO:" + valor + "|", "VAL_TOTAL:" + valor + "|"}},
        {f.cdsConServicoOS, {},
         {"QUANTIDADE:##,##0.00|", "PER_DESCONTO:##0.00|", "VAL_DESCONTO:" + valor + "|",
          "VAL_SERVICO:" + valor + "|", "VAL_TOTAL:" + valor + "|"}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        // Query-based data sets get a select whose columns are known, some built from constants
        // over GER_DBVERSAO so no rows need seeding.
        if (!k.texto.isEmpty()) k.cds->CommandText = k.texto;
        Abre(k.cds);
        QStringList mascaras;
        for (const QString& m : k.mascaras) {
            // The field name is the text before ':'; a field missing from the select would fail
            // here.
            const TField* campo = k.cds->FieldByName(m.section(':', 0, 0));
            // Rebuilt as "FIELD:format|mask", so an empty side means that property is blank, e.g.
            // "CEP:00000000|" has a display format and no edit mask.
            mascaras << campo->FieldName + ":" + campo->DisplayFormat + "|" + campo->EditMask;
        }
        EXPECT_EQ(mascaras, k.mascaras);
        // Closed so a later test reopens it and the mask setup runs again.
        k.cds->Close();
    }
}

// --- payment conditions ----------------------------------------------------------------------------------------

TEST_F(FaturamentoRegras, PaymentConditionBoundsAndOrigin) {
    TdmFaturamento& f = Fat();
    // One message covers both the day bounds and the card instalment bounds.
    const QString erro = "[Erro 2324] Valor mínimo não pode ser superior ao valor máximo";
    // salvo joins ORIGEM and REVENDA_ORIGEM with '|' and the four bounds with spaces, nulls as
    // empty: "||0 30  " shows a maximum of 30 stored with a minimum of 0, and "3|2|   " shows the
    // origin kept only when both ORIGEM and REVENDA_ORIGEM are given.
    struct Caso {
        TClientDataSet* cds;
        QVariantMap valores;
        bool aceita;
        QString salvo;  // ORIGEM REVENDA_ORIGEM DIAS_MINIMO DIAS_MAXIMO CARTAO_MIN CARTAO_MAX as stored
    } casos[] = {
        {f.cdsCondicaoPagto, {{"DIAS_MINIMO", 5}}, false, {}},
        {f.cdsCondicaoPagto, {{"DIAS_MAXIMO", 30}}, true, "||0 30  "},
        {f.cdsCondicaoPagto, {{"DIAS_MINIMO", 10}, {"DIAS_MAXIMO", 5}}, false, {}},
        {f.cdsCondicaoPagto, {{"ORIGEM", 3}}, true, "||   "},
        {f.cdsCondicaoPagto, {{"REVENDA_ORIGEM", 3}}, true, "||   "},
        {f.cdsCondicaoPagto, {{"ORIGEM", 3}, {"REVENDA_ORIGEM", 2}}, true, "3|2|   "},
        {f.cdsCondicaoPagto, {{"QTDE_PARCELAS_CARTAO_MIN", 2}, {"QTDE_PARCELAS_CARTAO_MAX", 1}}, false, {}},
        {f.cdsCondicaoPagto, {{"QTDE_PARCELAS_CARTAO_MIN", 2}}, false, {}},
        {f.cdsCondicaoPagto, {{"QTDE_PARCELAS_CARTAO_MAX", 6}}, true, "||  0 6"},
        {f.cdsRefCondicaoPagto, {{"DIAS_MINIMO", 5}}, false, {}},
        {f.cdsRefCondicaoPagto, {{"ORIGEM", 3}, {"DIAS_MAXIMO", 10}}, true, "||0 10  "},
        // The card instalments are checked on cdsCondicaoPagto only.
        {f.cdsRefCondicaoPagto, {{"QTDE_PARCELAS_CARTAO_MIN", 2}}, true, "||  2 "},
    };
    // Each case posts under a fresh CONDICAO, 1 up to 12, so accepted rows never collide and the
    // stored row can be read back by key.
    int condicao = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString() + " " + QString::number(condicao + 1).toStdString());
        // Reopened per case because the previous case closed it at the end.
        Abre(k.cds, {{"EMPRESA", 1}});
        k.cds->Append();
        k.cds->FieldByName("EMPRESA")->SetAsInteger(1);
        // Pre-increment, so the first case uses condition 1 and the trace number matches.
        k.cds->FieldByName("CONDICAO")->SetAsInteger(++condicao);
        for (auto it = k.valores.begin(); it != k.valores.end(); ++it) k.cds->FieldByName(it.key())->SetValue(it.value());
        // On the accepted path the post must go through silently and the stored columns must match
        // salvo.
        if (k.aceita) {
            k.cds->Post();
            EXPECT_TRUE(Mensagens().isEmpty());
            QStringList colunas;
            // Each column is cast to text and null turned into '', so a missing value shows as an
            // empty slot.
            for (const char* c : {"ORIGEM", "REVENDA_ORIGEM", "DIAS_MINIMO", "DIAS_MAXIMO", "QTDE_PARCELAS_CARTAO_MIN",
                                  "QTDE_PARCELAS_CARTAO_MAX"})
                colunas << QString("coalesce(cast(%1 as varchar(10)), '')").arg(c);
            // Builds ORIGEM || '|' || REVENDA_ORIGEM || '|' || the four bounds joined by ' ', e.g.
            // ORIGEM 3 and REVENDA_ORIGEM 2 with no bounds read "3|2|   ".
            const QString salvo = colunas[0] + " || '|' || " + colunas[1] + " || '|' || " + colunas.mid(2).join(" || ' ' || ");
            EXPECT_EQ(Valor(QString("select %1 from FAT_CONDICAO_PAGAMENTO where CONDICAO = %2").arg(salvo).arg(condicao)),
                      k.salvo);
        } else {
            // A refused post shows an error dialog with only an OK button and aborts.
            EXPECT_THROW(k.cds->Post(), rtl::EAbort);
            ASSERT_FALSE(dialogs->shown().empty());
            EXPECT_EQ(dialogs->shown().back().buttons, ui::mbOK);
            EXPECT_EQ(dialogs->shown().back().type, ui::MsgType::Error);
            EXPECT_EQ(Mensagens(), QStringList{erro});
            // The row stays in insert mode with every typed value intact, so the user can correct
            // it.
            EXPECT_EQ(k.cds->State(), dsInsert);
            for (auto it = k.valores.begin(); it != k.valores.end(); ++it)
                EXPECT_EQ(k.cds->FieldByName(it.key())->AsInteger(), it.value().toInt());
            k.cds->Cancel();
            // Nothing may reach the table after the cancel.
            EXPECT_EQ(Conta(QString("select count(*) from FAT_CONDICAO_PAGAMENTO where CONDICAO = %1").arg(condicao)), 0);
        }
        // Closed so the next case's Abre reopens with its parameters.
        k.cds->Close();
    }
}

// Covers the master-detail link between payment conditions and their days, and the order of
// deletes between them.
TEST_F(FaturamentoRegras, InstalmentDaysFollowTheConditionAndGoBeforeIt) {
    Executa({"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO) values (1, 1)",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO) values (1, 2)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 1, 30)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 2, 30)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 2, 60)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 2, 90)"});
    TdmFaturamento& f = Fat();
    auto dias = [&] {
        QStringList d;
        // Walks cdsCondicaoDias from First to Eof, moving its cursor, and gives
        // "CONDICAO/QUANTIDADE_DIAS" per row.
        for (f.cdsCondicaoDias->First(); !f.cdsCondicaoDias->Eof(); f.cdsCondicaoDias->Next())
            d << f.cdsCondicaoDias->FieldByName("CONDICAO")->AsString() + "/" +
                     f.cdsCondicaoDias->FieldByName("QUANTIDADE_DIAS")->AsString();
        return d;
    };
    // Opening the days opens their conditions; each scroll brings the current condition's days.
    f.cdsCondicaoPagto->Params().ParamByName("EMPRESA")->SetAsInteger(1);
    // Only the detail is opened; the master has just its EMPRESA parameter set.
    f.cdsCondicaoDias->Open();
    EXPECT_TRUE(f.cdsCondicaoPagto->Active());
    // The link parameter the detail receives is expected to be typed ftBCD.
    EXPECT_EQ(f.cdsCondicaoDias->Params().ParamByName("CONDICAO")->DataType, ftBCD);
    EXPECT_EQ(dias(), QStringList({"1/30"}));
    // Moving the master to condition 2 must bring its three days without reopening the detail.
    f.cdsCondicaoPagto->Next();
    EXPECT_EQ(dias(), QStringList({"2/30", "2/60", "2/90"}));

    // Deleting condition 2 deletes its three days first, each applied, then the condition (logged from its copy).
    LimpaLog();
    // Deletes the master's current row, condition 2.
    f.cdsCondicaoPagto->Delete();
    EXPECT_EQ(Conta("select count(*) from FAT_CONDICAO_DIAS where CONDICAO = 2"), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_CONDICAO_PAGAMENTO where CONDICAO = 2"), 0);
    // Condition 1's day must survive, so the days delete is limited to the deleted condition.
    EXPECT_EQ(Conta("select count(*) from FAT_CONDICAO_DIAS where CONDICAO = 1"), 1);
    // Only the condition is logged; its three days add no log line.
    EXPECT_EQ(Logs(), QStringList({"E FAT_CONDICAO_PAGAMENTO 1-2"}));
    // cdsLcDelete must exist after the delete and still hold the deleted condition as its current
    // row.
    ASSERT_NE(f.cdsLcDelete, nullptr);
    EXPECT_EQ(f.cdsLcDelete->FieldByName("CONDICAO")->AsInteger(), 2);

    // Through cdsBuscaCondicao: the days of the condition deleted, whatever condition the other data set showed;
    // the delete itself is not logged.
    Executa({"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO) values (1, 3)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS) values (1, 3, 45)"});
    // Reopened, the master sits on condition 1, not the condition 3 about to be deleted.
    Abre(f.cdsCondicaoPagto, {{"EMPRESA", 1}});
    EXPECT_EQ(f.cdsCondicaoPagto->FieldByName("CONDICAO")->AsInteger(), 1);
    LimpaLog();
    // cdsBuscaCondicao is opened directly on condition 3, apart from the master's position.
    Abre(f.cdsBuscaCondicao, {{"EMPRESA", 1}, {"CONDICAO", 3}});
    f.cdsBuscaCondicao->Delete();
    EXPECT_EQ(Conta("select count(*) from FAT_CONDICAO_PAGAMENTO where CONDICAO = 3"), 0);
    // Condition 3's day is gone while condition 1's stays, so the days follow the row deleted, not
    // the master's current row.
    EXPECT_EQ(Conta("select count(*) from FAT_CONDICAO_DIAS where CONDICAO = 3"), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_CONDICAO_DIAS where CONDICAO = 1"), 1);
    EXPECT_TRUE(Logs().isEmpty());

    // A day whose delete the server refuses comes back, and its condition stays.
    Abre(f.cdsCondicaoPagto, {{"EMPRESA", 1}});
    EXPECT_EQ(dias(), QStringList({"1/30"}));
    // The days are removed behind the data sets' backs, so the detail delete finds no row.
    Executa({"delete from FAT_CONDICAO_DIAS"});
    // Here the refused delete raises EAbort, unlike the plain refused delete tested above.
    EXPECT_THROW(f.cdsCondicaoPagto->Delete(), rtl::EAbort);
    // The day is restored in the detail and the condition row is kept in the table.
    EXPECT_EQ(dias(), QStringList({"1/30"}));
    EXPECT_EQ(Conta("select count(*) from FAT_CONDICAO_PAGAMENTO where CONDICAO = 1"), 1);
}

// The states listed under a CFOP follow the master's current CFOP.
TEST_F(FaturamentoRegras, StatesOfTheCurrentCfop) {
    Executa({"insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 5102)",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO) values (1, 1, 6102)",
             "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF) values (1, 1, 5102, 'PR')",
             "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF) values (1, 1, 6102, 'SC')",
             "insert into FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF) values (1, 1, 6102, 'SP')"});
    TdmFaturamento& f = Fat();
    // Parameters are set on the master directly, so opening the detail opens the master too.
    f.cdsCodFiscalOperacao->Params().ParamByName("EMPRESA")->SetAsInteger(1);
    f.cdsCodFiscalOperacao->Params().ParamByName("REVENDA")->SetAsInteger(1);
    // The master starts on CFOP 5102, which has only PR.
    f.cdsCFOPorUF->Open();
    EXPECT_EQ(f.cdsCFOPorUF->RecordCount(), 1);
    f.cdsCodFiscalOperacao->Next();
    // Unlike the days above, the detail is reopened explicitly after the master moves.
    f.cdsCFOPorUF->Close();
    f.cdsCFOPorUF->Open();
    // CFOP 6102 has SC and SP, and the detail's CFOP parameter carries that code.
    EXPECT_EQ(f.cdsCFOPorUF->RecordCount(), 2);
    EXPECT_EQ(f.cdsCFOPorUF->Params().ParamByName("CFOP")->AsInteger(), 6102);
}

// --- accounting codes ------------------------------------------------------------------------------------------

TEST_F(FaturamentoRegras, AccountingCodesNeedAReferenceTypeAndAnalyticAccounts) {
    // '1.1' is a synthetic account (NIVEL 'S'), '1.1.01' and "D'OR" analytic ones, and '9.9'
    // belongs to REVENDA 2; the doubled quote stores a single quote so the look-up must handle it.
    Executa({"insert into CTB_CONTA (EMPRESA, REVENDA, CONTA, NIVEL) values (1, 1, '1.1', 'S')",
             "insert into CTB_CONTA (EMPRESA, REVENDA, CONTA, NIVEL) values (1, 1, '1.1.01', 'A')",
             "insert into CTB_CONTA (EMPRESA, REVENDA, CONTA, NIVEL) values (1, 1, 'D''OR', 'A')",
             "insert into CTB_CONTA (EMPRESA, REVENDA, CONTA, NIVEL) values (1, 2, '9.9', 'A')"});
    TdmFaturamento& f = Fat();
    const QString faltaTipo = "Falta informar o campo [Tipo Referencia].";
    const QString sintetica = "[Erro 2051] Contas devem ser analiticas.";
    // Empty strings are stored as null ("null|null"), and a missing reference type is reported
    // before the account check, as the case with synthetic '1.1' and no type gets faltaTipo.
    struct Caso {
        QVariant debito, credito, tipo;
        QString mensagem;  // empty: accepted
        QString salvo;     // debit|credit as stored
    } casos[] = {
        {"1.1", "1.1.01", "V", sintetica, {}},
        {"1.1.01", "1.1", "V", sintetica, {}},
        {"", "", "V", {}, "null|null"},
        {"1.1.01", "1.1.01", "V", {}, "1.1.01|1.1.01"},
        {"1.1", {}, {}, faltaTipo, {}},
        {"D'OR", {}, "V", {}, "D'OR|null"},
        {"9.9", {}, "V", sintetica, {}},  // another dealer's account does not count
        {"8.8", {}, "V", sintetica, {}},  // nor one that does not exist
    };
    // Fresh CODIGO_CONTABIL per case so accepted rows do not collide.
    int codigo = 0;
    // Opened once; refused rows are cancelled, so cases can share the open data set.
    Abre(f.cdsCodigoContabil, {{"EMPRESA", 1}, {"REVENDA", 1}});
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(codigo + 1));
        f.cdsCodigoContabil->Append();
        f.cdsCodigoContabil->FieldByName("EMPRESA")->SetAsInteger(1);
        f.cdsCodigoContabil->FieldByName("REVENDA")->SetAsInteger(1);
        f.cdsCodigoContabil->FieldByName("CODIGO_CONTABIL")->SetAsInteger(++codigo);
        f.cdsCodigoContabil->FieldByName("CONTA_DEBITO")->SetValue(k.debito);
        f.cdsCodigoContabil->FieldByName("CONTA_CREDITO")->SetValue(k.credito);
        f.cdsCodigoContabil->FieldByName("TIPO_REFERENCIA")->SetValue(k.tipo);
        // An empty expected message marks an accepted case.
        if (k.mensagem.isEmpty()) {
            f.cdsCodigoContabil->Post();
            EXPECT_TRUE(Mensagens().isEmpty());
            // Nulls read back as 'null' so they can be told from empty text.
            EXPECT_EQ(Valor(QString("select coalesce(CONTA_DEBITO, 'null') || '|' || coalesce(CONTA_CREDITO, 'null') "
                                    "from FAT_CODIGO_CONTABIL where CODIGO_CONTABIL = %1")
                                .arg(codigo)),
                      k.salvo);
        } else {
            EXPECT_THROW(f.cdsCodigoContabil->Post(), rtl::EAbort);
            EXPECT_EQ(Mensagens(), QStringList{k.mensagem});
            // The refused row stays in insert mode until it is cancelled.
            EXPECT_EQ(f.cdsCodigoContabil->State(), dsInsert);
            f.cdsCodigoContabil->Cancel();
        }
    }
}

// A look-up the database refuses reaches the caller with the database's message, and nothing is posted.
TEST_F(FaturamentoRegras, AFailingAccountLookUpReachesTheCaller) {
    TdmFaturamento& f = Fat();
    Abre(f.cdsCodigoContabil, {{"EMPRESA", 1}, {"REVENDA", 1}});
    // Renaming NIVEL makes the analytic-account look-up fail at the database.
    Executa({"alter table CTB_CONTA alter column NIVEL to NIVEL_FORA"});
    f.cdsCodigoContabil->Append();
    f.cdsCodigoContabil->FieldByName("EMPRESA")->SetAsInteger(1);
    f.cdsCodigoContabil->FieldByName("REVENDA")->SetAsInteger(1);
    f.cdsCodigoContabil->FieldByName("CODIGO_CONTABIL")->SetAsInteger(1);
    // A debit account is given so the look-up runs; the type is given so the type check passes
    // first.
    f.cdsCodigoContabil->FieldByName("CONTA_DEBITO")->SetAsString("1.1");
    f.cdsCodigoContabil->FieldByName("TIPO_REFERENCIA")->SetAsString("V");
    QString mensagem;
    // The exception is caught as rtl::Exception and only its message kept, so the check does not
    // depend on which subclass is raised.
    try {
        f.cdsCodigoContabil->Post();
    } catch (const rtl::Exception& e) {
        mensagem = e.Message;
    }
    // Renamed back right after the post, before any check, so the rest of the suite sees the
    // original column.
    Executa({"alter table CTB_CONTA alter column NIVEL_FORA to NIVEL"});
    EXPECT_TRUE(mensagem.contains("NIVEL")) << mensagem.toStdString();
    // The failed post leaves the row in insert mode and nothing in the table.
    EXPECT_EQ(f.cdsCodigoContabil->State(), dsInsert);
    EXPECT_EQ(Conta("select count(*) from FAT_CODIGO_CONTABIL"), 0);
}

// --- fiscal references, targets, postal codes ------------------------------------------------------------------

TEST_F(FaturamentoRegras, PostsCompleteTheirRows) {
    TdmFaturamento& f = Fat();
    const QVariantMap er{{"EMPRESA", 1}, {"REVENDA", 1}};
    // Each case posts a row and reads one column back, e.g. a blank SERVICO on cdsRefCFPS is
    // stored as the transaction type "OS" with UF "PR", and cdsRefCodigoFiscal copies
    // CODIGO_TRIBUTACAO 20 into CODIGO_TRIBUTACAO_ORI and stores an empty SITUACAO as null.
    struct Caso {
        TClientDataSet* cds;
        QVariantMap parametros, valores;
        QString consulta, esperado;
    } casos[] = {
        {f.cdsRefCFPS, er,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"TIPO_TRANSACAO", "OS"}, {"DENTRO_FORA_MUNICIPIO", "D"},
          {"COM_SEM_SERVICOS", "C"}, {"SERVICO", "  "}},
         "select SERVICO || '|' || UF from FAT_REF_CFPS", "OS|PR"},
        {f.cdsRefCodigoFiscal, er,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"TIPO_TRANSACAO", "VS"}, {"CATEGORIA", 3}, {"CODIGO_TRIBUTACAO", 20},
          {"SITUACAO", ""}},
         "select CODIGO_TRIBUTACAO_ORI || '|' || coalesce(SITUACAO, 'null') from FAT_REF_CODIGO_FISCAL", "20|null"},
        {f.cdsRefTributacao, er,
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"TIPO_TRANSACAO", "VS"}, {"CODIGO_TRIBUTACAO", 20}},
         "select CFO_ORIGEM from FAT_REF_CODIGO_TRIBUTACAO", "D"},
        {f.cdsTipoSaida, {}, {{"TIPO_SAIDA", 4}}, "select ATUALIZA_DEMANDA from FAT_TIPO_SAIDA", "N"},
        {f.cdsObjetivoVendedor, {{"EMPRESA", 1}, {"REVENDA", 1}, {"VENDEDOR", 9}},
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"VENDEDOR", 9}, {"ANO_MES", 202403}},
         "select VAL_OBJETIVO from FAT_OBJETIVO_VENDEDOR", "0"},
        {f.cdsCEP, {}, {{"CEP", 80010000}}, "select DTA_ULT_ALTERACAO from FAT_CEP where CEP = 80010000",
         "15/03/2024"},
        {f.cdsCEPCad, {}, {{"CEP", 80020000}}, "select DTA_ULT_ALTERACAO from FAT_CEP where CEP = 80020000",
         "15/03/2024"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        Abre(k.cds, k.parametros);
        // Insere also checks that each post is applied before the row is read back.
        Insere(k.cds, k.valores);
        EXPECT_EQ(Valor(k.consulta), k.esperado);
    }
    // A target without its month is not posted, and nothing is said.
    f.cdsObjetivoVendedor->Append();
    // Only VENDEDOR is set; ANO_MES is left empty.
    f.cdsObjetivoVendedor->FieldByName("VENDEDOR")->SetAsInteger(9);
    EXPECT_THROW(f.cdsObjetivoVendedor->Post(), rtl::EAbort);
    // VAL_OBJETIVO is still filled with 0, so that fill runs before the missing month stops the
    // post.
    EXPECT_EQ(f.cdsObjetivoVendedor->FieldByName("VAL_OBJETIVO")->AsString(), "0");
    EXPECT_TRUE(Mensagens().isEmpty());
    // The single row is the one posted by the cdsObjetivoVendedor case above.
    EXPECT_EQ(Conta("select count(*) from FAT_OBJETIVO_VENDEDOR"), 1);
}

// --- sellers ---------------------------------------------------------------------------------------------------

TEST_F(FaturamentoRegras, TheExtensionPasswordIsStoredEncipheredAndNeverLoggedInClear) {
    TdmFaturamento& f = Fat();
    Abre(f.cdsCadVendedor, {{"EMPRESA", 1}, {"REVENDA", 1}});
    f.cdsCadVendedor->Append();
    f.cdsCadVendedor->FieldByName("EMPRESA")->SetAsInteger(1);
    f.cdsCadVendedor->FieldByName("REVENDA")->SetAsInteger(1);
    f.cdsCadVendedor->FieldByName("VENDEDOR")->SetAsInteger(9);
    // The first post stores the field's own value, before any pending password is set.
    f.cdsCadVendedor->FieldByName("SENHA_RAMAL")->SetAsString("SENHA_VELHA");
    f.cdsCadVendedor->Post();
    // Cleared so only the edit below is logged.
    LimpaLog();

    // sPbSenhaRamal and bPbSenhaAlterada hold the module's pending password; the next post is
    // expected to store it enciphered in SENHA_RAMAL.
    f.sPbSenhaRamal = "4321";
    f.bPbSenhaAlterada = true;
    f.cdsCadVendedor->Edit();
    f.cdsCadVendedor->FieldByName("NOME")->SetAsString("ANA");
    f.cdsCadVendedor->Post();
    const QString gravada = Valor("select SENHA_RAMAL from FAT_VENDEDOR");
    // The stored text is deciphered with DeCript to prove it holds the pending password.
    EXPECT_EQ(DeCript(gravada), "4321");
    // A post clears the pending password state, so a later post does not apply it again.
    EXPECT_FALSE(f.bPbSenhaAlterada);
    EXPECT_TRUE(f.sPbSenhaRamal.isEmpty());
    // NOME logs its old empty value, while SENHA_RAMAL is masked as *** on both sides.
    EXPECT_EQ(ItensLog(), QStringList({"A FAT_VENDEDOR NOME:  -> ANA", "A FAT_VENDEDOR SENHA_RAMAL: *** -> ***"}));

    // Without a changed password the field keeps what it holds.
    f.cdsCadVendedor->Edit();
    f.cdsCadVendedor->FieldByName("NOME")->SetAsString("BIA");
    f.cdsCadVendedor->Post();
    // The stored text must be byte-for-byte the earlier ciphertext.
    EXPECT_EQ(Valor("select SENHA_RAMAL from FAT_VENDEDOR"), gravada);

    // A post the server refuses still ends the changed password.
    Executa({"delete from FAT_VENDEDOR"});
    // The row is gone from the table, so this post is refused by the server.
    f.sPbSenhaRamal = "9999";
    f.bPbSenhaAlterada = true;
    f.cdsCadVendedor->Edit();
    f.cdsCadVendedor->FieldByName("NOME")->SetAsString("CAIO");
    // No exception is expected: the refused post leaves the data set in edit mode.
    f.cdsCadVendedor->Post();
    EXPECT_EQ(f.cdsCadVendedor->State(), dsEdit);
    // The pending password is cleared even though nothing was stored.
    EXPECT_FALSE(f.bPbSenhaAlterada);
    EXPECT_TRUE(f.sPbSenhaRamal.isEmpty());
    // Cancelled to drop the refused edit.
    f.cdsCadVendedor->Cancel();
}
