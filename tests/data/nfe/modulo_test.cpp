// The NF-e server module's data sets, keys and small services.
#include <QFile>

#include "nfe/bridge/nfe_con_module.h"
#include "platform/data/provider.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/nfe/fixture.h"

using namespace dal;

namespace {

using Modulo = NfeModuloTest;

}  // namespace

// Each entry of the module's data-set table is checked against its component: the data set exists,
// runs on the session's connection and has the listed text. It has a provider exactly when the
// entry says so. The provider is named by ProviderName or, when that is empty, by "dsp" plus the
// name without its three-letter prefix; for example, sdsAuxNFE gives dspAuxNFE.
TEST_F(Modulo, EveryDataSetOpensOnTheSharedConnectionWithItsText) {
    // The module global is the instance that SetUp built.
    ASSERT_EQ(dmNotaFiscalEletronicaServer, modulo.get());
    const QList<TServerDataSet>& tabela = TdmNotaFiscalEletronicaServer::DataSets();
    ASSERT_EQ(tabela.size(), 20);
    for (const TServerDataSet& d : tabela) {
        auto* sds = modulo->FindComponentAs<TSQLDataSet>(d.Name);
        ASSERT_NE(sds, nullptr) << d.Name.toStdString();
        EXPECT_EQ(sds->SQLConnection(), conexao->SQLConnection) << d.Name.toStdString();
        EXPECT_EQ(sds->CommandText(), d.CommandText) << d.Name.toStdString();
        EXPECT_EQ(modulo->FindProvider(d.ProviderName.isEmpty() ? "dsp" + d.Name.mid(3) : d.ProviderName) != nullptr,
                  d.Provider)
            << d.Name.toStdString();
        // A data set without text is checked only for its connection and provider; it is not
        // opened.
        if (d.CommandText.isEmpty()) continue;
        // Every parameter is given "1", which shows only that the text runs on the emptied tables;
        // no rows are expected.
        for (int i = 0; i < sds->Params().Count(); ++i) sds->Params()[i]->SetAsString("1");
        EXPECT_NO_THROW(sds->Open()) << d.Name.toStdString();
        sds->Close();
    }
    EXPECT_NE(modulo->FindProvider("dspServidorNFe"), nullptr);

    const QStringList parametros{"Empresa", "Revenda", "Contato"};
    ASSERT_EQ(modulo->cdsAuxNFE->Params().Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(modulo->cdsAuxNFE->Params()[i]->Name, parametros[i]);
    EXPECT_EQ(modulo->cdsAuxNFE->Provider(), modulo->FindProvider("dspAuxNFE"));
    EXPECT_EQ(modulo->FSQLConnection, conexao->SQLConnection);

    TdmNotaFiscalEletronicaServer& m = *modulo;
    // A fresh module starts with every switch false, every text empty and both numbers zero.
    EXPECT_FALSE(m.getbPbTransmitidoSEFAZ() || m.getbPbFormularioEhNFe() || m.getbPbImprimeVlrLiquidoFCX() ||
                 m.getbPbGeraNFSeAposCupom() || m.getbPbNotaCupom());
    for (const QString& s : {m.getsPbSerieNFe(), m.getsPbSerieNFeContingencia(), m.getsPbFormaEmissao(),
                             m.getsPbSituacaoNFe(), m.getsPbSerieNotaCupom(), m.getsPbOSSelecIVECO()})
        EXPECT_EQ(s, "");
    EXPECT_EQ(m.getiPbNumeroNotaCupom() + m.getiPbCodCFONFCupom(), 0);
    // The setter keeps the text as given, including the surrounding blanks.
    m.setsPbSerieNotaCupom(" 2 ");
    EXPECT_EQ(m.sPbSerieNotaCupom, " 2 ");
}

// The web-service list of a server: the normal and contingency states of the dealers that name it, the status
// address of the dealer's environment, and the count of dealers using the state for contingency.
TEST_F(Modulo, WebServicesOfAServerComeFromBothStatesOfItsDealers) {
    // Both dealers are in RS, with RS as the normal state and AN as the contingency state. Only
    // dealer 1 names server SRV1 and has a certificate; dealer 2 names another server.
    Executa({"insert into GER_ESTADO (UF, COD_UF) values ('RS', 43)",
             "insert into GER_REVENDA (EMPRESA, REVENDA, UF, NFE_AMBIENTE, NFE_CERTIFICADO, NFE_UF_NORMAL, "
             "NFE_UF_CONTINGENCIA, SERVIDOR_NFE) values (1, 1, 'RS', 2, 'CERT1', 'RS', 'AN', 'SRV1')",
             "insert into GER_REVENDA (EMPRESA, REVENDA, UF, NFE_AMBIENTE, NFE_UF_NORMAL, NFE_UF_CONTINGENCIA, "
             "SERVIDOR_NFE) values (1, 2, 'RS', 2, 'RS', 'AN', 'OUTRO')",
             "insert into GER_NFE_WEBSERVICE (WS_UF, DESCRICAO, VERSAO, PRO_NFESTATUSSERVICO, HOM_NFESTATUSSERVICO) "
             "values ('RS', 'Rio Grande do Sul', '3.10', 'https://pro.rs/status', 'https://hom.rs/status')",
             "insert into GER_NFE_WEBSERVICE (WS_UF, DESCRICAO, VERSAO, PRO_NFESTATUSSERVICO, HOM_NFESTATUSSERVICO) "
             "values ('AN', 'Ambiente Nacional', '3.10', 'https://pro.an/status', 'https://hom.an/status')"});
    TSQLDataSet* sds = modulo->sdsWebServicesServidor;
    sds->ParamByName("NOME_SERVIDOR")->SetAsString("SRV1");
    // The backup name matches no dealer, so only SRV1 selects rows.
    sds->ParamByName("NOME_SERVIDOR_BKP")->SetAsString("NENHUM");
    sds->Open();
    QStringList linhas;
    for (; !sds->Eof(); sds->Next())
        linhas << QStringList{sds->FieldByName("WS_UF")->AsString(), sds->FieldByName("COD_UF")->AsString(),
                              sds->FieldByName("NFE_CERTIFICADO")->AsString(), sds->FieldByName("WEBSERVICE")->AsString(),
                              sds->FieldByName("WS_CONTINGENCIA")->AsString()}
                      .join(' ');
    // The AN and RS rows both carry code 43, from the dealer's own state. They carry homologation
    // addresses because the environment is 2. WS_CONTINGENCIA is 2 for AN, which counts dealer 2
    // even though that dealer is on another server; RS gets 0.
    EXPECT_EQ(linhas, (QStringList{"AN 43 CERT1 https://hom.an/status 2", "RS 43 CERT1 https://hom.rs/status 0"}));
}

// Updates through the providers locate rows by their keys alone: a column changed by someone else meanwhile does
// not make the apply miss the row.
TEST_F(Modulo, ApplyThroughTheProvidersLocatesByTheKeyAlone) {
    Executa({"insert into GER_NFE_WEBSERVICE (WS_UF, DESCRICAO, VERSAO) values ('SP', 'Sao Paulo', '3.10')",
             "insert into GER_NFE_AUTXML (EMPRESA, REVENDA, CLIENTE) values (1, 1, 100)"});
    TClientDataSet cds;
    cds.SetProvider(modulo->FindProvider("dspConWebService"));
    cds.Params().CreateParam(ftString, "WSUF")->SetAsString("SP");
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 1);
    // VERSAO changes after the read. If the update located the row by every column, it would miss
    // the row; instead ApplyUpdates reports 0 errors, and the result keeps the new description and
    // the other writer's version.
    Executa({"update GER_NFE_WEBSERVICE set VERSAO = '4.00' where WS_UF = 'SP'"});
    cds.Edit();
    cds.FieldByName("DESCRICAO")->SetAsString("São Paulo");
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Valor("select DESCRICAO || '|' || VERSAO from GER_NFE_WEBSERVICE"), "São Paulo|4.00");

    // The key fields are marked only where the text selects them.
    modulo->sdsAutorizaDownloadXml->SetCommandText("select CLIENTE from GER_NFE_AUTXML");
    // Replacing the text and reopening shows that the flags follow the columns that text selects.
    modulo->sdsAutorizaDownloadXml->Open();
    EXPECT_EQ(modulo->sdsAutorizaDownloadXml->FieldByName("CLIENTE")->ProviderFlags,
              pfInUpdate | pfInWhere | pfInKey);
    modulo->sdsRequisicoes->SetCommandText("select EMPRESA, NFE_SITUACAO from FAT_MOVIMENTO_CAPA");
    modulo->sdsRequisicoes->Open();
    EXPECT_EQ(modulo->sdsRequisicoes->FieldByName("EMPRESA")->ProviderFlags, pfInUpdate | pfInWhere | pfInKey);
    // A column that is not a key is only written, never used to locate the row.
    EXPECT_EQ(modulo->sdsRequisicoes->FieldByName("NFE_SITUACAO")->ProviderFlags, TProviderFlags(pfInUpdate));

    TClientDataSet novo;
    novo.SetProvider(modulo->FindProvider("dspWebServices"));
    // The static handler fills the defaults on append: ATIVO gets 'N' and OPERACAO gets 'S'.
    // Cancel posts nothing.
    novo.AfterInsert = TdmNotaFiscalEletronicaServer::cdsWebServicesAfterInsert;
    novo.Open();
    novo.Append();
    EXPECT_EQ(novo.FieldByName("ATIVO")->AsString() + novo.FieldByName("OPERACAO")->AsString(), "NS");
    novo.Cancel();
}

// On SQL Server a text with a nested select gets the values written in at each open; one without keeps its
// parameters bound.
TEST_F(Modulo, SqlServerWritesValuesOnlyIntoTextsWithASubSelect) {
    aplicacao->SetBancoDados("SQLSERVER");
    // A separate, recording connection is used so the statements this module sends can be read
    // back without touching the shared one.
    auto gravadora = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
    gravadora->SQLConnection->SetDatabaseKind(dkSQLServer);
    gravadora->SQLConnection->SetRecording(true);
    TdmNotaFiscalEletronicaServer m(nullptr, gravadora.get());
    auto ultimo = [&] { return gravadora->SQLConnection->RecordedStatements().last(); };
    TClientDataSet cds;
    cds.SetProvider(m.FindProvider("dspWebServicesServidor"));
    // "O'K" checks quoting: the value must appear written into the text as O''K.
    for (const char* servidor : {"SRV1", "O'K"}) {
        cds.Params().Clear();
        cds.Params().CreateParam(ftString, "NOME_SERVIDOR")->SetAsString(servidor);
        cds.Params().CreateParam(ftString, "NOME_SERVIDOR_BKP")->SetAsString(QString(servidor) + "B");
        cds.Open();
        const QString valor = QString(servidor).replace("'", "''");
        const QString texto = ultimo().Text;
        // Each value is written right after a comment that names its parameter.
        EXPECT_TRUE(texto.contains(QString("R.SERVIDOR_NFE = /*NOME_SERVIDOR*/'%1' ").arg(valor))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString("/*NOME_SERVIDOR_BKP*/'%1B'").arg(valor))) << texto.toStdString();
        // The second pass must not carry the first value; "SRV1" may appear only while it is the
        // value sent.
        EXPECT_FALSE(texto.contains("SRV1") && valor != "SRV1") << texto.toStdString();
        // Values written into the text leave nothing to bind.
        EXPECT_TRUE(ultimo().Values.isEmpty());
        cds.Close();
    }
    m.sdsStatusServidor->ParamByName("NOME_SERVIDOR")->SetAsString("SRV1");
    m.sdsStatusServidor->Open();
    // Entry 5 is this data set's text. With no nested select, the text goes out unchanged with the
    // value bound, and the parameter list still has one entry after the open.
    EXPECT_EQ(ultimo().Text, TdmNotaFiscalEletronicaServer::DataSets()[5].CommandText);
    EXPECT_EQ(ultimo().Values, QVariantList{"SRV1"});
    EXPECT_EQ(m.sdsStatusServidor->Params().Count(), 1);
}

// An empty field gives NULL, whatever the type. A value of an unknown type ("X") or with no type
// gives an empty result; every other result ends with a comma. "Alfa" behaves as "A" and doubles
// quotes. Under "F", "1.234,56" loses its dot and its comma becomes a point, giving 1234.56.
// "1,5,7" turns only its first comma into a point, giving 1.5,7.
TEST_F(Modulo, AddSQLWritesOneValueOfAValueList) {
    const struct {
        const char* campo;
        const char* tipo;
        const char* esperado;
    } casos[] = {
        {"", "A", "NULL,"},
        {"", "N", "NULL,"},
        {"", "", "NULL,"},
        {"texto", "A", "'texto',"},
        {"D'Avila", "Alfa", "'D''Avila',"},
        {"05/03/2016", "D", "CAST('2016-03-05' AS DATE),"},
        {"1.234,56", "F", "1234.56,"},
        {"1,5,7", "F", "1.5,7,"},
        {"05/03/2016 14:02:33", "H", "CAST('2016-03-05 14:02:33' AS TIMESTAMP),"},
        {"42", "N", "42,"},
        {"42", "X", ""},
        {"42", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modulo->AddSQL(c.campo, c.tipo), QString::fromUtf8(c.esperado)) << c.campo << " " << c.tipo;
    // Under Oracle a date keeps its text inside TO_DATE, yet 31/02/2016 still throws, so the date
    // is still checked.
    aplicacao->SetBancoDados("ORACLE");
    EXPECT_EQ(modulo->AddSQL("05/03/2016", "D"), "TO_DATE('05/03/2016','DD/MM/YYYY'),");
    EXPECT_THROW(modulo->AddSQL("31/02/2016", "D"), rtl::EConvertError);
}

TEST_F(Modulo, BuscaFormularioNotasFollowsTheFormChain) {
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA, "
             "MODELO_NFENTRADA, MODELO_NFENTRADA_VEICULO, MODELO_NFPRESTSERV) values (1, 1, 10, 20, 30, 40, 50, 60)",
             "insert into GER_REVENDA (EMPRESA, REVENDA, MODELO_NFVEICULOS, MODELO_NFPECAS) values (1, 2, 11, null)",
             "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE, SERIE_CONTINGENCIA) values "
             "(1, 20, 'S', '1', '900')",
             "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE) values (1, 11, 'N', '2')"});
    // Origins T and TX use the service form for both directions. An entry of V uses the
    // vehicle-entry form and any other entry uses the general entry form. A and P use the parts
    // form, which on dealer 1 is an NF-e with series 1 and contingency series 900. F, L, O and S
    // use the workshop form and V uses the vehicle form. Z and an empty origin give -1. On dealer
    // 2, P gives 0 because the parts form is null, and form 11 yields series 2 though it is not an
    // NF-e.
    const struct {
        int revenda;
        const char* saidaEntrada;
        const char* origem;
        int formulario;
        bool nfe;
        const char* serie;
        const char* contingencia;
    } casos[] = {
        {1, "S", "T", 60, false, "", ""},   {1, "E", "T", 60, false, "", ""},  {1, "E", "V", 50, false, "", ""},
        {1, "E", "P", 40, false, "", ""},   {1, "S", "A", 20, true, "1", "900"}, {1, "S", "P", 20, true, "1", "900"},
        {1, "S", "F", 30, false, "", ""},   {1, "S", "L", 30, false, "", ""},  {1, "S", "O", 30, false, "", ""},
        {1, "S", "S", 30, false, "", ""},   {1, "S", "TX", 60, false, "", ""}, {1, "S", "V", 10, false, "", ""},
        {1, "S", "Z", -1, false, "", ""},   {1, "S", "", -1, false, "", ""},   {2, "S", "V", 11, false, "2", ""},
        {2, "S", "P", 0, false, "", ""},    {2, "E", "V", 11, false, "2", ""},
    };
    for (const auto& c : casos) {
        // Switches left by an earlier call are cleared first.
        modulo->bPbFormularioEhNFe = true;
        modulo->sPbSerieNFe = modulo->sPbSerieNFeContingencia = "velha";
        const QString caso = QString("%1 %2 %3").arg(c.revenda).arg(c.saidaEntrada, c.origem);
        EXPECT_EQ(modulo->BuscaFormularioNotas(1, c.revenda, c.saidaEntrada, c.origem, callback.get()), c.formulario)
            << caso.toStdString();
        EXPECT_EQ(modulo->bPbFormularioEhNFe, c.nfe) << caso.toStdString();
        EXPECT_EQ(modulo->sPbSerieNFe, c.serie) << caso.toStdString();
        EXPECT_EQ(modulo->sPbSerieNFeContingencia, c.contingencia) << caso.toStdString();
    }
    // None of these cases sends a message, including the ones that answer -1 or 0.
    EXPECT_TRUE(mensagens.isEmpty());

    // Entry of a vehicle with neither entry form: the vehicle form.
    Executa({"update GER_REVENDA set MODELO_NFENTRADA_VEICULO = null, MODELO_NFENTRADA = null where REVENDA = 1"});
    // With both entry forms null, a vehicle entry falls back to the vehicle form 10. With only the
    // general entry form set, it gets 40.
    EXPECT_EQ(modulo->BuscaFormularioNotas(1, 1, "E", "V", callback.get()), 10);
    Executa({"update GER_REVENDA set MODELO_NFENTRADA = 40 where REVENDA = 1"});
    EXPECT_EQ(modulo->BuscaFormularioNotas(1, 1, "E", "V", callback.get()), 40);

    // A dealer with no row answers -1 and sends error 2050 through the callback.
    EXPECT_EQ(modulo->BuscaFormularioNotas(1, 9, "S", "P", callback.get()), -1);
    EXPECT_EQ(mensagens, QStringList{"mtError#$#[Erro 2050] A Revenda [9] não possui formulário de nota fiscal cadastrado."});
}

TEST_F(Modulo, RetornaNomeEmailClienteChoosesTheXmlAddresses) {
    Executa({"insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values "
             "(1, 'Marcados', ' trabalho@a.example ', 'casa@a.example')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_NFE_XML) values (1, ' um@a.example', 'S')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_NFE_XML) values (1, 'dois@a.example', 'S')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_NFE_XML) values (1, 'tres@a.example ', 'S')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_NFE_XML) values (1, 'fora@a.example', 'N')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_NFE_XML) values (1, '  ', 'S')",
             "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values "
             "(2, 'Trabalho', ' trabalho@b.example ', 'casa@b.example')",
             "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values (3, 'Casa', '  ', 'casa@c.example')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_NFE_XML) values (3, 'fora@c.example', null)",
             "insert into FAT_CLIENTE (CLIENTE, NOME) values (4, 'Nenhum')"});
    // Client 1 gets its 'S' list addresses, trimmed and joined by ';'; the 'N' address, the blank
    // one and both of its own fields are left out. Client 2 has no list, so it falls back to the
    // trimmed work address. Client 3's blank work address gives way to the home address, and its
    // null-flag list row is ignored. Client 4 answers false with its name filled in. Client 5,
    // with no row, empties the name.
    const struct {
        int cliente;
        bool resultado;
        const char* nome;
        const char* emails;
        const char* primeiro;
    } casos[] = {
        {1, true, "Marcados", "um@a.example;dois@a.example;tres@a.example", "um@a.example"},
        {2, true, "Trabalho", "trabalho@b.example", "trabalho@b.example"},
        {3, true, "Casa", "casa@c.example", "casa@c.example"},
        {4, false, "Nenhum", "", ""},
        {5, false, "", "", ""},
    };
    for (const auto& c : casos) {
        // The "x" presets show that every output is overwritten, even on false.
        QString nome = "x", emails = "x", primeiro = "x";
        EXPECT_EQ(modulo->RetornaNomeEmailCliente(c.cliente, nome, emails, primeiro), c.resultado) << c.cliente;
        EXPECT_EQ(nome, c.nome);
        // The order of client 1's addresses is not fixed, so both lists are sorted before they are
        // compared.
        QStringList lista = emails.split(';');
        lista.sort();
        QStringList esperada = QString(c.emails).split(';');
        esperada.sort();
        EXPECT_EQ(lista, esperada) << c.cliente;
        // For client 1 the first address is checked against whichever address came first in the
        // returned list.
        if (c.cliente != 1) EXPECT_EQ(primeiro, c.primeiro);
        else EXPECT_EQ(primeiro, emails.section(';', 0, 0));
    }

    // A database error answers false.
    modulo->sdsAux->SetSQLConnection(nullptr);
    QString nome, emails, primeiro;
    EXPECT_FALSE(modulo->RetornaNomeEmailCliente(1, nome, emails, primeiro));
    EXPECT_EQ(emails, "");
}

TEST_F(Modulo, RetornaXMLGivesEachLineWithCrLf) {
    const QString arquivo = pasta.filePath("nota.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file mixes CRLF and LF line ends and has no final line end, and "São" is written as
    // UTF-8 bytes.
    f.write("<a>\r\n<b>S\xc3\xa3o</b>\n</a>");
    f.close();
    QString texto = "velho";
    EXPECT_TRUE(modulo->RetornaXML(arquivo, texto));
    // Each line comes back ending in CRLF, including the last, and the UTF-8 bytes are decoded.
    EXPECT_EQ(texto, "<a>\r\n<b>São</b>\r\n</a>\r\n");
    // A missing file answers false and clears the text.
    EXPECT_FALSE(modulo->RetornaXML(pasta.filePath("falta.xml"), texto));
    EXPECT_EQ(texto, "");
}

// Each event stamps its own column of the log row, committed on a connection of its own.
TEST_F(Modulo, GravaLogAcessoStampsOneColumnPerEventOnItsOwnTransaction) {
    const QStringList colunas{"DTHR_GRAVA_APL",     "DTHR_LEITURA_SRV", "DTHR_GRAVA_SEFAZ",
                              "DTHR_LEITURA_SEFAZ", "DTHR_GRAVA_SRV",   "DTHR_LEITURA_APL"};
    // Reads the six columns in event order, 0 to 5, writing "-" for a null.
    auto carimbos = [&] {
        QStringList l;
        for (const QString& c : colunas)
            l << Valor("select coalesce(cast(" + c + " as varchar(30)), '-') from FAT_LOG_NFE where REQUISICAO = 77");
        return l;
    };
    // Event 0 inserts the row inside a transaction that is then rolled back. The row is still
    // there, so the write was committed on another connection.
    conexao->SQLConnection->StartTransaction();
    modulo->GravaLogAcesso(1, 1, 77, 0, "NFE", "3516", "05/03/2016 14:00:00", 100, "Autorizado");
    conexao->SQLConnection->Rollback();
    EXPECT_EQ(Valor("select CHAVE_ACESSO || '|' || TIPO from FAT_LOG_NFE where REQUISICAO = 77"), "3516|NFE");
    QStringList esperado(6, "-");
    // Event 0 fills the key and type and stamps only the first column.
    esperado[0] = "2016-03-05 14:00:00.0000";
    EXPECT_EQ(carimbos(), esperado);
    for (int evento = 1; evento <= 5; ++evento) {
        // Each later event stamps only its own column.
        modulo->GravaLogAcesso(1, 1, 77, evento, "NFE", "ignorada", QString("05/03/2016 14:0%1:00").arg(evento), 0, "");
        esperado[evento] = QString("2016-03-05 14:0%1:00.0000").arg(evento);
        EXPECT_EQ(carimbos(), esperado) << evento;
    }
    // Another request or type is not touched; an event outside 0 to 5 runs nothing.
    modulo->GravaLogAcesso(1, 1, 78, 3, "NFE", "", "05/03/2016 15:00:00", 0, "");
    modulo->GravaLogAcesso(1, 1, 77, 6, "NFE", "", "05/03/2016 15:00:00", 0, "");
    modulo->GravaLogAcesso(1, 1, 77, -1, "NFE", "", "não é data", 0, "");
    EXPECT_EQ(carimbos(), esperado);
    EXPECT_EQ(Valor("select count(*) from FAT_LOG_NFE"), "1");
    // After every call the query is back on the shared connection and the auxiliary connection has
    // been released.
    EXPECT_EQ(modulo->sdsAux->SQLConnection(), conexao->SQLConnection);
    EXPECT_EQ(modulo->FConexaoAux, nullptr);

    // A failing statement travels on after the clean-up.
    try {
        // An impossible date throws EConvertError with the text of the date.
        modulo->GravaLogAcesso(1, 1, 77, 2, "NFE", "", "31/02/2016 10:00:00", 0, "");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("31/02/2016 10:00:00")) << e.Message.toStdString();
    }
    try {
        // A second event 0 for request 77 fails in the database, and that error reaches the
        // caller.
        modulo->GravaLogAcesso(1, 1, 77, 0, "NFE", "", "05/03/2016 15:00:00", 0, "");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError&) {
    }
    // Even after both failures the connection is restored and no stamp has changed.
    EXPECT_EQ(modulo->sdsAux->SQLConnection(), conexao->SQLConnection);
    EXPECT_EQ(carimbos(), esperado);
}

// The service status and the internet check through the NF-e module (the tax-authority simulator).
TEST_F(Modulo, StatusAndInternetGoThroughTheNfeModule) {
    const auto& cert = bridgetest::CertificadoTeste();
    auto consulta = [&](QString& status, QString& motivo) {
        modulo->VerificaStatusServico("3.10", "https://sefaz.local/status", 2, 35, "https://integracao.local/nfe",
                                      "98765432000198", "4660", cert.pfx, cert.senha, "", status, motivo);
    };
    QString status, motivo;
    // Without a script, the simulator answers 107.
    consulta(status, motivo);
    EXPECT_EQ(status, "107");
    // The script sets the next ConsultaStatus answer, and both its status and its reason reach the
    // caller.
    Roteiro({{"ConsultaStatus", {{{"NfeStatus", "0000"}, {"NfeCStat", "108"}, {"NfeXMotivo", "Servico Paralisado"}}}}});
    consulta(status, motivo);
    EXPECT_EQ(status + " " + motivo, "108 Servico Paralisado");

    aplicacao->SetNfeTipoUtilizacao("WS");
    aplicacao->SetWsIntegracaoNfe("https://integracao.local/nfe");
    QString erro = "velho";
    EXPECT_TRUE(modulo->ConexaoInternet("ignorado", "ignorado", erro));
    EXPECT_EQ(erro, "");
    // The journal records the mode and the integration address that the application set, not the
    // arguments, which are ignored.
    EXPECT_TRUE(Diario().last().startsWith("AcessoInternet\tTipoUtilizacao=WS\tWsIntegracao=https://integracao.local/nfe"))
        << Diario().last().toStdString();
    // The "offline" file in the simulator's folder makes the check fail.
    bridgetest::GravaArquivo(Simulador("offline"), "");
    EXPECT_FALSE(modulo->ConexaoInternet("", "", erro));

    // Without the module: the status query's failure is swallowed, the internet check fails with a reason.
    QTemporaryDir vazia;
    // With the NF-e module folder empty, the status query does not throw; it reports a status
    // starting with "9", and the internet check fails with a reason.
    nfecon::DefinePastaModulo(vazia.path());
    status = motivo = "antes";
    EXPECT_NO_THROW(consulta(status, motivo));
    EXPECT_TRUE(status.startsWith("9")) << status.toStdString();
    EXPECT_FALSE(modulo->ConexaoInternet("", "", erro));
    EXPECT_FALSE(erro.isEmpty());
    // The folder is set back to the binary folder so later tests find the module.
    nfecon::DefinePastaModulo(testsupport::binDir());
}
