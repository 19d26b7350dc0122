// Fiscal printer control: the cash box's check against control files written here with Cript, each refusal
// with its exact text, the rewriting of the file when the printer's counters explain the difference, the last
// Z reduction and the MD5 code of the dealer's state.
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"
#include "utilities/zubo_utils.h"

namespace {

const QString kSerie = QStringLiteral("BE0509SC5601");
const QString kMD5 = QStringLiteral("0123456789abcdef0123456789abcdef-extra");
// 18 digits with no separator: VAL_GRANDE_TOTAL_ECF 1234.56 times 100 gives 123456, zero-padded on
// the left to 18.
const QString kGT = QStringLiteral("000000000000123456"); // 1234.56 as the check reads it

// Collects the text of each message the check sends through the callback and answers true. Every
// expected message has the form "mtWarning#$#" followed by its text.
struct Sink : TDBXCallback {
    QStringList textos;
    TJSONValue Execute(const TJSONValue& Arg) override {
        textos << JSONText(Arg);
        return TJSONValue(true);
    }
};

class Ecf : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // The key file sits in the fixture's folder and is named through PELMAR_KEY_FILE before it
        // is generated, so Cript and DeCript here use that key.
        const QString chave = QDir(pasta.path()).filePath(QStringLiteral("pelmar.key"));
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);
        ecf = QDir(pasta.path()).filePath(QStringLiteral("ecf"));
        QDir().mkpath(ecf);
        // Control file of the printer. Its name ends with the last four characters of kSerie.
        arquivo = ecf + QStringLiteral("/Imp_5601.txt");
        // The check reads these from the application: the processing date (10 Dec 2026) for the
        // reduction-of-the-day refusal, whether the fiscal programme is on (which compares the MD5
        // line), the MD5 code and the dealer's state.
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2026, 12, 10));
        aplicacao->SetUsaPAFECF(true);
        aplicacao->SetsPbCodigoMD5(kMD5);
        aplicacao->SetUFRevenda(QStringLiteral("RS"));
        // The printer's counters (Z 10, CRO 2, gross sales 500) equal those of the 8 Dec
        // reduction. The recomposition rule compares against them.
        Executa({"insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, IMPRESSORA, PASTA_ARQ_CRIPTOGRF_ECF) values (1, 1, 5, "
                 "'ECF 01', '" + ecf + "/')",
                 "insert into FAT_IMPRESSORA_FISCAL (EMPRESA, REVENDA, IMPRESSORA, CREDUCOES_Z, NUMERO_SERIE, NUM_CRO, "
                 "VAL_GRANDE_TOTAL_ECF, VENDA_BRUTA) values (1, 1, 'ECF 01', 10, '" + kSerie + "', 2, 1234.56, 500)",
                 // The last reduction (two days ago) agrees with the printer's counters; an older one does not.
                 "insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO, CREDUCOES_Z, NUM_COO, "
                 "NUM_CRO, VENDA_BRUTA) values (1, 1, 'ECF 01', '2026-12-08 22:10:00', 10, 345, 2, 500)",
                 "insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO, CREDUCOES_Z, NUM_COO, "
                 "NUM_CRO, VENDA_BRUTA) values (1, 1, 'ECF 01', '2026-12-01 22:00:00', 9, 300, 2, 400)"});
    }
    void TearDown() override {
        FuncoesFixture::TearDown();
        // The variable is removed only after the base fixture has torn down.
        qunsetenv("PELMAR_KEY_FILE");
    }

    void Grava(const QString& texto) {
        QFile f(arquivo);
        // Written truncated and in windows-1252, the encoding Lidas decodes with, so accented text
        // survives the round trip.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringEncoder("windows-1252").encode(texto));
    }
    void GravaLinhas(const QString& l1, const QString& l2, const QString& l3) {
        Grava(l1 + "\r\n" + l2 + "\r\n" + l3 + "\r\n");
    }
    QByteArray Bytes() {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Lidas() {
        // Empty pieces are dropped, so the trailing CRLF does not count as a fourth line.
        return QString(QStringDecoder("windows-1252").decode(Bytes())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    bool Verifica(const QString& caixa = QStringLiteral("5")) {
        // The sink is cleared first, so each call's messages are judged on their own. The cash box
        // is passed as text so that non-numeric input can be tried.
        sink.textos.clear();
        return Funcoes().dmFuncoesGeraisServer->ImpressoraFiscalOK(caixa, &sink);
    }

    QString ecf, arquivo;
    Sink sink;
};

} // namespace

TEST_F(Ecf, AgreeingFilePassesWhateverTheFolderEnding) {
    // With or without the trailing slash, the folder must lead to the same file.
    for (const QString& pasta : {ecf + "/", ecf}) {
        Executa({"update FIN_CAIXA set PASTA_ARQ_CRIPTOGRF_ECF = '" + pasta + "'"});
        GravaLinhas(Cript(kSerie), Cript(kGT), kMD5.left(32) + "rest ignored");
        const QByteArray antes = Bytes();
        EXPECT_TRUE(Verifica()) << pasta.toStdString();
        EXPECT_TRUE(sink.textos.isEmpty());
        // A passing check leaves the file byte for byte as it was.
        EXPECT_EQ(Bytes(), antes);
    }
    // Line breaks of a file made elsewhere (LF only) read the same.
    Grava(Cript(kSerie) + "\n" + Cript(kGT) + "\n" + kMD5);
    EXPECT_TRUE(Verifica());
    // Without the fiscal programme, a different MD5 line does not stop the check.
    aplicacao->SetUsaPAFECF(false);
    GravaLinhas(Cript(kSerie), Cript(kGT), "ffffffffffffffffffffffffffffffff");
    EXPECT_TRUE(Verifica());
    EXPECT_TRUE(sink.textos.isEmpty());
}

TEST_F(Ecf, EachRefusalIsToldOnceWithItsTextAndChangesNothing) {
    const QString campos =
        "mtWarning#$#Verifique se os seguintes campos estão preenchidos no cadastro da sua impressora fiscal:\r<Número "
        "de Série>, <Valor do grande total>, ou <Pasta do arq.criptografado  da impr.fiscal-com \"\\\" no final.> \r "
        "do cadastro do seu caixa! ";
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString texto;
    } casos[] = {
        {"grand total 0, file present",
         [&] {
             // A zero grand total is refused even with a valid file present.
             Executa({"update FAT_IMPRESSORA_FISCAL set VAL_GRANDE_TOTAL_ECF = 0"});
             GravaLinhas(Cript(kSerie), Cript(kGT), kMD5);
         },
         campos},
        {"no folder",
         [&] {
             Executa({"update FIN_CAIXA set PASTA_ARQ_CRIPTOGRF_ECF = null"});
             GravaLinhas(Cript(kSerie), Cript(kGT), kMD5);
         },
         campos},
        {"no serial",
         [&] {
             Executa({"update FAT_IMPRESSORA_FISCAL set NUMERO_SERIE = ''"});
             GravaLinhas(Cript(kSerie), Cript(kGT), kMD5);
         },
         campos},
        {"file missing", [&] { QFile::remove(arquivo); },
         "mtWarning#$#[Erro 2417] Arquivo de controle com o nro. de série da impressora criptografado: [" + arquivo +
             "] \rnão foi encontrado no diretório onde está o seu Aplicativo!\rEntre em contato com o Suporte Técnico "
             "do Grupo Tarnek Zubo para obtê-lo,\re cole-o no diretório onde está o seu Aplicativo!\rÉ necessário ter "
             "esta informação para impressão do cupom."},
        {"another serial", [&] { GravaLinhas(Cript("XX0000"), Cript(kGT), kMD5); },
         "mtWarning#$#[Erro 2526] Série criptografada, lida do arquivo [" + arquivo +
             "] Série = [XX0000] \r\nnão é igual à série da impressora fiscal que está sendo usada: [" + kSerie +
             "] \r\nConteúdo do arquivo [" + arquivo +
             "] não está de acordo \r\ncom as informações da impressora fiscal que está sendo utilizada agora! \rÉ "
             "necessário ter coerência entre as informações do arquivo [" + arquivo + "]e a sua impressora fiscal."},
        // The serial in clear (not enciphered) does not decipher: shown empty.
        {"serial not enciphered", [&] { GravaLinhas(kSerie, Cript(kGT), kMD5); },
         "mtWarning#$#[Erro 2526] Série criptografada, lida do arquivo [" + arquivo +
             "] Série = [] \r\nnão é igual à série da impressora fiscal que está sendo usada: [" + kSerie +
             "] \r\nConteúdo do arquivo [" + arquivo +
             "] não está de acordo \r\ncom as informações da impressora fiscal que está sendo utilizada agora! \rÉ "
             "necessário ter coerência entre as informações do arquivo [" + arquivo + "]e a sua impressora fiscal."},
        // A value mismatch without a restart since the last reduction.
        {"another grand total", [&] { GravaLinhas(Cript(kSerie), Cript("000000000000099999"), kMD5); },
         "mtWarning#$#[Erro 2420] Valor da Grande Total (GT) criptografado, lido do arquivo [" + arquivo +
             "]  Valor = [000000000000099999] \rnão é igual ao valor da venda bruta da impressora fiscal que está "
             "sendo usada: [" + kGT + "] \rConteúdo do arquivo [" + arquivo +
             "] não está de acordo \rcom as informações da impressora fiscal que está sendo utilizada agora! \rÉ "
             "necessário ter coerência entre as informações do arquivo [" + arquivo +
             "]  e a sua impressora fiscal."},
        {"reduction on the processing date",
         [&] {
             GravaLinhas(Cript(kSerie), Cript(kGT), kMD5);
             // A reduction dated on the processing date refuses the check even though the file
             // agrees.
             Executa({"insert into FAT_IMP_FISCAL_REDUCAOZ (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO, CREDUCOES_Z, "
                      "NUM_COO, NUM_CRO, VENDA_BRUTA) values (1, 1, 'ECF 01', '2026-12-10 18:30:00', 11, 400, 2, 600)"});
         },
         "mtWarning#$#Redução Z já foi emitida para o dia de hoje! Não será mais possível gerar novos DAV´s ou "
         "Pré-vendas!"},
        {"another MD5", [&] { GravaLinhas(Cript(kSerie), Cript(kGT), "ffffffffffffffffffffffffffffffffff"); },
         "mtWarning#$#[Erro 2625] Número do MD5 \r\n [ffffffffffffffffffffffffffffffff], \r\n            lido do "
         "arquivo \r\n [" + arquivo + "]   \r\n            não é igual ao nro. do MD5 \r\n [" + kMD5.left(32) +
             "] \r\n            gerado para o arquivo do Anexo X: \r\n [DadosDesenvolvedorAnexoX.txt] \r\n          "
             "  Conteúdo dos 2 arquivos não está conforme! "},
    };
    // Snapshot of the folder, serial and grand total. Each refusal must leave these rows, and the
    // file, unchanged.
    const QString tabelas = "select FC.PASTA_ARQ_CRIPTOGRF_ECF || '|' || FIF.NUMERO_SERIE || '|' || "
                            "FIF.VAL_GRANDE_TOTAL_ECF from FIN_CAIXA FC, FAT_IMPRESSORA_FISCAL FIF";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts again from the same state: the folder and printer row are restored, and
        // the reduction any earlier case added after 9 Dec is deleted.
        Executa({"update FIN_CAIXA set PASTA_ARQ_CRIPTOGRF_ECF = '" + ecf + "'",
                 "update FAT_IMPRESSORA_FISCAL set VAL_GRANDE_TOTAL_ECF = 1234.56, NUMERO_SERIE = '" + kSerie + "'",
                 "delete from FAT_IMP_FISCAL_REDUCAOZ where DTA_REDUCAO > '2026-12-09'"});
        c.prepara();
        const QByteArray antes = Bytes();
        const QString registro = Valor(tabelas);
        EXPECT_FALSE(Verifica());
        // Exactly one message, with its exact text.
        EXPECT_EQ(sink.textos, QStringList{c.texto});
        EXPECT_EQ(Bytes(), antes);
        EXPECT_EQ(Valor(tabelas), registro);
    }
}

TEST_F(Ecf, CashBoxWithoutPrinterOrNotANumber) {
    // Cash box 77 has no printer: false, with no message.
    EXPECT_FALSE(Verifica("77"));
    EXPECT_TRUE(sink.textos.isEmpty());
    // A cash box that is not a number raises a conversion error before any message is sent.
    EXPECT_THROW(Verifica("5 or 1=1"), rtl::EConvertError);
    EXPECT_TRUE(sink.textos.isEmpty());
}

TEST_F(Ecf, EmptySerialLineIsRecomposedWhenCountersMatchAndTheNewFilePasses) {
    // The serial line is empty, the grand total differs and the MD5 line is old, but the counters
    // match the last reduction. The file is rewritten with the enciphered serial, the current
    // grand total and the whole kMD5.
    GravaLinhas("", Cript("000000000000099999"), "old");
    EXPECT_TRUE(Verifica());
    EXPECT_TRUE(sink.textos.isEmpty());
    const QStringList linhas = Lidas();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(DeCript(linhas[0]), kSerie);
    EXPECT_EQ(DeCript(linhas[1]), kGT);
    EXPECT_EQ(linhas[2], kMD5);
    // The recomposed file passes the next check and is left as it is.
    const QByteArray recomposto = Bytes();
    EXPECT_TRUE(Verifica());
    EXPECT_TRUE(sink.textos.isEmpty());
    EXPECT_EQ(Bytes(), recomposto);

    // With counters that do not match the last reduction the empty line is refused.
    GravaLinhas("", Cript(kGT), kMD5);
    Executa({"update FAT_IMPRESSORA_FISCAL set CREDUCOES_Z = 11"});
    EXPECT_FALSE(Verifica());
    ASSERT_EQ(sink.textos.size(), 1);
    EXPECT_TRUE(sink.textos[0].startsWith("mtWarning#$#[Erro 2526]"));
}

TEST_F(Ecf, ValueMismatchAfterRestartIsRecomposedKeepingLineOne) {
    Executa({"update FAT_IMPRESSORA_FISCAL set NUM_CRO = 3"});
    const QString serie = Cript(kSerie);
    GravaLinhas(serie, Cript("000000000000099999"), kMD5);
    EXPECT_TRUE(Verifica());
    EXPECT_TRUE(sink.textos.isEmpty());
    const QStringList linhas = Lidas();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], serie);
    EXPECT_EQ(DeCript(linhas[1]), kGT);
    EXPECT_TRUE(Verifica());
    // A different MD5 after a restart is recomposed too.
    GravaLinhas(serie, Cript(kGT), "ffffffffffffffffffffffffffffffff");
    EXPECT_TRUE(Verifica());
    EXPECT_EQ(Lidas().value(2), kMD5);
}

TEST_F(Ecf, RewriteFillsShortFilesAndKeepsFurtherLines) {
    TdmFuncoesGerais& f = Funcoes();
    struct Caso {
        const char* nome;
        QString conteudo;
        bool mantemLinha1;
    } casos[] = {
        {"empty file", "", false},
        {"one character", "x", false},
        {"line 1 only", "LINHA1\r\n", true},
        {"four lines", "LINHA1\r\nL2\r\nL3\r\nL4\r\n", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Grava(c.conteudo);
        f.AtualizaVendaBrutaEcf(ecf, kSerie, 1234.56);
        const QStringList linhas = Lidas();
        ASSERT_GE(linhas.size(), 3);
        if (c.mantemLinha1)
            EXPECT_EQ(linhas[0], "LINHA1");
        else
            EXPECT_EQ(DeCript(linhas[0]), kSerie);
        EXPECT_EQ(DeCript(linhas[1]), kGT);
        EXPECT_EQ(linhas[2], kMD5);
        if (QString(c.nome) == "four lines") {
            EXPECT_EQ(linhas.value(3), "L4");
        }
    }
    // A file that cannot be read raises naming it, by the check as by the rewrite.
    QFile::remove(arquivo);
    // A directory at the file's path cannot be read. Both the check and the rewrite raise, naming
    // the path.
    QDir().mkpath(arquivo);
    for (auto chama : std::initializer_list<std::function<void()>>{[&] { Verifica(); },
                                                                   [&] { f.AtualizaVendaBrutaEcf(ecf, kSerie, 1); }}) {
        try {
            chama();
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.Message.contains(arquivo)) << e.Message.toStdString();
        }
    }
}

TEST_F(Ecf, LastReductionAndRecompositionRule) {
    TdmFuncoesGerais& f = Funcoes();
    rtl::TDateTime data = -1;
    QString z, coo, cro, venda;
    // The latest reduction is returned, the 8 Dec row, not the 1 Dec one.
    f.RetornaDadosUltimaRedZBrisar("ECF 01", data, z, coo, cro, venda);
    EXPECT_EQ(data, rtl::StrToDateTime("08/12/2026 22:10:00"));
    EXPECT_EQ((QStringList{z, coo, cro}), (QStringList{"10", "345", "2"}));
    // Sales come back as text, so they are compared as a number whatever the decimal separator.
    EXPECT_EQ(rtl::StrToFloat(venda), 500.0);

    QString texto = "x";
    // The server form returns the date as text. With no reduction it gives DateTimeToStr(0) and
    // each counter is "0".
    f.dmFuncoesGeraisServer->RetornaDadosUltimaRedZBrisar("SEM REDUCAO", texto, z, coo, cro, venda);
    EXPECT_EQ(texto, rtl::DateTimeToStr(0));
    EXPECT_EQ((QStringList{z, coo, cro, venda}), (QStringList{"0", "0", "0", "0"}));
    f.RetornaDadosUltimaRedZBrisar("SEM REDUCAO", data, z, coo, cro, venda);
    EXPECT_EQ(data, 0.0);

    struct Caso {
        int z, cro;
        double venda;
        const char *conteudo, *serieOuValor, *impressora;
        bool pode;
    } casos[] = {
        {10, 3, 1, "algo", "V", "ECF 01", true},   // restart, a value
        {10, 3, 1, "algo", "S", "ECF 01", false},  // restart, but the serial
        {10, 2, 500, "algo", "V", "ECF 01", false}, // content present
        {10, 2, 500, "", "S", "ECF 01", true},      // counters and sales equal
        {10, 2, 500.01, "", "S", "ECF 01", false},
        {9, 2, 500, "", "S", "ECF 01", false},
        {10, 1, 500, "", "V", "ECF 01", false},
        {0, 0, 0, "", "S", "SEM REDUCAO", true}, // no reduction: counters "0"
        {0, 1, 0, "", "V", "SEM REDUCAO", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(f.PodeRecomporArquivoEcfSC(c.z, c.cro, c.venda, c.conteudo, c.serieOuValor, c.impressora), c.pode)
            << c.z << " " << c.cro << " " << c.venda << " " << c.conteudo << c.serieOuValor << c.impressora;
}

TEST_F(Ecf, MD5CodeOfTheDealersState) {
    TdmFuncoesGerais& f = Funcoes();
    // With no GER_DADOS_PAF_ECF rows the code is empty.
    EXPECT_EQ(f.RetornaCodigoMD5(), "");
    Executa({"insert into GER_DADOS_PAF_ECF (UF, LAUDO_MD5, CODIGO_MD5) values ('RS', 'L1', 'abc123')",
             "insert into GER_DADOS_PAF_ECF (UF, LAUDO_MD5, CODIGO_MD5) values ('SC', 'L2', 'zzz')"});
    // The row of the dealer's state, RS, is chosen over the SC row.
    EXPECT_EQ(f.RetornaCodigoMD5(), "abc123");
    // A state containing a quote matches no row and gives an empty code, not an error.
    aplicacao->SetUFRevenda("R'");
    EXPECT_EQ(f.RetornaCodigoMD5(), "");
}
