// The sales notice of a new vehicle: the gates, the problem list left as a message, the fixed-width file and
// its name, and the client's part after a send.
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/nfe/aviso_venda_dados.h"
#include "tests/data/nfe/fixture.h"
#include "tests/support/golden.h"

// modulo answers GravaAvisoDeVenda with a result text, a path and an in-memory buffer; cliente,
// built only in the tests that need it, covers ProcessaAvisoDeVenda after a send.
class AvisoVendaTest : public NfeModuloTest {
protected:
    // Clears the tables the notice reads or writes, creates the output folder with a trailing
    // slash so expected paths are saida plus a file name, fixes the processing date and seeds the
    // complete sale.
    void SetUp() override {
        NfeModuloTest::SetUp();
        for (const char* t : {"GMC_AVISO_VENDA", "GMC_PARAMETRO", "VEI_VEICULO", "FAT_TIPO_TRANSACAO", "FAT_VENDEDOR",
                              "FAT_MOVIMENTO_VEICULO", "CAC_CONTATO", "OFI_ATENDIMENTO", "VEI_PROPOSTA",
                              "VEI_AVALIACAO_PROPOSTA", "VEI_AVALIACAO", "GER_MENSAGEM"})
            Executa({QStringLiteral("delete from ") + QLatin1String(t)});
        saida = QDir(pasta.path()).filePath("connect") + "/";
        QDir().mkpath(saida);
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2016, 3, 5));
        Semeia();
    }
    // cliente was built on conexao, so it is released before the base teardown.
    void TearDown() override {
        cliente.reset();
        NfeModuloTest::TearDown();
    }

    // The complete sale of aviso_venda_dados.h.
    void Semeia() {
        for (const QString& sql : avisotest::Venda(saida)) Executa({sql});
    }

    // This is the providence time handed to the notice: 14:30 and the given second on the
    // processing date; with 15 it matches the name AV143015.
    static QString Providencia(int segundo = 15) {
        return rtl::DateTimeToStr(rtl::EncodeDate(2016, 3, 5) + rtl::EncodeTime(14, 30, segundo, 0));
    }
    // Asks for the notice of vehicle V1 on invoice 7001; caminho and arquivo come back filled only
    // when a file is made.
    QString Grava(QString& caminho, std::unique_ptr<QBuffer>& arquivo, int segundo = 15) {
        return modulo->GravaAvisoDeVenda(Providencia(segundo), "1", "1", "V1", "7001", "0", "1", "V21", "900", caminho,
                                         arquivo);
    }
    // Rewinds, decodes the bytes as windows-1252, requires the text to end in CRLF and drops that
    // ending before splitting, so no empty last line is returned.
    QStringList Linhas(QIODevice& arquivo) {
        arquivo.seek(0);
        const QString texto = QStringDecoder("windows-1252").decode(arquivo.readAll());
        EXPECT_TRUE(texto.endsWith("\r\n"));
        return texto.chopped(2).split("\r\n");
    }
    // Joins ORIGEM_AVISO, TIPO_USO, VEICULO_TROCA and STATUS_RETORNO, showing a null return as
    // '-': the untouched seed reads PSOK, and a generated notice with a trade-in reads VPS-, that
    // is origin V and the return cleared.
    QString Gerado() { return Valor("select coalesce(ORIGEM_AVISO, '') || coalesce(TIPO_USO, '') || "
                                    "coalesce(VEICULO_TROCA, '') || coalesce(STATUS_RETORNO, '-') from GMC_AVISO_VENDA"); }
    QStringList ArquivosSaida() { return QDir(saida).entryList(QDir::Files, QDir::Name); }
    void CriaCliente() { cliente = std::make_unique<TdmNotaFiscalEletronica>(nullptr, conexao.get()); }
    // Situation is the send's letter; in these tests A and C make the notice, and D, E, V and R do
    // not.
    void Processa(const QString& situacao) { cliente->ProcessaAvisoDeVenda(1, 1, 7001, "1", "V21", situacao); }

    QString saida;
    std::unique_ptr<TdmNotaFiscalEletronica> cliente;
};

namespace {

// Each field of the three lines by position (1-based start, width), as the maker's layout places them.
struct TCampo {
    int linha, inicio, largura;
    const char* nome;
};
const TCampo kCampos[] = {
    {0, 1, 8, "registro"}, {0, 9, 8, "data da venda"}, {0, 17, 8, "data de geração"}, {0, 25, 6, "hora de geração"},
    {0, 31, 6, "DN"}, {0, 37, 459, "GMB"}, {0, 496, 205, "brancos"},
    {1, 1, 3, "registro"}, {1, 4, 9, "NF de entrada"}, {1, 13, 17, "chassi"}, {1, 30, 4, "vendedor"},
    {1, 34, 3, "transferência"}, {1, 37, 1, "tipo de venda"}, {1, 38, 1, "forma de pagamento"}, {1, 39, 70, "nome"},
    {1, 109, 70, "endereço de entrega"}, {1, 179, 28, "bairro"}, {1, 207, 8, "CEP"}, {1, 215, 30, "cidade"},
    {1, 245, 2, "UF"}, {1, 247, 4, "DDD"}, {1, 251, 9, "telefone"}, {1, 260, 1, "fisjur"}, {1, 261, 14, "CPF/CNPJ"},
    {1, 275, 1, "tipo de uso"}, {1, 276, 6, "NF de venda"}, {1, 282, 8, "data da venda"}, {1, 290, 11, "total"},
    {1, 301, 8, "nascimento"}, {1, 309, 50, "e-mail"}, {1, 359, 11, "renda"}, {1, 370, 1, "sexo"},
    {1, 371, 35, "endereço de cobrança"}, {1, 406, 8, "CEP de cobrança"}, {1, 414, 30, "cidade de cobrança"},
    {1, 444, 2, "UF de cobrança"}, {1, 446, 13, "telefone comercial"}, {1, 459, 13, "celular"}, {1, 472, 1, "troca"},
    {1, 473, 17, "chassi da troca"}, {1, 490, 9, "bônus de fábrica"}, {1, 499, 20, "leasing"},
    {1, 519, 9, "bônus GM card"}, {1, 528, 50, "brancos"}, {1, 578, 8, "entrada do veículo"},
    {1, 586, 115, "brancos"},
    {2, 1, 5, "registro"}, {2, 6, 6, "hora de geração"}, {2, 12, 9, "linhas"}, {2, 21, 4, "zeros"},
    {2, 25, 11, "total"}, {2, 36, 665, "brancos"},
};

// Finds the field by line and name and turns the 1-based start into mid's 0-based index; a name
// not in the table fails the test and gives an empty string.
QString Campo(const QStringList& linhas, const char* nome, int linha = 1) {
    for (const TCampo& c : kCampos)
        if (c.linha == linha && qstrcmp(c.nome, nome) == 0)
            return linhas.value(c.linha).mid(c.inicio - 1, c.largura);
    ADD_FAILURE() << "no field " << nome;
    return {};
}

}  // namespace

TEST_F(AvisoVendaTest, ACompleteSaleGivesThreeLinesOfSevenHundredCheckedFieldByField) {
    QString caminho;
    std::unique_ptr<QBuffer> arquivo;
    // An empty result means no problem was found and the file was built.
    EXPECT_EQ(Grava(caminho, arquivo), "");
    ASSERT_TRUE(arquivo);
    // The name is AV followed by the providence hour, minute and second.
    EXPECT_EQ(caminho, saida + "AV143015.065");
    const QStringList linhas = Linhas(*arquivo);
    ASSERT_EQ(linhas.size(), 3);
    QString campos;
    // Every line is exactly 700 characters before its CRLF.
    for (const QString& l : linhas) EXPECT_EQ(l.size(), 700);
    // Builds one text line per field, trimmed, with its line and 1-based column range, compared as
    // a whole against the stored golden file.
    for (const TCampo& c : kCampos)
        campos += QStringLiteral("%1 %2-%3 %4: [%5]\n")
                      .arg(c.linha)
                      .arg(c.inicio)
                      .arg(c.inicio + c.largura - 1)
                      .arg(QString::fromUtf8(c.nome), linhas.value(c.linha).mid(c.inicio - 1, c.largura).trimmed());
    EXPECT_TRUE(testsupport::ConfereGolden(QStringLiteral(TEST_SOURCE_DIR "/aviso_venda.golden"),
                                           campos));
    // The trailer counts all three lines, zero-filled to nine digits.
    EXPECT_EQ(Campo(linhas, "linhas", 2), "000000003");
    // Marked as generated by this program, with the use and trade-in letters found, the return cleared; the
    // work file in the program's folder is gone and nothing is written into the output folder yet.
    EXPECT_EQ(Gerado(), "VPS-");
    // DTA_GERACAO holds the processing date at midnight, not the providence time.
    EXPECT_EQ(Valor("select cast(DTA_GERACAO as varchar(30)) from GMC_AVISO_VENDA"), "2016-03-05 00:00:00.0000");
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM"), "0");
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath("AV143015.065")));
    EXPECT_TRUE(ArquivosSaida().isEmpty());
}

// Each fixture changes the complete sale; a gate leaves everything untouched, a problem gives the message row
// and no file, the others a file with the fields shown.
TEST_F(AvisoVendaTest, FixturesOfTheEdgeCases) {
    // portao marks a gate that leaves everything as seeded; problemas lists the expected problem
    // lines; campos gives detail-line fields expected in the file.
    struct TCaso {
        const char* nome;
        QStringList sql;
        bool portao;
        QStringList problemas;
        QList<std::pair<const char*, QString>> campos;
    };
    const QList<TCaso> casos{
        {"veículo usado", {"update VEI_VEICULO set NOVO_USADO = 'U'"}, true, {}, {}},
        {"sem tipo de saída", {"update VEI_VEICULO set TIPO_TRANSACAO_NFSAIDA = '  '"}, true, {}, {}},
        {"subtipo diferente de N", {"update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'T'"}, true, {}, {}},
        {"cliente sem e-mail", {"update FAT_CLIENTE set E_MAIL_CASA = null"}, false, {},
         {{"e-mail", QString("CC-04/13").leftJustified(50)}}},
        {"e-mail em branco", {"update FAT_CLIENTE set E_MAIL_CASA = '   '"}, false,
         {"E-mail do cliente não informado."}, {}},
        {"pessoa jurídica",
         {"delete from FAT_PESSOA_FISICA", "update FAT_CLIENTE set FISJUR = 'J'",
          "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC, DTA_FUNDACAO) values (200, 12345678000195, '1999-01-20')"},
         false, {},
         {{"CPF/CNPJ", "12345678000195"}, {"nascimento", "20011999"}, {"renda", "00000000000"}, {"sexo", " "},
          {"telefone comercial", QString(13, ' ')}}},
        {"nem pessoa física nem jurídica", {"delete from FAT_PESSOA_FISICA"}, false,
         {"CNPJ/CPF do cliente não informado.", "Data de nascimento do cliente não informada.",
          "Sexo do cliente diferente de <M> e <F>."},
         {}},
        {"troca de outra marca", {"update VEI_AVALIACAO set MARCA = 'VW'"}, false, {},
         {{"troca", "S"}, {"chassi da troca", QString(17, ' ')}}},
        {"sem avaliação", {"delete from VEI_AVALIACAO_PROPOSTA"}, false, {}, {{"troca", "N"}}},
        {"sem data de entrada", {"update VEI_VEICULO set DTA_ENTRADA = null"}, false,
         {"Data de entrada do veículo não informada."}, {}},
        {"nota de entrada zero", {"update VEI_VEICULO set NUMERO_NOTA_NFENTRADA = 0"}, false,
         {"Número da nota fiscal de entrada não informado."}, {}},
        {"nota da fábrica", {"update GMC_AVISO_VENDA set NUMERO_NF_GMB = '4455'"}, false, {},
         {{"NF de entrada", "000004455"}}},
        {"chassi da troca longo", {"update VEI_AVALIACAO set CHASSI = '9BGRD08X04G6543210'"}, false,
         {"Chassi do veículo usado GMB dado na troca diferente de 17 posições."}, {}},
        {"texto mais largo que a posição", {"update GMC_AVISO_VENDA set NUMERO_NF_GMB = '12345678901'"}, false,
         {"Linha de detalhe do aviso de venda com 702 posições em vez de 700."}, {}},
        {"sem parâmetros e sem vendedor", {"delete from GMC_PARAMETRO", "delete from FAT_VENDEDOR"}, false,
         {"Diretorio GM CONNECT não informado.", "DN da revenda não informado.",
          "Código do vendedor GMB não cadastrado."},
         {}},
        // The stored code is checked, not the zero-filled field.
        {"código GM em branco", {"update FAT_VENDEDOR set COD_GM = '   '"}, false,
         {"Código do vendedor GMB não cadastrado."}, {}},
        {"código GM nulo", {"update FAT_VENDEDOR set COD_GM = null"}, false, {"Código do vendedor GMB não cadastrado."},
         {}},
        {"código GM longo", {"update FAT_VENDEDOR set COD_GM = '123456'"}, false, {}, {{"vendedor", "1234"}}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The customer tables are cleared too, since some cases change or remove those rows.
        for (const char* t : {"GMC_AVISO_VENDA", "GMC_PARAMETRO", "VEI_VEICULO", "FAT_TIPO_TRANSACAO", "FAT_VENDEDOR",
                              "FAT_CLIENTE", "FAT_PESSOA_FISICA", "FAT_PESSOA_JURIDICA", "FAT_MOVIMENTO_VEICULO",
                              "FAT_MOVIMENTO_CAPA", "CAC_CONTATO", "OFI_ATENDIMENTO", "VEI_PROPOSTA",
                              "VEI_AVALIACAO_PROPOSTA", "VEI_AVALIACAO", "GER_MENSAGEM"})
            Executa({QStringLiteral("delete from ") + QLatin1String(t)});
        Semeia();
        for (const QString& s : caso.sql) Executa({s});
        QString caminho = "antes";
        std::unique_ptr<QBuffer> arquivo;
        const QString resultado = Grava(caminho, arquivo);
        // A gate returns an empty result, leaves caminho as it came in, and neither marks the row
        // nor writes a message.
        if (caso.portao) {
            EXPECT_EQ(resultado, "");
            EXPECT_EQ(caminho, "antes");
            EXPECT_EQ(Gerado(), "PSOK");
            EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM"), "0");
            continue;
        }
        // Even with problems the row is marked; only deleting the evaluation turns the trade-in
        // letter to N.
        EXPECT_EQ(Gerado(), caso.nome == QString("sem avaliação") ? "VPN-" : "VPS-");
        if (!caso.problemas.isEmpty()) {
            // Each problem line ends in CRLF, while the vehicle header line ends in a bare LF.
            const QString lista = caso.problemas.join("\r\n") + "\r\n";
            EXPECT_EQ(resultado, "Veículo: V1\n" + lista);
            EXPECT_EQ(caminho, "");
            EXPECT_FALSE(arquivo);
            // User 7, from the attendance row of contact 900, is both sender and receiver; the
            // situation is N and the time is the providence time.
            EXPECT_EQ(Valor("select USUARIO_ORIGEM || '/' || USUARIO_DESTINO || '/' || ASSUNTO || '/' || SITUACAO || "
                            "'/' || cast(DTA_MENSAGEM as varchar(30)) from GER_MENSAGEM"),
                      "7/7/Erro na geração do aviso de venda./N/2016-03-05 14:30:15.0000");
            // The stored message is exactly the text returned to the caller.
            EXPECT_EQ(Valor("select MENSAGEM from GER_MENSAGEM"), resultado);
            continue;
        }
        EXPECT_EQ(resultado, "");
        ASSERT_TRUE(arquivo);
        const QStringList linhas = Linhas(*arquivo);
        for (const QString& l : linhas) EXPECT_EQ(l.size(), 700);
        // Only the fields a case names are checked, all on the detail line.
        for (const auto& [nome, valor] : caso.campos) EXPECT_EQ(Campo(linhas, nome), valor) << nome;
    }
}

// The message and the mark of the notice are one: a mark that fails leaves no message either.
TEST_F(AvisoVendaTest, AFailingMarkLeavesNoMessage) {
    // A blank e-mail sends the notice down the problem path, which writes the message and marks
    // the row.
    Executa({"update FAT_CLIENTE set E_MAIL_CASA = ' '"});
    // The write to GMC_AVISO_VENDA is made to fail.
    InjetaFalha("GMC_AVISO_VENDA");
    QString caminho;
    std::unique_ptr<QBuffer> arquivo;
    EXPECT_ANY_THROW(Grava(caminho, arquivo));
    // The message insert was undone along with the failed mark.
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM"), "0");
    EXPECT_FALSE(arquivo);
}

// After a send: only an authorised (or contingency) invoice with a vehicle asks for the notice; the file lands
// in the output folder, and a second notice of the same second takes the next second's name.
TEST_F(AvisoVendaTest, TheClientWritesTheFileOnlyAfterAnAuthorisedSend) {
    CriaCliente();
    // The clock is held at 14:30:15, which the client's file name and the time fields follow.
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 30, 15)));
    // None of these situations makes a notice: the row stays as seeded and the folder stays empty.
    for (const char* situacao : {"D", "E", "V", "R"}) Processa(situacao);
    EXPECT_EQ(Gerado(), "PSOK");
    EXPECT_TRUE(ArquivosSaida().isEmpty());

    Processa("A");
    EXPECT_EQ(ArquivosSaida(), QStringList{"AV143015.065"});
    QFile primeiro(saida + "AV143015.065");
    ASSERT_TRUE(primeiro.open(QIODevice::ReadOnly));
    const QByteArray conteudo = primeiro.readAll();
    // Three lines of 700 characters, each with CRLF, in a single-byte encoding, give 3 × 702
    // bytes.
    EXPECT_EQ(conteudo.size(), 3 * 702);

    // A second notice in the same second finds AV143015.065 taken and uses AV143016.065, with its
    // header and trailer times moved to 143016.
    Processa("C");
    EXPECT_EQ(ArquivosSaida(), (QStringList{"AV143015.065", "AV143016.065"}));
    QFile segundo(saida + "AV143016.065");
    ASSERT_TRUE(segundo.open(QIODevice::ReadOnly));
    const QStringList linhas = Linhas(segundo);
    EXPECT_EQ(Campo(linhas, "hora de geração", 0), "143016");
    EXPECT_EQ(Campo(linhas, "hora de geração", 2), "143016");
    primeiro.seek(0);
    // The first file is left exactly as it was.
    EXPECT_EQ(primeiro.readAll(), conteudo);

    // An invoice without a vehicle asks for nothing.
    Executa({"delete from FAT_MOVIMENTO_VEICULO", "delete from GMC_AVISO_VENDA"});
    Processa("A");
    // Still two files: with no vehicle row on the invoice, no notice is made.
    EXPECT_EQ(ArquivosSaida().size(), 2);
}

// A file that cannot be written into the maker's folder (here: the folder is gone) is reported to the send's
// caller, and the notice counts as not generated: the row stays unmarked and nothing is left in the folder, so
// the next send makes it.
TEST_F(AvisoVendaTest, ANoticeThatCannotBeWrittenLeavesTheRowUnmarked) {
    CriaCliente();
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 30, 15)));
    // Removing the folder makes the final write fail.
    QDir(saida).removeRecursively();
    try {
        Processa("A");
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.startsWith("Não foi possível gravar o arquivo " + saida + "AV143015.065: "))
            << e.Message.toStdString();
    }
    // The row is not marked and no message is written.
    EXPECT_EQ(Gerado(), "PSOK");
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM"), "0");
    EXPECT_FALSE(QDir(saida).exists());

    // With the folder back, the same send makes the file under the same name.
    QDir().mkpath(saida);
    Processa("A");
    EXPECT_EQ(ArquivosSaida(), QStringList{"AV143015.065"});
    // Hidden files are listed too, showing no work file is left beside the notice.
    EXPECT_EQ(QDir(saida).entryList(QDir::Files | QDir::Hidden), QStringList{"AV143015.065"});
    // This time the row is marked as generated.
    EXPECT_EQ(Gerado(), "VPS-");
}

// Two notices with problems for one salesperson in the same instant (two vehicles of a batch, the clock held
// still): both messages are kept, the second a millisecond later, and both vehicles are marked.
TEST_F(AvisoVendaTest, TwoProblemNoticesOfOneInstantAreBothKept) {
    // V2 copies V1's vehicle row with another chassis, its invoice 7002 copies 7001, and its
    // notice row has no trade-in.
    Executa({"insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO, TIPO_TRANSACAO_NFSAIDA, "
             "EMPRESA_VENDEDOR_VEICULO, REVENDA_VENDEDOR_VEICULO, VENDEDOR_VEICULO, NUMERO_NOTA_NFENTRADA, "
             "DTA_ENTRADA, CHASSI, TIPO_VEICULO) select EMPRESA, 'V2', NOVO_USADO, TIPO_TRANSACAO_NFSAIDA, "
             "EMPRESA_VENDEDOR_VEICULO, REVENDA_VENDEDOR_VEICULO, VENDEDOR_VEICULO, NUMERO_NOTA_NFENTRADA, "
             "DTA_ENTRADA, '9BGKS48U0GB654321', TIPO_VEICULO from VEI_VEICULO where VEICULO = 'V1'",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, TOT_NOTA_FISCAL) select EMPRESA, "
             "REVENDA, 7002, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, "
             "TOT_NOTA_FISCAL from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 7001",
             "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 1, 7002, '1', 'V21', 0, 1, 'V2')",
             "insert into GMC_AVISO_VENDA (EMPRESA, VEICULO, TRANSF_CONCESSIONARIA, TIPO_VENDA, FORMA_PAGAMENTO, "
             "TIPO_USO, VEICULO_TROCA, BONUS_FABRICA, BONUS_GMCARD, STATUS_RETORNO) values (1, 'V2', 'N', 1, 2, 'P', "
             "'N', 0, 0, 'OK')",
             // The customer's e-mail is blanks only: a problem for both notices.
             "update FAT_CLIENTE set E_MAIL_CASA = ' '"});
    // The clock does not move between the two notices.
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 30, 15)));
    for (const char* veiculo : {"V1", "V2"}) {
        SCOPED_TRACE(veiculo);
        QString caminho;
        std::unique_ptr<QBuffer> arquivo;
        // Each vehicle goes with its own invoice: V1 with 7001, V2 with 7002.
        const QString nota = QLatin1String(veiculo) == QLatin1String("V1") ? "7001" : "7002";
        const QString resultado = modulo->GravaAvisoDeVenda(Providencia(), "1", "1", veiculo, nota, "0", "1", "V21",
                                                            "900", caminho, arquivo);
        // Each result names its own vehicle.
        EXPECT_EQ(resultado, QStringLiteral("Veículo: %1\nE-mail do cliente não informado.\r\n").arg(veiculo));
        EXPECT_FALSE(arquivo);
    }
    // Ordered by time, both messages go to user 7, the second 1 millisecond after the first.
    EXPECT_EQ(Valor("select cast(list(USUARIO_DESTINO || ' ' || cast(DTA_MENSAGEM as varchar(30)), '|') as "
                    "varchar(200)) from (select * from GER_MENSAGEM order by DTA_MENSAGEM)"),
              "7 2016-03-05 14:30:15.0000|7 2016-03-05 14:30:15.0010");
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM where MENSAGEM starting with 'Veículo: V2'"), "1");
    // Both notices are marked with origin V and a generation date despite their problems.
    EXPECT_EQ(Valor("select count(*) from GMC_AVISO_VENDA where ORIGEM_AVISO = 'V' and DTA_GERACAO is not null"), "2");
}
