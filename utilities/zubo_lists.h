#pragma once

// The two list classes of the utility unit: a string list with search, period lists and an integer sort,
// and a list of 64-bit integers (the menu-code lists of the session).

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace dal {
class TDataSet;
}

// A string list (unsorted, duplicates allowed) with the helpers the forms and the session use.
class TStringLista : public QStringList {
public:
    using QStringList::QStringList;

    // Exact-case search from the first item: true and its position, or false and -1.
    bool Encontra(const QString& PString, int& PIndex) const;
    // Items read as "first-second" pairs (blanks ignored): found when PString equals either part.
    bool EncontraGrupo(const QString& PString, int& PIndex) const;
    // The distinct texts of one column (by position) of an open data set, in order of first appearance; an
    // empty data set gives one empty item. The list is cleared first and stays empty when the column does
    // not exist. The data set's cursor ends after its last row.
    void CarregaQuery(dal::TDataSet* PQuery, int PCampo);
    void CarregaDataSet(dal::TDataSet* PDataSet, int PCampo);
    // One line per row position and one column per group: the groups are the distinct values of column
    // PCampo2; the first group's PCampo1 values (empty ones skipped) become the items, and the k-th row of
    // each later group adds Separador + its PCampo1 value to item k (a new item when there is none).
    void CarregaQueryGrupo(dal::TDataSet* PQuery, int PCampo1, int PCampo2, const QString& Separador);
    // A list of periods, one item "first- second" per day ("Diario": dates in the session's format) or per
    // month (otherwise: "yyyymm" texts). Unreadable dates or year-months raise rtl::EConvertError and leave
    // the list as it was.
    void CarregaDatasGrupo(const QString& PData1, const QString& PData2, const QString& PData3,
                           const QString& PPeriodo);
    // Items "yyyymm" (or "yyyymm-yyyymm") become "mm/yyyy" (or "mm/yyyy-mm/yyyy").
    void ConvAmPMa();
    // The text cut at every ",", double quotes dropped, each part trimmed.
    void CarregaDeStringVirgula(const QString& PString);
    // The text, trimmed as a whole, cut at every ";"; the parts are kept as they are (an empty text gives
    // one empty item).
    void CarregaDeStringPontoVirgula(const QString& PString);
    // Ascending by the integer value of each trimmed item; an item that is not an integer stops the sort
    // where it is.
    void SortInt();
};

// A list of 64-bit integers in insertion order; positions count from 0.
class TIntList {
public:
    TIntList() = default;

    void Add(qint64 PValor);
    // Linear search from position 0: true and the position, or false and position 0.
    bool Find(qint64 PValor, int& PPosicao) const;
    // Removes the value at the position and returns its low 32 bits; rtl::EListError outside the list.
    int Delete(int PPosicao);
    int Count() const { return VCount; }
    void Sort();
    void Clear();
    qint64 GetInts(int PPosicao) const;     // rtl::EListError outside the list
    void SetInts(int PPosicao, qint64 Num); // ignores a position outside the list

private:
    int VCount = 0;
    std::vector<qint64> Lista;
};
