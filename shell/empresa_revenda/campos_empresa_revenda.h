#pragma once

// The bound boxes of the company and dealer form as one table: where each box sits (page path and group),
// the column it edits, its caption, its kind, its option list, its maximum length, its lookup list and its
// data source. The form builder makes the pages, groups, labels and boxes from it.

#include <QList>
#include <QString>
#include <QStringList>

namespace empresa_revenda {

// What a box is.
enum class TTipoCaixa {
    Texto,   // edit (text or integer column)
    Marca,   // check box storing "S" / "N"
    Opcoes,  // option group storing the code of the chosen option
    Lista,   // code edit beside a lookup combo box showing the text of the code's row in a list
    Memo,    // multi-line text
    Imagem,  // picture held in a binary column
    Numero,  // numeric edit in the Brazilian format (percentages and amounts)
    Data,    // date picker
    Hora,    // time picker
    Chave,   // key edit with lookup
    Escala,  // slider over an integer
    Senha,   // masked plain box whose text is stored enciphered (never bound to the column)
    Botao,   // edit filled by a selection button beside it
};

// Whose column it is.
enum class TFonte { Empresa, Revenda, Nenhuma };

struct TCampo {
    QString Pagina;   // page path, levels separated by ">" ("P&arâmetros>Impressão Frente Caixa>Dados")
    QString Grupo;    // group caption ("" for none)
    QString Coluna;   // the column ("" for boxes bound to none)
    QString Rotulo;   // caption or label as the users know it
    TTipoCaixa Tipo = TTipoCaixa::Texto;
    QStringList Codigos, Textos;  // option list: stored codes and their texts
    int Tamanho = 0;              // characters the box takes (0: the column's own length)
    QString Lista, ChaveLista, MostraLista;  // lookup: list source name, its key column, its shown column
    TFonte Fonte = TFonte::Revenda;
    QString Nome;         // a box bound to no column: its name
    bool Oculta = false;  // the box exists but is not shown
    bool SoLeitura = false;
    QString Nota;         // a note shown beside the box (with it or not at all)
};

// Every bound box of the form, page by page.
const QList<TCampo>& Campos();

// The pages of each page control in their order, as paths; a path names its parents before it.
const QStringList& PaginasEmpresa();
const QStringList& PaginasRevenda();

// The prefix of a box's name: "db" + column (a lookup's combo box "lkp", a selection button "btn", a label
// "lbl"); a column's second box gets "_2" after the name.
inline constexpr const char* kPrefixoCaixa = "db";

}  // namespace empresa_revenda
