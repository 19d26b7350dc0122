#pragma once

#include <QDateTime>
#include <QHash>
#include <QStringView>
#include <QVariant>
#include <vector>

#include "platform/data/data_types.h"

namespace dal {

// One column of a row store: a value per slot, held by the column's kind. Numbers, dates, times and flags are
// kept unboxed at their own width, texts in one character pool of the column, blobs as shared byte arrays,
// time stamps as QDateTime and nulls as bits. A value of another type than the column's (an integer given to a
// text column by a caller that did not coerce it, an invalid date) is kept boxed as it came, so that every
// value reads back exactly as it was stored.
// The characters of a column's texts: chunks of a fixed size that never move once full, so that a growing
// pool is never copied (a text lies whole in one chunk; the first chunk grows as a small result set needs).
class TTextPool {
public:
    static constexpr quint32 kChunkBits = 15;
    static constexpr quint32 kChunk = 1u << kChunkBits; // characters; longer texts are not pooled

    quint32 End() const { return end_; } // where the next text would start, gaps at chunk ends included
    quint32 Append(const char16_t* text, quint32 length);
    const char16_t* At(quint32 offset) const {
        return chunks_[offset >> kChunkBits].data() + (offset & (kChunk - 1));
    }
    void Squeeze();

private:
    std::vector<std::vector<char16_t>> chunks_;
    quint32 end_ = 0;
};

class TColumnStore {
public:
    explicit TColumnStore(TFieldType type = ftUnknown);

    // The kind a field type's values are kept in (columns of types with the same kind store alike).
    static int KindOf(TFieldType type);
    int Kind() const { return kind_; }

    int Slots() const { return slots_; }
    void Resize(int count); // new slots are null; room grows ahead of need
    void Squeeze();         // gives back the room kept for growth

    QVariant Get(int slot) const;
    void Set(int slot, const QVariant& value);
    void Release(int slot); // the slot becomes null and frees what its value held
    bool IsNull(int slot) const { return Bit(kNullBits, slot); }
    // The slot's text as it lies in the pool; false for a null, a boxed value or a column of another kind.
    bool Text(int slot, QStringView& text) const;

    // Ordering and equality as CompareValues and QVariant's == give them for the values the slots hold.
    int Compare(int a, int b, bool caseInsensitive) const;
    int CompareTo(int slot, const QVariant& value, bool caseInsensitive) const;
    bool Equals(int slot, const QVariant& value) const;

private:
    struct TTextRef {
        quint32 Offset; // kNullText: a null QString
        quint32 Length;
    };
    static constexpr quint32 kNullText = 0xffffffffu;

    // The null and the boxed bits of 64 slots lie in two neighbouring words.
    enum TBits { kNullBits, kBoxedBits };
    bool Bit(TBits which, int slot) const { return bits_[(size_t(slot) >> 6) * 2 + which] >> (slot & 63) & 1; }
    void SetBit(TBits which, int slot, bool on);
    bool Boxed(int slot) const { return Bit(kBoxedBits, slot); }
    void Reserve(int count); // room for count slots, the slots past slots_ null
    bool Unboxed(const QVariant& value) const; // the value has the column's own type and is kept unboxed
    void ClearSlot(int slot);                  // drops the slot's boxed value and its text
    TTextRef TextRef(int slot) const;
    void StoreText(int slot, const QString& text);
    void CompactPool();
    template <typename T> T Fixed(int slot) const;
    template <typename T> void SetFixed(int slot, T value);

    int kind_;
    int width_ = 0; // bytes a slot takes in fixed_
    int slots_ = 0;
    int capacity_ = 0; // slots the vectors hold room for
    std::vector<quint64> bits_;
    QHash<int, QVariant> boxedValues_;
    std::vector<char> fixed_; // numbers, flags, dates, times and text references
    TTextPool pool_;
    qsizetype garbage_ = 0; // pool characters no slot refers to any more
    std::vector<QDateTime> stamps_;
    std::vector<QByteArray> bytes_;
    std::vector<QVariant> variants_;
};

} // namespace dal
