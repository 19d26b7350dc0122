/*
 * Sets up one NF-e invoice so the send tests can drive it through the NF-e and billing modules.
 * SetUp holds the clock still, builds those modules and a message callback, and seeds one invoice
 * with its client, item and users. It then loads the session as user 7, generates the XML and
 * clears sim's log. The other helpers read results back from the database and from sim: the
 * header, the history, the stored XML, the messages and the services called. Reinicia puts the
 * invoice back to its generated state between the cases of a loop.
 */
#include "tests/data/nfe/envio/envio_fixture.h"

#include <QDir>
#include <QStringDecoder>

#include "data/functions/dm_funcoes_gerais_server.h"

void NfeEnvioTest::SetUp() {
    NfeFuncoesTest::SetUp();
    // The clock stays at the instant that GeraXml also passes as text to GeraNFeletronica, so
    // generated times and recorded times agree for the whole test.
    relogio = std::make_unique<rtl::ScopedClock>(QDateTime(QDate(2024, 3, 5), QTime(14, 2, 33)));
    Funcoes();
    nfe = std::make_unique<TdmNotaFiscalEletronicaServer>(nullptr, conexao.get());
    faturamento = std::make_unique<TdmFaturamento2Server>(nullptr, conexao->SQLConnection);
    // Each message that reaches the callback is kept as JSON text in mensagensCallback, and the
    // callback answers true. Tests read these messages to check what the client was told.
    callback = std::make_unique<TMessageCallback>([this](const TJSONValue& v) {
        mensagensCallback << JSONText(v);
        return TJSONValue(true);
    });
    // Seeds invoice 4321 (series 1, P21, total 200) with one item of quantity 2. Users are deleted
    // and recreated so that only 3 (group 0), 7 and 9 (group 2) exist, and only user 7 holds menu
    // 15195.
    Executa({
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('P21', 'S', 'V')",
        "update GER_REVENDA set RAZAO_SOCIAL = 'Concessionaria Exemplo Ltda', NOME_FANTASIA = 'Exemplo', "
        "ENDERECO = 'Avenida Paulista', NRO_ENDERECO = '1000', BAIRRO = 'Bela Vista', CIDADE = 'Sao Paulo', "
        "CEP = '01311-000', INSC_ESTADUAL = '110.042.490.114', FUSO_HORARIO = -3",
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CIDADE, CEP, LOGRADOURO_COBRANCA, BAIRRO_COBRANCA, "
        "UF_COBRANCA, E_MAIL_TRABALHO) values (100, 'Oficina Modelo Ltda', 'J', 'Campinas', '13035-000', "
        "'Rua do Comercio, 25', 'Centro', 'SP', 'compras@modelo.example')",
        "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (100, 87654321000198)",
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM_ESTOQUE, POSICAO_FISCAL, UNIDADE_MEDIDA) "
        "values (1, 501, 'Filtro de oleo', '8421.23.00', 'PC')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, CONTATO, TOT_NOTA_FISCAL) values (1, 1, 4321, '1', 'P21', 0, 100, 55, 200)",
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM) values (1, 1, 4321, '1', 'P21', 0, 1, 501, "
        "2, 200)",
        "delete from GER_USUARIO_MENU",
        "delete from GER_USUARIO",
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO) values (3, 'ADM', 'Administrador', 0)",
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO) values (7, 'FISCAL', 'Fiscal', 2)",
        "insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO) values (9, 'VENDAS', 'Vendas', 2)",
        "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (7, 15195, 1, 1)",
    });
    CarregaSessao();
    GeraXml();
    // The log is cleared last, so tests see only the calls made by their own send.
    LimpaDiario();
}

void NfeEnvioTest::TearDown() {
    // Members are released in reverse order of creation, before the base teardown runs.
    callback.reset();
    faturamento.reset();
    nfe.reset();
    relogio.reset();
    NfeFuncoesTest::TearDown();
}

void NfeEnvioTest::CarregaSessao() {
    QString descricao, status;
    // The outputs of the check are ignored. What matters is that the session ends with user 7 as
    // the current user.
    dmFuncoesGeraisServer->VerificaServidoNFeZubo(1, 1, descricao, status, false, QStringLiteral("NFe"));
    aplicacao->SetUsuario(7);
}

void NfeEnvioTest::GeraXml() {
    QString status, descricao, situacao;
    // A failed ASSERT only returns from this helper and leaves chave and chaveDpec unset. The
    // message shows the status and description that the generator returned.
    ASSERT_TRUE(nfe->GeraNFeletronica(1, 1, 77, 4321, 55, "P21", "1", "S", "P", "1", "VW", "A", "INTERBASE",
                                      "05/03/2024 14:02:33", 30, status, descricao, situacao, 12, false, false, "N",
                                      "", "N"))
        << status.toStdString() << " " << descricao.toStdString();
    // Both keys are stored trimmed. Tests compare them with outputs and build the issued-file
    // names from them.
    chave = Valor("select NFE_CHAVE_ACESSO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321").trimmed();
    chaveDpec = Valor("select DPEC_CHAVE_NFE from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321").trimmed();
}

// Clears the situation, history and messages, regenerates the XML, and removes the issued files,
// the log and the recorded pauses. The session is not reloaded, so tests that change the
// web-service row call CarregaSessao themselves.
void NfeEnvioTest::Reinicia() {
    Executa({"update FAT_MOVIMENTO_CAPA set NFE_SITUACAO = null, CSTAT = null, NFE_XMOTIVO = null, "
             "NFE_FORMA_ENVIO = null",
             "delete from FAT_MOVIMENTO_NFE_HISTORICO", "delete from GER_MENSAGEM"});
    GeraXml();
    QDir(Arquivo("emitidas")).removeRecursively();
    LimpaDiario();
    pausas.clear();
}

NfeEnvioTest::Saida NfeEnvioTest::Envia(const QString& situacaoEnvio, const QString& situacaoEntrada,
                                        const QString& statusEntrada) {
    Saida s;
    // The starting situation and status go in through the same fields that EnviaNfe writes its
    // results back to.
    s.situacao = situacaoEntrada;
    s.status = statusEntrada;
    s.resultado = nfe->EnviaNfe(1, 1, 77, 4321, "P21", "1", situacaoEnvio, s.status, s.motivo, s.situacao, s.email,
                                s.chave, s.xml, callback.get(), -3);
    return s;
}

std::unique_ptr<TEnvioNfe> NfeEnvioTest::Trabalho() {
    // Fills a send job for invoice 4321 from the session's settings, with the lot equal to request
    // 77. Tests use it to call single steps without a full send.
    auto e = std::make_unique<TEnvioNfe>(tStatus, tMotivo, tSituacao, tXml);
    e->Empresa = 1;
    e->Revenda = 1;
    e->Requisicao = 77;
    e->Lote = 77;
    e->NroNota = 4321;
    e->Serie = "1";
    e->TipoTransacao = "P21";
    e->Cnpj = aplicacao->CNPJ();
    e->Certificado = aplicacao->NfeCertificado();
    e->PathCertificado = aplicacao->PathCertificado();
    e->PasswordCertificado = aplicacao->PasswordCertificado();
    e->WsRecepcaoDpec = aplicacao->WsRecepcaoDpec();
    e->Ambiente = aplicacao->NfeAmbiente();
    e->CodigoUf = aplicacao->NfeCodigoUf();
    e->TipoServico = aplicacao->NfeTipoUtilizacao();
    e->UrlIntegracao = aplicacao->WsIntegracaoNfe();
    e->WsRecepcao = aplicacao->WsNfeRecepcao();
    e->WsRetRecepcao = aplicacao->WsNfeRetRecepcao();
    e->WsConsulta = aplicacao->WsNfeConsultaProtocolo();
    e->WsStatus = aplicacao->WsNfeStatusServico();
    e->Versao = aplicacao->VersaoNfeOrigem();
    e->Sincronia = aplicacao->SincroniaNfeOrigem();
    e->FusoHorario = -3;
    e->Chave = chave;
    e->ChaveDpec = chaveDpec;
    e->Xml = XmlGravado();
    e->XmlDpec = Valor("select XML_NFE_DPEC from FAT_MOVIMENTO_NFE where NUMERO_NOTA_FISCAL = 4321");
    return e;
}

QString NfeEnvioTest::Capa() {
    const auto r = conexao->SQLConnection->Query(
        "select NFE_SITUACAO, CSTAT, NFE_XMOTIVO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321", {});
    QStringList v;
    // Gives "situation|cstat|reason" with trimmed parts, for example "A|100|Autorizado…". Null
    // columns give empty parts, and no row gives an empty string.
    if (!r.Rows.Rows.isEmpty())
        for (const QVariant& c : r.Rows.Rows.first().Values)
            v << c.toString().trimmed();
    return v.join('|');
}

QStringList NfeEnvioTest::Historico() {
    QStringList linhas;
    const auto r = conexao->SQLConnection->Query(
        "select OBSERVACAO from FAT_MOVIMENTO_NFE_HISTORICO where NUMERO_NOTA_FISCAL = 4321 order by SEQUENCIA", {});
    for (const auto& row : r.Rows.Rows)
        linhas << row.Values.value(0).toString().section("] - ", 1);
    return linhas;
}

QString NfeEnvioTest::XmlGravado() {
    const auto r = conexao->SQLConnection->Query(
        "select XML_NFE from FAT_MOVIMENTO_NFE where NUMERO_NOTA_FISCAL = 4321 and CONTADOR = 0", {});
    // The column holds bytes, so they are decoded as windows-1252. A missing row with CONTADOR 0
    // gives an empty string.
    return r.Rows.Rows.isEmpty() ? QString()
                                 : QStringDecoder("windows-1252").decode(r.Rows.Rows.first().Values.value(0).toByteArray());
}

QStringList NfeEnvioTest::Mensagens() {
    QStringList linhas;
    const auto r = conexao->SQLConnection->Query(
        "select USUARIO_DESTINO, ASSUNTO, MENSAGEM from GER_MENSAGEM order by USUARIO_DESTINO", {});
    for (const auto& row : r.Rows.Rows)
        linhas << row.Values.value(0).toString() + "|" + row.Values.value(1).toString() + "|" +
                      row.Values.value(2).toString();
    return linhas;
}

QStringList NfeEnvioTest::Servicos() {
    QStringList nomes;
    for (const QString& linha : sim.Diario())
        nomes << linha.section('\t', 0, 0);
    return nomes;
}

void NfeEnvioTest::StatusServico(const QString& chaveStatus, int cStat) {
    // Reads sim's whole state, changes only status[chaveStatus] and writes it back, so notes and
    // configuration already set stay in place.
    bridgetest::json estado = sim.Sefaz();
    estado["status"][chaveStatus.toStdString()] = cStat;
    sim.Sefaz(estado);
}

QString NfeEnvioTest::ArquivoEmitido(const QString& chaveArquivo) const {
    // The issued document is named "<key>-nfe.xml" inside emitidas/nfe.
    return QDir(Arquivo("emitidas/nfe")).filePath(chaveArquivo + "-nfe.xml");
}
