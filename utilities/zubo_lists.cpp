/*
 * Implements the two list classes. TStringLista is a QStringList with loaders that read one column
 * of a dal::TDataSet, build period lists and split delimited texts. TIntList is a std::vector of
 * 64-bit integers with bounds-checked access. CarregaQueryGrupo calls CarregaQuery on a separate
 * list to find its groups, and both move the data set's cursor from First to Eof. SortInt runs a
 * local quicksort that parses items at every comparison and gives up through an exception.
 * TIntList keeps VCount equal to the vector's size after every Add, Delete and Clear.
 */
#include "utilities/zubo_lists.h"

#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

// --- TStringLista -------------------------------------------------------------------------------------------

bool TStringLista::Encontra(const QString& PString, int& PIndex) const {
    PIndex = int(indexOf(PString));
    return PIndex >= 0;
}

void TStringLista::CarregaQuery(dal::TDataSet* PQuery, int PCampo) {
    clear();
    if (!PQuery || PCampo < 0 || PCampo >= PQuery->FieldCount()) return;
    dal::TField* campo = PQuery->Fields()[PCampo];
    PQuery->First();
    append(campo->AsString());
    int posicao = 0;
    // Each later row is appended only when Encontra does not find its text, which keeps
    // first-appearance order: rows b, a, b, c give [b, a, c]. The search is linear, so the load
    // grows with the square of the distinct texts.
    for (PQuery->Next(); !PQuery->Eof(); PQuery->Next())
        if (!Encontra(campo->AsString(), posicao)) append(campo->AsString());
}

void TStringLista::CarregaDataSet(dal::TDataSet* PDataSet, int PCampo) { CarregaQuery(PDataSet, PCampo); }

void TStringLista::CarregaQueryGrupo(dal::TDataSet* PQuery, int PCampo1, int PCampo2, const QString& Separador) {
    clear();
    if (!PQuery || PCampo1 < 0 || PCampo1 >= PQuery->FieldCount() || PCampo2 < 0 || PCampo2 >= PQuery->FieldCount())
        return;
    // The groups go into a separate list, in order of first appearance, so that this already
    // cleared list is not touched.
    TStringLista grupos;
    grupos.CarregaQuery(PQuery, PCampo2);
    dal::TField* valor = PQuery->Fields()[PCampo1];
    dal::TField* grupo = PQuery->Fields()[PCampo2];
    for (int g = 0; g < grupos.size(); ++g) {
        int k = 0;
        // Every group rescans the whole data set from First, and k is the row's rank within its
        // group. With Separador ";" and rows (value, group) (a,X), (b,Y), (c,X), (d,Y), the groups
        // are [X, Y]. The X pass gives [a, c] and the Y pass makes them [a;b, c;d].
        for (PQuery->First(); !PQuery->Eof(); PQuery->Next()) {
            if (grupo->AsString() != grupos[g]) continue;
            const QString texto = valor->AsString();
            if (g == 0) {
                if (!texto.isEmpty()) append(texto);
            } else if (k < size()) {
                (*this)[k] += Separador + texto;
            } else {
                append(Separador + texto);
            }
            ++k;
        }
    }
}

bool TStringLista::EncontraGrupo(const QString& PString, int& PIndex) const {
    for (int i = 0; i < size(); ++i) {
        // Blanks are removed before the split at the first "-", so an item "x - y" matches PString
        // "x" or "y", while PString itself is compared as given. An item without a dash has both
        // parts equal to the whole item.
        const QString item = RemoveEspacos(at(i));
        const qsizetype traco = item.indexOf(QLatin1Char('-'));
        const QString primeira = traco < 0 ? item : item.left(traco);
        const QString segunda = traco < 0 ? item : item.mid(traco + 1);
        if (PString == primeira || PString == segunda) {
            PIndex = i;
            return true;
        }
    }
    PIndex = -1;
    return false;
}

void TStringLista::CarregaDatasGrupo(const QString& PData1, const QString& PData2, const QString& PData3,
                                     const QString& PPeriodo) {
    // Items are built here and assigned only at the end, so an exception from a date or year-month
    // conversion leaves this list unchanged.
    QStringList itens;
    if (PPeriodo == QLatin1String("Diario")) {
        const TDateTime fim = rtl::StrToDate(PData2);
        TDateTime segunda = rtl::StrToDate(PData3);
        for (TDateTime d = rtl::StrToDate(PData1); d <= fim; d = rtl::IncDay(d), segunda = rtl::IncDay(segunda))
            itens << rtl::DateToStr(d) + QStringLiteral("- ") + rtl::DateToStr(segunda);
    } else {
        // Each text must be a year-month, or the loop below would not end on a text that compares high.
        for (const QString* t : {&PData1, &PData2, &PData3})
            AmPMesAno(*t);
        // Trimmed "yyyymm" texts have a fixed width, so string order is month order and the loop
        // ends once the first month passes PData2. A start three months before the end gives four
        // items, each second month moving in step from PData3.
        QString primeira = PData1.trimmed(), segunda = PData3.trimmed();
        const QString fim = PData2.trimmed();
        while (primeira <= fim) {
            itens << primeira + QStringLiteral("- ") + segunda;
            primeira = SomaMesAnoMes(primeira, 1);
            segunda = SomaMesAnoMes(segunda, 1);
        }
    }
    QStringList::operator=(itens);
}

void TStringLista::ConvAmPMa() {
    for (QString& item : *this) {
        const qsizetype traco = item.indexOf(QLatin1Char('-'));
        item = traco < 0 ? AmPMesAno(item)
                         : AmPMesAno(item.left(traco)) + QLatin1Char('-') + AmPMesAno(item.mid(traco + 1));
    }
}

void TStringLista::CarregaDeStringVirgula(const QString& PString) {
    clear();
    // Empty parts are kept, so a,,"b" gives three items: a, an empty one and b. Quotes are removed
    // anywhere in a part, not only at its ends.
    for (QString parte : PString.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        parte.remove(QLatin1Char('"'));
        append(rtl::Trim(parte));
    }
}

void TStringLista::CarregaDeStringPontoVirgula(const QString& PString) {
    clear();
    append(rtl::Trim(PString).split(QLatin1Char(';'), Qt::KeepEmptyParts));
}

namespace {

struct NotAnInteger {};

qint64 valorInteiro(const QString& item) {
    bool ok = false;
    const qint64 v = rtl::Trim(item).toLongLong(&ok);
    if (!ok) throw NotAnInteger{};
    return v;
}

// Hoare-style partition around the value of the middle item, parsing the items again at each
// comparison. The inner scans stop because the pivot value lies within the range being scanned.
void quickSort(QStringList& l, int esquerda, int direita) {
    while (esquerda < direita) {
        int i = esquerda, j = direita;
        const qint64 pivo = valorInteiro(l[(esquerda + direita) / 2]);
        while (i <= j) {
            while (valorInteiro(l[i]) < pivo)
                ++i;
            while (valorInteiro(l[j]) > pivo)
                --j;
            if (i <= j) {
                l.swapItemsAt(i, j);
                ++i;
                --j;
            }
        }
        // Only the left part recurses; the right part [i, direita] is taken by the outer loop.
        if (esquerda < j) quickSort(l, esquerda, j);
        esquerda = i;
    }
}

} // namespace

void TStringLista::SortInt() {
    if (size() <= 1) return;
    try {
        // A non-integer item ends the sort wherever it is met, possibly between the swaps of a
        // partition.
        quickSort(*this, 0, int(size()) - 1);
    } catch (const NotAnInteger&) {
        // Left partly sorted, as the callers expect.
    }
}

// --- TIntList -----------------------------------------------------------------------------------------------

namespace {

[[noreturn]] void foraDaLista(int posicao) {
    throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(posicao));
}

} // namespace

void TIntList::Add(qint64 PValor) {
    Lista.push_back(PValor);
    VCount = int(Lista.size());
}

bool TIntList::Find(qint64 PValor, int& PPosicao) const {
    const auto it = std::find(Lista.begin(), Lista.end(), PValor);
    // A value that is not found reports position 0, the same as a value found first, so only the
    // return value tells them apart.
    PPosicao = it == Lista.end() ? 0 : int(it - Lista.begin());
    return it != Lista.end();
}

int TIntList::Delete(int PPosicao) {
    if (PPosicao < 0 || PPosicao >= VCount) foraDaLista(PPosicao);
    const qint64 valor = Lista[size_t(PPosicao)];
    Lista.erase(Lista.begin() + PPosicao);
    VCount = int(Lista.size());
    // The value is narrowed through unsigned types to its low 32 bits: 4294967297 (2^32 + 1)
    // returns 1.
    return int(quint32(quint64(valor)));
}

void TIntList::Sort() {
    // Every 64-bit value is compared in full (a 32-bit pivot would misplace values beyond that range).
    std::sort(Lista.begin(), Lista.end());
}

void TIntList::Clear() {
    Lista.clear();
    VCount = 0;
}

qint64 TIntList::GetInts(int PPosicao) const {
    if (PPosicao < 0 || PPosicao >= VCount) foraDaLista(PPosicao);
    return Lista[size_t(PPosicao)];
}

void TIntList::SetInts(int PPosicao, qint64 Num) {
    if (PPosicao >= 0 && PPosicao < VCount) Lista[size_t(PPosicao)] = Num;
}
