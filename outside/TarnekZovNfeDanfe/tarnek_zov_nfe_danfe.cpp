// Stand-in for the outside DANFE module. It exports, with C linkage:
//   ImprimeDanfe(TDanfeParam*)                                   prints the DANFE on the default printer;
//   GravaDanfe(TDanfeParam*, const QString& Pasta, QString& Arquivo)  writes <Pasta>/<key>-nfe.pdf (the folder
//                                                                 made when missing) and returns its name.
// The block's NFe stream is read into the invoice model; what does not read is left blank, and a PDF is still
// written. The drawing is A4 portrait: issuer (with the logo when the Logotipo bytes are an image), "DANFE",
// entry or exit, number and series, the access key in groups of four, the protocol, the recipient, the tax
// totals, the transport, the items (unit prices with CasasDecimais decimals, at least four with
// Utiliza4DecimaisPecas; quantities with up to four; the thousands separator with ImprimeSeparadorMilhar;
// with ValorLiquido the item values net of their discount), the additional
// information with RegimeEspecialST, the user and date-time when given, and the marks "REIMPRESSÃO"
// (ImpMarcaAguaReimpNF) and "CANCELADA" (ImpMarcaAguaCancelada).
// When TARNEKZOVNFEDANFE_SPOOL names a folder (tests, machines without a printer), ImprimeDanfe writes the
// print as danfe_<n>.pdf there instead and appends "ImprimeDanfe<TAB>danfe_<n>.pdf<TAB>chave=<key>" to
// journal.txt. No default printer raises an error of the platform's family.
// Every failure reaches the caller as an rtl::Exception.

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "desenho.h"
#include "nfe/bridge/danfe.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "platform/os/append_file.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"

#define TZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <class F> void Protegido(F&& f) {
    try {
        f();
    } catch (const rtl::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw rtl::Exception(QStringLiteral("TarnekZovNfeDanfe: ") + QString::fromUtf8(e.what()));
    }
}

// The PDF written whole through a pending file: the pages go to a temporary file of a unique name beside the
// target, renamed over it only when complete, so two writers never share a file, a failure leaves no
// part-written file behind, and a link planted under the name is replaced rather than written through.
void GravaPdf(const QString& arquivo, const std::function<void(QPdfWriter&)>& desenha) {
    os::PendingFile saida(arquivo);
    {
        QPdfWriter pdf(&saida.device());
        pdf.setResolution(72);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pdf.setTitle(QStringLiteral("DANFE"));
        pdf.setCreator(QStringLiteral("TarnekZovNfeDanfe"));
        desenha(pdf);
    }
    saida.publish(os::ExistingFile::Replace);
}

void CriaPasta(const QString& pasta) {
    if (!QDir().mkpath(pasta))
        throw rtl::Exception(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
}

} // namespace

TZ_EXPORT void ImprimeDanfe(nfe::TDanfeParam* Param) {
    Protegido([&] {
        const QString spool = qEnvironmentVariable("TARNEKZOVNFEDANFE_SPOOL");
        if (!spool.isEmpty()) {
            CriaPasta(spool);
            const QString journal = QDir(spool).filePath(QStringLiteral("journal.txt"));
            // Read as it is written, never through a link nor waiting on a pipe: a name that is not a regular file
            // counts nothing here and is refused below.
            int impressos = 0;
            if (const int fd = os::OpenRegularFile(journal, O_RDONLY, nullptr); fd >= 0) {
                QFile lido;
                if (lido.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                    impressos = int(lido.readAll().count('\n'));
                else
                    ::close(fd);
            }
            const QString nome = QStringLiteral("danfe_%1.pdf").arg(impressos + 1);
            QString chave;
            GravaPdf(QDir(spool).filePath(nome), [&](QPdfWriter& pdf) { chave = danfe::Desenha(*Param, pdf); });
            // Only a regular file takes the line: a link at the name is refused, never written through.
            QString motivo;
            if (!os::AppendToFile(journal, QStringLiteral("ImprimeDanfe\t%1\tchave=%2\n").arg(nome, chave).toUtf8(),
                                  &motivo))
                throw rtl::Exception(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(journal, motivo));
            return;
        }
        const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
        if (padrao.isNull()) throw rtl::Exception(QStringLiteral("Nenhuma impressora padrão instalada."));
        QPrinter impressora(padrao);
        impressora.setResolution(72); // the drawing is laid out in points
        impressora.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        impressora.setDocName(QStringLiteral("DANFE"));
        danfe::Desenha(*Param, impressora);
    });
}

TZ_EXPORT void GravaDanfe(nfe::TDanfeParam* Param, const QString& Pasta, QString& Arquivo) {
    Protegido([&] {
        CriaPasta(Pasta);
        // The document is read first: its key names the file.
        nfe::TNotaFiscalEletronica nota;
        const QString chave = danfe::Le(*Param, nota);
        QString arquivo;
        try {
            arquivo = nfe::ArquivoDaChave(Pasta, {}, chave, QStringLiteral("-nfe.pdf"));
        } catch (const rtl::Exception&) {
            arquivo = QDir(Pasta).filePath(QStringLiteral("danfe-nfe.pdf")); // a document without a key
        }
        GravaPdf(arquivo, [&](QPdfWriter& pdf) { danfe::Desenha(*Param, nota, chave, pdf); });
        Arquivo = arquivo;
    });
}
