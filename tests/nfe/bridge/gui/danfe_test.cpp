/*
 * Tests the DANFE bridge. It covers PDFs saved from an invoice XML, printing through the module
 * into a spool folder with a journal, and ready base64 PDFs written and opened without the module.
 * SetUp points the module's spool variable at a temporary folder. SetUp and TearDown both empty
 * the program folder's NFCeDanfe subfolder, which outlives the test. PDF text is read through
 * pdftotext. Later tests plant links, special files and folders under the names the bridge writes,
 * and run two worker processes into one folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <functional>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "nfe/bridge/danfe.h"
#include "platform/os/default_application.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/planted_name.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_database.h"

namespace {

// The fixture's 44-digit access key. Every PDF is named this key followed by "-nfe.pdf".
const QString kChave = QStringLiteral("35150698765432000198550010000043211123456786");
// The same key split into eleven groups of four, as the PDF text shows it.
const QString kChaveEmGrupos = QStringLiteral("3515 0698 7654 3200 0198 5500 1000 0043 2111 2345 6786");

// An unreadable file gives an empty array, so later comparisons fail instead of throwing.
QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The invoice fixture with one unit price that shows decimals and thousands.
QString Nota() {
    QString xml = QString::fromUtf8(Le(QStringLiteral(NFE_XML_FIXTURES "/310_nfeproc_55.xml")));
    // Depends on the fixture holding exactly this element. Without it the XML stays unchanged, and
    // the "1234,5678" and "1.234,57" checks fail.
    xml.replace(QStringLiteral("<vUnCom>120.00</vUnCom>"), QStringLiteral("<vUnCom>1234.5678</vUnCom>"));
    return xml;
}

// The PDF's text with every run of blanks and line breaks made one blank.
QString TextoDoPdf(const QString& arquivo) {
    // Needs pdftotext on the PATH; "-" sends the text to standard output. Collapsing whitespace
    // lets multi-word checks ignore the PDF's line layout.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), arquivo, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class DanfeTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TARNEKZOVNFEDANFE_SPOOL", QFile::encodeName(Pasta("spool")));
        // NFCeDanfe sits in the program folder and survives between runs, so it is emptied here
        // and again in TearDown.
        QDir(NFCeDanfe()).removeRecursively();
    }
    void TearDown() override {
        qunsetenv("TARNEKZOVNFEDANFE_SPOOL");
        QDir(NFCeDanfe()).removeRecursively();
    }
    QString Pasta(const QString& nome) const { return QDir(dir_.path()).filePath(nome); }
    static QString NFCeDanfe() { return QDir(os::ProgramFolder()).filePath(QStringLiteral("NFCeDanfe")); }
    static QString PdfBase64(const QByteArray& conteudo) { return QString::fromLatin1(conteudo.toBase64()); }
    // File names only, sorted by name, so the tests can compare whole lists.
    QStringList Spool() const { return QDir(Pasta("spool")).entryList(QDir::Files, QDir::Name); }

    nfe::TDanfe danfe_;
    QTemporaryDir dir_;
};

TEST_F(DanfeTest, SavedPdfShowsTheInvoiceWithEachNumberRule) {
    struct Caso {
        int casas;
        bool milhar;
        QStringList mostra;
        QStringList naoMostra;
    };
    // The unit price 1234.5678 shows as "1234,5678" with four places and no separator. With two
    // places and a separator it rounds to "1.234,57". "2,5 " appears unchanged under both rules.
    const Caso casos[] = {
        {4, false, {"1234,5678", "45000,0000", "3,2500", "51373,88", "2,5 "}, {"1.234,57", "45.000,00"}},
        {2, true, {"1.234,57", "45.000,00", "3,25", "51.373,88", "47.975,00", "2,5 "}, {"1234,5678", "45000,0000"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.casas);
        nfe::TDanfe danfe;
        danfe.set_NFe(Nota());
        danfe.set_CasasDecimais(caso.casas);
        danfe.set_ImprimeSeparadorMilhar(caso.milhar);
        // Printing settings that a saved PDF does not take.
        danfe.set_Utiliza4DecimaisPecas(true);
        danfe.set_RegimeEspecialST(QStringLiteral("Regime especial ST nº 123/2016"));
        const QString pasta = Pasta(QStringLiteral("pdf%1").arg(caso.casas));
        // The starting value shows that SalvaPDF overwrites arquivo with the full path of the file
        // it wrote.
        QString arquivo = QStringLiteral("antes");
        danfe.SalvaPDF(pasta, arquivo);
        EXPECT_EQ(arquivo, QDir(pasta).filePath(kChave + "-nfe.pdf"));
        ASSERT_TRUE(QFile::exists(arquivo));
        // Exactly one file in the folder means no temporary file was left behind.
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList({kChave + "-nfe.pdf"}));
        const QString texto = TextoDoPdf(arquivo);
        // Names as the invoice model keeps them (its setters take accents out).
        for (const QString& t :
             {kChaveEmGrupos, QStringLiteral("Concessionaria Exemplo Veiculos Ltda"),
              QStringLiteral("Transportes & Logistica Modelo S.A."), QStringLiteral("Rapido Exemplo Transportes Ltda"),
              QStringLiteral("135150000123456"), QStringLiteral("Nº 000.004.321"), QStringLiteral("SÉRIE 1"),
              QStringLiteral("01001-000"), QStringLiteral("VEI001"),
              QStringLiteral("Automovel Exemplo 1.0 Flex 4 portas"), QStringLiteral("PEC100"),
              QStringLiteral("Modulo de injecao importado"), QStringLiteral("84099190"), QStringLiteral("SRV001"),
              QStringLiteral("Instalacao de acessorios"), QStringLiteral("Pneu 175/70 R14"),
              QStringLiteral("Pedido <PED-2015-77> & entrega")})
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        // Texts whose format depends on casas and milhar; naoMostra holds the other rule's forms.
        for (const QString& t : caso.mostra)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        for (const QString& t : caso.naoMostra)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Regime especial")));
        // No reprint mark and no user line appear unless asked for.
        EXPECT_FALSE(texto.contains(QStringLiteral("REIMPRESSÃO")));
        EXPECT_FALSE(texto.contains(QStringLiteral("Usuário")));
    }
}

TEST_F(DanfeTest, AReprintShowsTheUserTheTimeAndTheMarks) {
    danfe_.set_NFe(Nota());
    danfe_.set_ImpMarcaAguaReimpNF(true);
    danfe_.set_ImpMarcaAguaCancelada(true);
    danfe_.sPbUsuario = QStringLiteral("JOÃO DA SILVA");
    // A date plus a time of day, expected in the PDF as "10/05/2016 14:30:05".
    danfe_.tPbDataHora = rtl::EncodeDate(2016, 5, 10) + rtl::EncodeTime(14, 30, 5, 0);
    QString arquivo;
    danfe_.SalvaPDF(Pasta("reimpressao"), arquivo);
    const QString texto = TextoDoPdf(arquivo);
    for (const char* t : {"REIMPRESSÃO", "CANCELADA", "JOÃO DA SILVA", "10/05/2016 14:30:05"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
}

TEST_F(DanfeTest, PrintingThroughTheModuleSpoolsOnePdfAndOneJournalLine) {
    danfe_.set_NFe(Nota());
    danfe_.set_RegimeEspecialST(QStringLiteral("Regime especial ST nº 123/2016"));
    danfe_.set_Utiliza4DecimaisPecas(true);
    danfe_.set_CasasDecimais(2);
    // Uses the default module, which writes into the spool folder set in SetUp instead of a
    // printer.
    danfe_.Imprime();
    EXPECT_EQ(Spool(), QStringList({"danfe_1.pdf", "journal.txt"}));
    // One tab-separated journal line: the call's name, the spooled file, and the key.
    EXPECT_EQ(QString::fromUtf8(Le(Pasta("spool/journal.txt"))), "ImprimeDanfe\tdanfe_1.pdf\tchave=" + kChave + "\n");
    const QString texto = TextoDoPdf(Pasta("spool/danfe_1.pdf"));
    // Printing, unlike SalvaPDF, uses the special-regime text and the four-decimal parts prices,
    // even with CasasDecimais set to 2.
    EXPECT_TRUE(texto.contains(QStringLiteral("Regime especial ST nº 123/2016")));
    EXPECT_TRUE(texto.contains(QStringLiteral("1234,5678"))); // parts prices with four decimals when printing
}

TEST_F(DanfeTest, AReadyPdfIsWrittenAndOpenedWithoutTheModule) {
    QStringList abertos;
    // While in scope, the opener replaces the default-application opener and records each path
    // instead of opening it.
    os::ScopedOpener opener([&](const QString& arquivo) {
        abertos << arquivo;
        return true;
    });
    const QString esperado = QDir(NFCeDanfe()).filePath(kChave + "-nfe.pdf");
    QDir().mkpath(NFCeDanfe());
    // An older, longer file under the same name checks that the new PDF replaces it whole, with no
    // old tail left.
    QFile antigo(esperado);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("um PDF antigo e mais comprido que o novo");
    antigo.close();

    // With PdfDanfe set, the nonexistent module is never loaded. The spool stays empty.
    danfe_.set_NomeModulo(QStringLiteral("ModuloQueNaoExiste"));
    danfe_.set_ChaveNfe(kChave);
    danfe_.set_PdfDanfe(PdfBase64("%PDF-1.4 novo"));
    danfe_.Imprime();
    EXPECT_EQ(Le(esperado), QByteArray("%PDF-1.4 novo"));
    EXPECT_EQ(abertos, QStringList({esperado}));
    EXPECT_TRUE(Spool().isEmpty());

    QString arquivo;
    QDir().mkpath(Pasta("nfce"));
    // SalvaPDF writes the same ready bytes into the given folder and does not call the opener.
    danfe_.SalvaPDF(Pasta("nfce"), arquivo);
    EXPECT_EQ(arquivo, QDir(Pasta("nfce")).filePath(kChave + "-nfe.pdf"));
    EXPECT_EQ(Le(arquivo), QByteArray("%PDF-1.4 novo"));
    EXPECT_EQ(abertos.size(), 1);
}

TEST_F(DanfeTest, AReadyPdfThatCannotBeWrittenReachesTheCallerAndLeavesNoFile) {
    int abertos = 0;
    // Counts calls; the final check of zero shows that neither failure below opened anything.
    os::ScopedOpener opener([&](const QString&) { return ++abertos > 0; });
    danfe_.set_ChaveNfe(kChave);
    // Text that does not decode as base64 makes both calls raise and leaves no file in either
    // place.
    danfe_.set_PdfDanfe(QStringLiteral("isto não é base64 %%%"));
    EXPECT_THROW(danfe_.Imprime(), rtl::Exception);
    QString arquivo = QStringLiteral("antes");
    QDir().mkpath(Pasta("nfce"));
    try {
        danfe_.SalvaPDF(Pasta("nfce"), arquivo);
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_FALSE(e.Message.isEmpty());
    }
    // On failure arquivo is reset to empty rather than kept as "antes".
    EXPECT_EQ(arquivo, "");
    EXPECT_FALSE(QFile::exists(QDir(NFCeDanfe()).filePath(kChave + "-nfe.pdf")));
    EXPECT_FALSE(QFile::exists(QDir(Pasta("nfce")).filePath(kChave + "-nfe.pdf")));

    // A key that is not 44 digits names no file.
    danfe_.set_PdfDanfe(PdfBase64("%PDF"));
    // This key is refused before any path is built from it, so NFCeDanfe stays empty.
    danfe_.set_ChaveNfe(QStringLiteral("../../fora"));
    EXPECT_THROW(danfe_.Imprime(), rtl::Exception);
    EXPECT_THROW(danfe_.SalvaPDF(Pasta("nfce"), arquivo), rtl::Exception);
    EXPECT_TRUE(QDir(NFCeDanfe()).isEmpty());
    EXPECT_EQ(abertos, 0);
}

TEST_F(DanfeTest, AModuleThatDoesNotServeFailsSilently) {
    // Records dialogs instead of showing them, so the test can check that none appeared.
    ui::ScriptedDialogsGuard dialogos;
    danfe_.set_NFe(Nota());
    const QString pasta = Pasta("nada");
    // Missing, without the exports, with a path, a dot or a blank.
    for (const char* modulo : {"ModuloQueNaoExiste", "TarnekZovNfeCon", "../bin/TarnekZovNfeDanfe",
                               "TarnekZovNfeDanfe.so", "Tarnek ZovNfeDanfe", " TarnekZovNfeDanfe"}) {
        SCOPED_TRACE(modulo);
        danfe_.set_NomeModulo(QString::fromUtf8(modulo));
        // Each module name here cannot be loaded or lacks the exports. Imprime and SalvaPDF then
        // return without raising, with arquivo emptied.
        danfe_.Imprime();
        QString arquivo = QStringLiteral("antes");
        danfe_.SalvaPDF(pasta, arquivo);
        EXPECT_EQ(arquivo, "");
    }
    EXPECT_TRUE(Spool().isEmpty());
    // The folder may be absent, but if it exists it must be empty.
    EXPECT_FALSE(QDir(pasta).exists() && !QDir(pasta).isEmpty());
    EXPECT_TRUE(dialogos->shown().empty());

    // An empty module name falls back to the default module, and both calls work again.
    danfe_.set_NomeModulo(QString());
    QString arquivo;
    danfe_.SalvaPDF(pasta, arquivo);
    EXPECT_EQ(arquivo, QDir(pasta).filePath(kChave + "-nfe.pdf"));
    danfe_.Imprime();
    EXPECT_EQ(Spool(), QStringList({"danfe_1.pdf", "journal.txt"}));
}

// A journal name that is not a regular file (a link to another user's file or to no file, a folder, a pipe, a
// device): the print is told as failed, naming the journal and the reason, without waiting on a pipe and without
// writing through the name.
TEST_F(DanfeTest, AJournalThatIsNotARegularFileIsRefused) {
    danfe_.set_NFe(Nota());
    ASSERT_TRUE(QDir().mkpath(Pasta("spool")));
    const QString journal = Pasta("spool/journal.txt");
    for (const testsupport::Planted tipo : testsupport::AllPlanted()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir fora;
        {
            const testsupport::PlantedAtName plantado(tipo, journal, fora.path());
            // Kinds that cannot be made here are skipped.
            if (!plantado.Made()) continue;
            try {
                danfe_.Imprime();
                ADD_FAILURE() << "no error";
            } catch (const rtl::Exception& e) {
                EXPECT_TRUE(e.Message.startsWith("Não foi possível gravar \"" + journal + "\": " + plantado.Reason()))
                    << e.Message.toStdString();
            }
            // Untouched checks that the planted target was neither written nor changed.
            EXPECT_TRUE(plantado.Untouched());
        }
        // A file or link goes with remove; a planted folder needs rmdir.
        if (!QFile::remove(journal)) QDir().rmdir(journal);
    }
}

TEST_F(DanfeTest, ADocumentThatDoesNotReadStillGivesAPdf) {
    for (const QString& nfe : {QStringLiteral("isto não é XML <<"), QString(),
                               Nota().left(Nota().indexOf(QStringLiteral("<det nItem=\"3\"")))}) {
        nfe::TDanfe danfe;
        danfe.set_NFe(nfe);
        QString arquivo;
        // The three inputs differ in size, so each case gets its own folder.
        const QString pasta = Pasta(QStringLiteral("ruim%1").arg(nfe.size()));
        danfe.SalvaPDF(pasta, arquivo);
        ASSERT_FALSE(arquivo.isEmpty());
        EXPECT_TRUE(TextoDoPdf(arquivo).contains(QStringLiteral("DANFE")));
        // Hidden files count too, so a leftover temporary would fail the check.
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// A link planted under the PDF's name (in the shared program folder, say) pointing at a user's file, or at a
// name that does not exist yet: the module's PDF and the consumer invoice's ready PDF replace the link, and the
// file it points at stays as it was (or is never made).
TEST_F(DanfeTest, ALinkUnderThePdfsNameIsReplacedNeverWrittenThrough) {
    os::ScopedOpener opener([](const QString&) { return true; });
    struct Caso {
        const char* nome;
        bool pronto;  // the consumer invoice's ready PDF, else the module draws it
        bool imprime; // Imprime (the program's NFCeDanfe folder), else SalvaPDF into a folder of the test
        bool alvoExiste;
    };
    const Caso casos[] = {
        {"módulo, alvo existente", false, false, true},
        {"módulo, alvo inexistente", false, false, false},
        {"PDF pronto, alvo existente", true, false, true},
        {"PDF pronto, alvo inexistente", true, false, false},
        {"PDF pronto impresso, alvo existente", true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir fora;
        const QString alheio = QDir(fora.path()).filePath("anotacoes.txt");
        if (c.alvoExiste) {
            QFile f(alheio);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("texto do usuário");
        }
        const QString pasta = c.imprime ? NFCeDanfe() : Pasta(QStringLiteral("link"));
        QDir(pasta).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pasta));
        const QString pdf = QDir(pasta).filePath(kChave + "-nfe.pdf");
        // On Unix this makes a symbolic link, dangling when alheio does not exist yet.
        ASSERT_TRUE(QFile::link(alheio, pdf));

        nfe::TDanfe danfe;
        danfe.set_NFe(Nota());
        danfe.set_ChaveNfe(kChave);
        if (c.pronto) danfe.set_PdfDanfe(PdfBase64("%PDF-1.4 pronto"));
        QString arquivo;
        if (c.imprime) {
            danfe.Imprime();
        } else {
            danfe.SalvaPDF(pasta, arquivo);
            EXPECT_EQ(arquivo, pdf);
        }
        EXPECT_FALSE(QFileInfo(pdf).isSymLink());
        EXPECT_TRUE(Le(pdf).startsWith("%PDF-1.4")) << Le(pdf).left(20).toStdString();
        // System entries include dangling links, so the list proves the link was replaced by one
        // regular file.
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{kChave + "-nfe.pdf"});
        EXPECT_EQ(QDir(fora.path()).entryList(QDir::Files),
                  c.alvoExiste ? QStringList{"anotacoes.txt"} : QStringList());
        if (c.alvoExiste) EXPECT_EQ(Le(alheio), QByteArray("texto do usuário"));
    }
}

// A failure of the module itself reaches the caller with the module's text: no default printer, a spool that
// cannot be written, a folder that cannot take the PDF. Nothing is left half-written.
TEST_F(DanfeTest, AModuleThatFailsIsReported) {
    ui::ScriptedDialogsGuard dialogos;
    danfe_.set_NFe(Nota());
    // Returns the raised message, or "<sem erro>", so a failed EXPECT shows what actually
    // happened.
    auto erro = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const rtl::Exception& e) {
            return e.Message;
        }
        return QStringLiteral("<sem erro>");
    };
    // Runs only without a default printer. With the spool unset, the module tries to print for
    // real.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        qunsetenv("TARNEKZOVNFEDANFE_SPOOL");
        EXPECT_EQ(erro([&] { danfe_.Imprime(); }), QString::fromUtf8("Nenhuma impressora padrão instalada."));
    }
    // A file where the spool folder should be.
    QFile bloqueio(Pasta("spool"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // A plain file stands at the spool path, so the module cannot create the folder.
    qputenv("TARNEKZOVNFEDANFE_SPOOL", QFile::encodeName(Pasta("spool")));
    EXPECT_EQ(erro([&] { danfe_.Imprime(); }), "Não foi possível criar a pasta \"" + Pasta("spool") + "\".");

    // A folder in the place of the PDF.
    const QString pasta = Pasta("pdf");
    // A folder stands at the PDF's path; the message ends with the reason the name cannot be
    // written.
    ASSERT_TRUE(QDir().mkpath(QDir(pasta).filePath(kChave + "-nfe.pdf")));
    QString arquivo = QStringLiteral("antes");
    EXPECT_EQ(erro([&] { danfe_.SalvaPDF(pasta, arquivo); }), "Não foi possível gravar o arquivo " +
                                                                  QDir(pasta).filePath(kChave + "-nfe.pdf") +
                                                                  ": o nome é de uma pasta");
    EXPECT_EQ(arquivo, "");
    // Hidden files count too, so no temporary is left next to the blocking folder.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(dialogos->shown().empty());
}

// Two processes save 40 DANFEs each into one folder at the same time (as the workstations of an installation
// do in the shared program folder): every file holds its own invoice, and no other file is left there.
TEST_F(DanfeTest, TwoProcessesWritingIntoOneFolderNeverMixTheirInvoices) {
    constexpr int kPorProcesso = 40;
    const QString pasta = Pasta("compartilhada");
    ASSERT_TRUE(QDir().mkpath(pasta));
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int p = 0; p < 2; ++p) {
        // Worker arguments are folder, XML, first number and count. The processes start at 1000
        // and 1040, so their invoice numbers never overlap.
        auto processo = std::make_unique<QProcess>();
        processo->start(testsupport::binDir() + "/danfe_worker",
                        {pasta, NFE_XML_FIXTURES "/310_nfeproc_55.xml", QString::number(1000 + p * kPorProcesso),
                         QString::number(kPorProcesso)});
        processos.push_back(std::move(processo));
    }
    // Waits for "PRONTO" from both before releasing either, so both start writing at nearly the
    // same time.
    for (auto& p : processos) {
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
        ASSERT_EQ(QString::fromUtf8(p->readLine()).trimmed(), "PRONTO") << p->readAllStandardError().toStdString();
    }
    for (auto& p : processos) {
        // The "VAI" line ends each worker's getline.
        p->write("VAI\n");
        p->waitForBytesWritten(10000);
        p->closeWriteChannel();
    }
    QMap<QString, QString> chaves; // file -> the key it should hold
    for (auto& p : processos) {
        ASSERT_TRUE(p->waitForFinished(300000)) << "a process did not finish";
        for (const QString& linha : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QString arquivo = linha.section(' ', 1);
            const QString chave = QFileInfo(arquivo).fileName().left(44);
            EXPECT_FALSE(linha.startsWith("ERRO")) << linha.toStdString();
            // Characters 25 to 33 of the key hold the invoice number: number 1000 appears as
            // "000001000", which toInt turns back into 1000.
            EXPECT_EQ(chave.mid(25, 9).toInt(), linha.section(' ', 0, 0).toInt()) << linha.toStdString();
            chaves.insert(arquivo, chave);
        }
    }
    // 80 distinct paths, so no two saves shared a file.
    ASSERT_EQ(chaves.size(), 2 * kPorProcesso);
    QStringList esperados;
    for (const QString& arquivo : chaves.keys()) esperados << QFileInfo(arquivo).fileName();
    esperados.sort();
    // The folder holds exactly these files, with no temporaries and nothing extra.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name), esperados);
    for (auto it = chaves.cbegin(); it != chaves.cend(); ++it) {
        QString emGrupos;
        // Splits the key into groups of four, the same form as kChaveEmGrupos, to match the PDF
        // text.
        for (int i = 0; i < 44; i += 4) emGrupos += (i ? " " : "") + it.value().mid(i, 4);
        EXPECT_TRUE(TextoDoPdf(it.key()).contains(emGrupos)) << it.key().toStdString();
    }
}

} // namespace
