#pragma once

// Builds a form's page controls, pages, groups, labels and boxes from a field table and binds each box to
// its data source. Boxes are named after their column: kPrefixoCaixa ("db") + column, "_2" added for the
// column's second box; a lookup's combo box is "lkp" + column, a selection button "btn" + column, a label
// "lbl" + column and a note "lblNota" + column. Boxes bound to no column take the table's name. Long captions
// of check boxes, options and groups wrap, so that a page is never wider than its window.

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "shell/empresa_revenda/campos_empresa_revenda.h"

class QGroupBox;
class QLabel;
class QScrollArea;
class QTabWidget;
class QWidget;
class TDataSource;

namespace empresa_revenda {

class TConstrutorFormulario {
public:
    // fonte gives the data source of each kind of row; listas the lookup list sources by name.
    TConstrutorFormulario(std::function<TDataSource*(TFonte)> fonte, QHash<QString, TDataSource*> listas);

    // A page control named nome holding the pages of the paths in their order; a page whose path has
    // children gets a page control of its own below its boxes (named nome + the page's position path).
    QTabWidget* CriaPaginas(QWidget* pai, const QString& nome, const QStringList& caminhos);
    // Makes the boxes of the rows on the pages made before; a row on an unknown page raises rtl::Exception.
    void CriaCaixas(const QList<TCampo>& campos);

    QWidget* Pagina(const QString& caminho) const { return paginas_.value(caminho); }
    // The scroll area that holds a page's own boxes.
    QScrollArea* Rolagem(const QString& caminho) const { return rolagens_.value(caminho); }
    // The page control under a page (the page control itself for "").
    QTabWidget* SubPaginas(const QString& caminho) const { return subPaginas_.value(caminho); }
    QGroupBox* Grupo(const QString& caminho, const QString& titulo) const {
        return grupos_.value(caminho + QLatin1Char('|') + titulo);
    }
    // The boxes of a column in table order.
    QList<QWidget*> Caixas(const QString& coluna) const { return caixas_.value(coluna); }
    // The table row of a box.
    const TCampo* Campo(const QWidget* caixa) const { return campoDe_.value(caixa); }

    static QString NomeCaixa(const QString& coluna, int ocorrencia);

private:
    QWidget* CriaCaixa(const TCampo& c, QWidget* pai, const QString& nome);
    QWidget* Area(const TCampo& c);

    std::function<TDataSource*(TFonte)> fonte_;
    QHash<QString, TDataSource*> listas_;
    QHash<QString, QWidget*> paginas_;
    QHash<QString, QTabWidget*> subPaginas_;
    QHash<QString, QWidget*> conteudo_;   // a page's box area
    QHash<QString, QScrollArea*> rolagens_;  // the scroll area around it
    QHash<QString, QGroupBox*> grupos_;   // "path|caption"
    QHash<QString, QWidget*> blocoSolto_; // a page's open block of boxes without a group
    QHash<QString, QList<QWidget*>> caixas_;
    QHash<const QWidget*, const TCampo*> campoDe_;
};

}  // namespace empresa_revenda
