/*
 * Holds the columns of a record picker in a deque, filled one at a time by the Add overloads.
 * MontaListas joins them into "title|width[|mask];" text, splits it through TStringLista, and
 * fills three parallel lists, one entry per column.
 */
#include "components/campos_columns.h"

#include "utilities/zubo_lists.h"

TCamposColumn& TCamposColumns::Add(const QString& Title, int Width, const QString& Mask) {
    return Add(Title, Width, false, Mask);
}

TCamposColumn& TCamposColumns::Add(const QString& Title, int Width, bool CampoChave, const QString& Mask) {
    // The reference stays valid, since adding to a deque's end keeps earlier elements in place.
    TCamposColumn& c = AddCamposColumn();
    c.Titulo = Title;
    c.Tamanho = Width;
    c.CampoChave = CampoChave;
    c.Mascara = Mask;
    return c;
}

TCamposColumn& TCamposColumns::AddCamposColumn() {
    return items_.emplace_back();
}

void TCamposColumns::MontaListas(TStringLista& titulos, TStringLista& larguras, TStringLista& mascaras) const {
    titulos.clear();
    larguras.clear();
    mascaras.clear();
    if (items_.empty()) return; // no text: no column (not one empty one)
    QString texto;
    for (const TCamposColumn& c : items_) {
        texto += c.Titulo + QLatin1Char('|') + QString::number(c.Tamanho);
        if (!c.Mascara.isEmpty()) texto += QLatin1Char('|') + c.Mascara;
        texto += QLatin1Char(';');
    }
    // Drops the trailing ';'.
    texto.chop(1);
    TStringLista partes;
    partes.CarregaDeStringPontoVirgula(texto);
    for (const QString& parte : partes) {
        const QStringList campos = parte.split(QLatin1Char('|'));
        titulos << campos.value(0);
        larguras << campos.value(1);
        // value(2) is empty when a column has no mask, so "Nome|30" gives an empty mask.
        mascaras << campos.value(2);
    }
}
