/*
 * Lays out and paints the printed report of one message with QPainter, in a coordinate system of
 * 96 units per inch. Quebra splits the message body into lines that fit the text column. It
 * measures with QTextLayout in FonteTexto, the same font Render draws the detail lines with, so
 * each stored line fills one detail row. Render draws a header block at the top of every page,
 * then the lines at 17 units each, and starts a new page, with a footer on the old one, when the
 * next line would run into the footer area.
 */
#include "mail/relatorio_mensagem.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

QFont Fonte(int pixels, bool negrito = false) {
    // The pixel size is in the scaled 96-per-inch units, so text keeps the same physical size on
    // any device.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

// Removes trailing whitespace only; a text of nothing but spaces becomes empty.
QString SemEspacosFinais(QString s) {
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

} // namespace

QFont TRelatorioMensagem::FonteTexto() {
    return Fonte(12);
}

QStringList TRelatorioMensagem::Quebra(const QString& texto, const QFont& fonte, int largura) {
    QStringList linhas;
    QString normalizado = texto;
    // CRLF pairs are turned into "\n" before splitting, so no "\r" is left at the end of a line.
    normalizado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextOption opcao;
    // A line breaks at a word boundary when it can; a single word wider than the column is broken
    // inside the word.
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragrafo : normalizado.split(QLatin1Char('\n'))) {
        // An empty paragraph still adds one empty line, so the message's blank lines are kept.
        if (paragrafo.isEmpty()) {
            linhas << QString();
            continue;
        }
        QTextLayout layout(paragrafo, fonte);
        layout.setTextOption(opcao);
        layout.beginLayout();
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            // Each line is laid out at the column width; textStart and textLength give its slice
            // of the paragraph, which is then stripped of trailing spaces and cut to 200
            // characters.
            linha.setLineWidth(largura);
            linhas << SemEspacosFinais(paragrafo.mid(linha.textStart(), linha.textLength())).left(kTamanhoLinha);
        }
        layout.endLayout();
    }
    return linhas;
}

int TRelatorioMensagem::Render(QPagedPaintDevice* device) const {
    QPainter p(device);
    // Drawn in pixels of 1/96 inch whatever the device's resolution.
    const double escala = device->logicalDpiX() / 96.0;
    p.scale(escala, device->logicalDpiY() / 96.0);
    const double largura = device->width() / escala;
    const double altura = device->height() / (device->logicalDpiY() / 96.0);
    // Centres the column on the page. For a page 794 units wide, the left edge is (794 − 712) / 2
    // = 41. qMax keeps it at 0 on devices narrower than the column.
    const double esquerda = qMax(0.0, (largura - kLarguraTexto) / 2);
    const double direita = esquerda + kLarguraTexto;
    const int alturaLinha = 17;
    // The bottom three line heights are kept clear for the footer, which starts two lines up. For
    // a page 1123 units high, lines must end by 1072 and the footer's top is at 1089.
    const double fimPagina = altura - 3 * alturaLinha;

    int pagina = 0;
    double y = 0;
    auto texto = [&](double x, double topo, double w, const QString& s, const QFont& f, int alinha = Qt::AlignLeft) {
        p.setFont(f);
        p.drawText(QRectF(x, topo, w, alturaLinha), alinha | Qt::AlignVCenter, s);
    };
    auto cabecalho = [&] {
        // Each call moves to the next page number and starts drawing again at the top.
        ++pagina;
        y = 0;
        texto(esquerda, y, kLarguraTexto - 160, NomeEmpresa, Fonte(13, true));
        // The right 160 units hold the page number and date, and the company names get the rest of
        // the column.
        texto(direita - 160, y, 160, QStringLiteral("Página: ") + QString::number(pagina), Fonte(11), Qt::AlignRight);
        y += alturaLinha;
        texto(esquerda, y, kLarguraTexto - 160, RazaoSocial, Fonte(12));
        texto(direita - 160, y, 160, QStringLiteral("Data: ") + Data, Fonte(11), Qt::AlignRight);
        y += alturaLinha + 4;
        p.drawLine(QPointF(esquerda, y), QPointF(direita, y));
        y += 4;
        texto(esquerda, y, kLarguraTexto, QString::fromUtf8("Email´s do Correio Eletrônico do Brisar"), Fonte(14, true),
              Qt::AlignHCenter);
        y += alturaLinha + 2;
        texto(esquerda, y, kLarguraTexto, Titulo, Fonte(13, true), Qt::AlignHCenter);
        y += alturaLinha + 6;
        const QPair<QString, QString> bloco[] = {{QStringLiteral("De:"), De},
                                                 {QStringLiteral("Enviado em:"), EnviadoEm},
                                                 {QStringLiteral("Para:"), Para},
                                                 {QStringLiteral("Assunto:"), Assunto}};
        // Labels sit in a 90-unit column, and their values start 95 units in.
        for (const auto& [rotulo, valor] : bloco) {
            texto(esquerda, y, 90, rotulo, Fonte(12, true));
            texto(esquerda + 95, y, kLarguraTexto - 95, valor, Fonte(12));
            y += alturaLinha;
        }
        y += 4;
        p.fillRect(QRectF(esquerda, y, kLarguraTexto, alturaLinha + 2), QColor(220, 220, 220));
        texto(esquerda + 4, y + 1, kLarguraTexto - 8, QStringLiteral("Mensagem"), Fonte(12, true));
        // Adding up the steps, the header block ends at y = 181, where the first detail line is
        // drawn.
        y += alturaLinha + 8;
    };
    auto rodape = [&] {
        const double topo = altura - 2 * alturaLinha;
        p.drawLine(QPointF(esquerda, topo - 2), QPointF(direita, topo - 2));
        texto(esquerda, topo, kLarguraTexto, NomeUsuario, Fonte(11), Qt::AlignRight);
    };

    cabecalho();
    for (const QString& linha : Linhas) {
        // The check runs before drawing, so a line is drawn only if its bottom fits. With the page
        // of the example above, (1072 − 181) / 17 gives 52 lines per page.
        if (y + alturaLinha > fimPagina) {
            rodape();
            device->newPage();
            cabecalho();
        }
        texto(esquerda, y, kLarguraTexto, linha, FonteTexto());
        y += alturaLinha;
    }
    // An empty message still gives one page with its header and footer; pagina is the page count
    // returned.
    rodape();
    return pagina;
}
