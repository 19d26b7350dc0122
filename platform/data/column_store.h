#pragma once

#include <QDateTime>
#include <QHash>
#include <QStringView>
#include <QList>
#include <QVariant>
#include <vector>

#include "platform/data/data_types.h"
#include "platform/data/pod_buffer.h"

namespace dal {

// The characters of a column's texts, one after another.
class TTextPool {
public:
    quint32 End() const { return quint32(chars_.size()); } // where the next text starts
    quint32 Append(const char16_t* text, quint32 length);
    const char16_t* At(quint32 offset) const { return chars_.data() + offset; }
    void Squeeze() { chars_.shrink_to_fit(); }
    bool Large() const { return chars_.mapped(); }

private:
    TPodBuffer<char16_t> chars_;
};

// One column of a row store: a value per slot, held by the column's kind. Numbers, dates, times and flags are
// kept unboxed at their own width, texts in one character pool of the column, blobs as shared byte arrays,
// time stamps as QDateTime and nulls as bits. A value of another type than the column's (an integer given to a
// text column by a caller that did not coerce it, an invalid date) is kept boxed as it came, so that every
// value reads back exactly as it was stored.
class TColumnStore {
public:
    explicit TColumnStore(TFieldType type = ftUnknown);

    // The kind a field type's values are kept in (columns of types with the same kind store alike).
    static int KindOf(TFieldType type);
    int Kind() const { return kind_; }

    int Slots() const { return slots_; }
    // New slots are null; room grows ahead of need, so that adding a slot is mostly a count.
    void Resize(int count) {
        if (count > capacity_) Grow(count);
        if (count > slots_) slots_ = count;
    }
    void Squeeze();         // gives back the room kept for growth
    void SqueezeTexts();    // the same for a large text pool only (a few rows of long texts)
    bool LargeTexts() const { return pool_.Large(); }

    QVariant Get(int slot) const;
    void Set(int slot, const QVariant& value);
    void SetNew(int slot, const QVariant& value); // a slot that is still null, as Resize made it
    // SetNew leaving the slot's null bit to MarkValues; false when the value is none (nothing stored).
    bool Put(int slot, const QVariant& value);
    // Clears the null bits of the slots of one word of 64 (slots 64 * word on) that the mask names.
    void MarkValues(int word, quint64 mask) { bits_[size_t(word) * 2 + kNullBits] &= ~mask; }
    int Capacity() const { return capacity_; }
    void Release(int slot); // the slot becomes null and frees what its value held
    bool IsNull(int slot) const { return Bit(kNullBits, slot); }
    // The slot's text as it lies in the pool; false for a null, a boxed value or a column of another kind.
    bool Text(int slot, QStringView& text) const;
    // A value read where it lies, as Get and the conversions of values.h would give it: true for a null (zero, a
    // null text) and for a value the column keeps unboxed in a kind the reading serves; false otherwise.
    bool ReadInt64(int slot, qint64& value) const;  // integers
    bool ReadDouble(int slot, double& value) const; // numbers and integers
    bool ReadText(int slot, QString& value) const;  // texts
    bool ReadStamp(int slot, const QDateTime*& value) const; // time stamps; null: nullptr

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
    void SetBit(TBits which, int slot, bool on) {
        const quint64 mask = quint64(1) << (slot & 63);
        quint64& word = bits_[(size_t(slot) >> 6) * 2 + which];
        word = on ? word | mask : word & ~mask;
    }
    // Null or unboxed (a value of the column's own type).
    bool Plain(int slot) const {
        const quint64 word = bits_[(size_t(slot) >> 6) * 2 + kBoxedBits];
        return !(word >> (slot & 63) & 1);
    }
    bool Boxed(int slot) const { return Bit(kBoxedBits, slot); }
    void Reserve(int count); // room for count slots, the slots past slots_ null
    void Grow(int count);    // room for count slots and more
    bool Unboxed(const QVariant& value) const; // the value has the column's own type and is kept unboxed
    void ClearSlot(int slot);                  // drops the slot's boxed value and its text
    TTextRef TextRef(int slot) const;
    void StoreText(int slot, const QString& text);
    void CompactPool();
    template <typename T> T Fixed(int slot) const;
    template <typename T> void SetFixed(int slot, T value);

    int kind_;
    const QtPrivate::QMetaTypeInterface* unboxedType_; // of the values kept unboxed, as a QVariant holds it
    int width_ = 0; // bytes a slot takes in fixed_
    int slots_ = 0;
    int capacity_ = 0; // slots the vectors hold room for
    TPodBuffer<quint64> bits_;
    QHash<int, QVariant> boxedValues_;
    TPodBuffer<char> fixed_; // numbers, flags, dates, times and text references
    TTextPool pool_;
    qsizetype garbage_ = 0; // pool characters no slot refers to any more
    QList<QDateTime> stamps_; // a relocatable type: QList grows it by realloc
    std::vector<QByteArray> bytes_;
    std::vector<QVariant> variants_;
};

} // namespace dal
