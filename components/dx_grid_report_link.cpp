/*
 * Prints the active view of a grid component onto paged devices. Render lays out the margins, the
 * header and footer bands and an optional bold report title. It then draws either a chart view's
 * picture, on one page, or a table view's visible columns and rows, starting a new page with the
 * title row repeated whenever the next row would pass the bottom margin. PrintToPdf runs Render on
 * a PDF writer over a pending file that is put in place only afterwards. Preview runs Render again
 * each time the preview dialog asks for its pages. DrawTitles fills the header and footer on every
 * page, with the page number put in.
 */
#include "components/dx_grid_report_link.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_chart_view.h"
#include "components/cx_grid_table_view.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"

namespace {

// Thousandths of a millimetre in device pixels.
double Pixels(int milesimos, const QPagedPaintDevice* device) {
    // Thousandths of a millimetre divided by 1000 give millimetres, and by 25.4 inches, which are
    // then multiplied by the dots per inch. For example, 12700 at 300 dpi is 12.7 mm, which is 0.5
    // inch or 150 pixels.
    return milesimos / 1000.0 / 25.4 * device->logicalDpiX();
}

} // namespace

TdxGridReportLink::TdxGridReportLink(QObject* owner, TcxDBGridZubo* component, const QString& name)
    : QObject(owner), Component(component) {
    setObjectName(name);
}

void TdxGridReportLink::DrawTitles(QPainter& p, const TdxPageTitles& titles, const QRectF& area, int page,
                                   bool bottom) const {
    const auto text = [page](const QStringList& lines) {
        QString joined = lines.join(QLatin1Char('\n'));
        // Every "[Página #]" in the joined lines becomes the page number.
        return joined.replace(PageNumberField(), QString::number(page));
    };
    // The footer sits at the bottom of its band and the header at the top. The three blocks share
    // one rectangle and differ only in horizontal alignment.
    const int vertical = bottom ? Qt::AlignBottom : Qt::AlignTop;
    p.drawText(area, Qt::AlignLeft | vertical, text(titles.LeftTitle));
    p.drawText(area, Qt::AlignHCenter | vertical, text(titles.CenterTitle));
    p.drawText(area, Qt::AlignRight | vertical, text(titles.RightTitle));
}

int TdxGridReportLink::Render(QPagedPaintDevice* device) {
    // The device's margins are zeroed so that its whole page is the drawing area, and only the
    // link's own margins apply.
    device->setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(device);
    const QRectF pagina(0, 0, device->width(), device->height());
    const double esquerda = Pixels(PrinterPage.Margins.Left, device),
                 direita = Pixels(PrinterPage.Margins.Right, device);
    const double topo = Pixels(PrinterPage.Margins.Top, device), base = Pixels(PrinterPage.Margins.Bottom, device);
    // 6000 thousandths is 6 mm from the page edge. With the default 12.7 mm top margin, the header
    // band is 6.7 mm tall; a margin under 6 mm gives a band of height 0.
    const double folga = Pixels(6000, device); // where the header and footer blocks start and end
    const QRectF corpo(esquerda, topo, pagina.width() - esquerda - direita, pagina.height() - topo - base);
    const QRectF cabecalho(esquerda, folga, corpo.width(), std::max(0.0, topo - folga));
    const QRectF rodape(esquerda, pagina.height() - base, corpo.width(), std::max(0.0, base - folga));

    QFont fonte = p.font();
    fonte.setPointSizeF(8);
    p.setFont(fonte);
    const double linha = p.fontMetrics().height() * 1.3;
    int paginas = 1;
    // Both frames take the current page count. novaPagina counts the page before drawing them, so
    // each new page shows its own number.
    auto molduras = [&] {
        DrawTitles(p, PrinterPage.PageHeader, cabecalho, paginas, false);
        DrawTitles(p, PrinterPage.PageFooter, rodape, paginas, true);
    };
    auto novaPagina = [&] {
        device->newPage();
        ++paginas;
        molduras();
    };
    molduras();
    double y = corpo.top();
    if (!ReportTitleText.isEmpty()) {
        QFont negrito = fonte;
        negrito.setBold(true);
        p.setFont(negrito);
        p.drawText(QRectF(corpo.left(), y, corpo.width(), linha), Qt::AlignCenter, ReportTitleText);
        p.setFont(fonte);
        // The report title takes one and a half lines of the body, on the first page only.
        y += linha * 1.5;
    }
    TcxCustomGridView* view = Component ? Component->ActiveView() : nullptr;
    if (auto* grafico = qobject_cast<TcxGridDBChartView*>(view)) {
        const QPixmap imagem = grafico->Canvas()->grab();
        // The picture's screen pixels are taken as 96 per inch: at 300 dpi, a 400-pixel-wide chart
        // becomes 1250 pixels wide.
        QSizeF tamanho = QSizeF(imagem.size()) * (device->logicalDpiX() / 96.0);
        // In fit mode, or when wider than the body, the picture is scaled into the space left
        // below the title, keeping its proportions.
        if (PrinterPage.ScaleMode == smFit || tamanho.width() > corpo.width())
            tamanho.scale(corpo.width(), corpo.bottom() - y, Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(QPointF(corpo.left(), y), tamanho), imagem, QRectF(imagem.rect()));
        return paginas;
    }
    auto* tabela = qobject_cast<TcxGridDBTableView*>(view);
    // With no component, or a view that is neither a chart nor a table, the page holds only its
    // header and footer.
    if (!tabela) return paginas;
    const QList<TcxGridDBColumn*> colunas = tabela->VisibleColumns();
    QList<double> larguras;
    double total = 0;
    for (const TcxGridDBColumn* c : colunas) {
        larguras << c->Width * device->logicalDpiX() / 96.0;
        total += larguras.last();
    }
    // Fit scales every column by the same factor: 3000 pixels of columns on a 2250-pixel body
    // gives 0.75. Adjust keeps the widths unchanged.
    const double escala = PrinterPage.ScaleMode == smFit && total > 0 ? corpo.width() / total : 1.0;
    auto desenhaLinha = [&](const QStringList& textos, bool titulo) {
        double x = corpo.left();
        QFont f = fonte;
        f.setBold(titulo);
        p.setFont(f);
        for (int i = 0; i < textos.size(); ++i) {
            const double w = larguras[i] * escala;
            // A 2-pixel gap on each side keeps neighbouring cells' texts apart.
            p.drawText(QRectF(x + 2, y, w - 4, linha), Qt::AlignLeft | Qt::AlignVCenter, textos[i]);
            x += w;
        }
        p.setFont(fonte);
        y += linha;
    };
    QStringList titulos;
    for (const TcxGridDBColumn* c : colunas)
        titulos << (c->Caption.isEmpty() ? c->FieldName : c->Caption);
    desenhaLinha(titulos, true);
    for (int r = 0; r < tabela->RowCount(); ++r) {
        // The break is tested before each data row, and the repeated title row is drawn on the new
        // page before that row.
        if (y + linha > corpo.bottom()) {
            novaPagina();
            y = corpo.top();
            desenhaLinha(titulos, true);
        }
        QStringList textos;
        for (const TcxGridDBColumn* c : colunas)
            textos << tabela->DisplayText(r, c);
        desenhaLinha(textos, false);
    }
    return paginas;
}

// The pages go to a pending file that takes the name only when complete: a failure leaves the older file, and a
// link at the name is replaced, never written through.
void TdxGridReportLink::PrintToPdf(const QString& AFileName) {
    os::PendingFile arquivo(AFileName);
    {
        // The writer lives only inside this block, so it is finished with the device before
        // publish puts the file at its name.
        QPdfWriter pdf(&arquivo.device());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // At 300 dpi, the millimetre margins and the 96-dpi column widths are converted at this
        // resolution in Render.
        pdf.setResolution(300);
        Render(&pdf);
    }
    arquivo.publish(os::ExistingFile::Replace);
}

void TdxGridReportLink::Preview() {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog previa(&impressora, Component ? Component->window() : nullptr);
    previa.setObjectName(QStringLiteral("dxPreview"));
    // Each paint request renders every page anew on the printer the dialog passes.
    connect(&previa, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { Render(printer); });
    previa.exec();
}
