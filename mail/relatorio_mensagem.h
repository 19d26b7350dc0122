#pragma once

// The printed page of one internal message: a page header with the company, the page number and the date,
// the message's header block (sender, moment, recipient, subject with bold labels), the bar "Mensagem", one
// detail line per line of the message as the report's text column wraps it, and the user's name in the footer.

#include <QFont>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

struct TRelatorioMensagem {
    // Width of the report's text column, in pixels (1/96 inch).
    static constexpr int kLarguraTexto = 712;
    // Characters a printed line holds at most.
    static constexpr int kTamanhoLinha = 200;

    QString Titulo, De, EnviadoEm, Para, Assunto;
    QString NomeEmpresa, RazaoSocial, NomeUsuario;
    QString Data; // the date printed in the page header
    QStringList Linhas;

    // The font of the detail lines, which the wrapping measures with.
    static QFont FonteTexto();
    // The text cut into the lines the text column shows: at its line breaks, then wherever a line is wider
    // than the column (at a word boundary when there is one); each line holds at most kTamanhoLinha characters.
    static QStringList Quebra(const QString& texto, const QFont& fonte, int largura = kLarguraTexto);

    // Draws every page on the device (a printer or a PDF writer); returns the number of pages.
    int Render(QPagedPaintDevice* device) const;
};
