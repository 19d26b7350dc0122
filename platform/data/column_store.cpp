/*
 * Keeps one column's values per slot in a layout chosen by the column's kind. Fixed-width numbers,
 * dates, times, flags and text references share one byte buffer, text characters go to a pool, and
 * stamps, blobs and whole variants get vectors of their own. Null and boxed flags sit in paired
 * 64-bit words. Put decides for each value whether it fits the kind unboxed and otherwise keeps it
 * in a hash of boxed values, and Get rebuilds a QVariant from wherever the value lies. Reserve,
 * Grow and Squeeze keep every per-slot buffer sized to capacity_. The Read, Compare and Equals
 * methods work on stored bytes where they can and fall back to Get otherwise.
 */
#include "platform/data/column_store.h"

#include <algorithm>
#include <cstring>

#include "platform/data/values.h"

namespace dal {

namespace {

// Each kind's value indexes the table in MetaTypeOf, so the order here and the order there must
// match; kVariant keeps any QVariant whole.
enum TKind { kVariant, kInt, kInt64, kBool, kDouble, kDate, kTime, kStamp, kText, kBytes };

// The C++ type a kind keeps unboxed.
int MetaTypeOf(int kind) {
    // One entry per TKind in declaration order; kVariant gets UnknownType, as it has no single own
    // type.
    static const int types[] = {QMetaType::UnknownType, QMetaType::Int,       QMetaType::LongLong, QMetaType::Bool,
                                QMetaType::Double,      QMetaType::QDate,     QMetaType::QTime,    QMetaType::QDateTime,
                                QMetaType::QString,     QMetaType::QByteArray};
    return types[kind];
}

// Gives the bytes a slot takes in fixed_. Dates take 8 because Put stores the Julian day as
// qint64, and times take 4 as milliseconds of the day in qint32. Stamps, blobs and variants live
// in their own vectors and take 0, so Reserve leaves fixed_ alone for them.
int WidthOf(int kind) {
    switch (kind) {
    case kInt:
    case kTime:
        return 4;
    case kInt64:
    case kDouble:
    case kDate:
    case kText: // offset and length in the pool
        return 8;
    case kBool:
        return 1;
    default:
        return 0;
    }
}

// Reads the variant's storage as T with no conversion, so callers first make sure the variant
// holds exactly T (through Unboxed or a metaType id test).
template <typename T> const T& Held(const QVariant& v) {
    return *static_cast<const T*>(v.constData());
}

// Gives a three-way result of -1, 0 or 1; for example, Order(3, 7) gives -1.
template <typename T> int Order(T x, T y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A pool past this size keeps further texts boxed (its references are 32-bit).
constexpr size_t kPoolLimit = 0xfffffff0u;

} // namespace

// unboxedType_ and width_ both derive from kind_, which the header declares first, so it is
// initialised before them.
TColumnStore::TColumnStore(TFieldType type)
    : kind_(KindOf(type)), unboxedType_(QMetaType(MetaTypeOf(kind_)).iface()), width_(WidthOf(kind_)) {}

// Types not listed here, ftUnknown and ftDataSet among them, fall to kVariant, which keeps each
// QVariant as it came.
int TColumnStore::KindOf(TFieldType type) {
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return kText;
    case ftSmallint:
    case ftInteger:
        return kInt;
    case ftLargeint:
        return kInt64;
    case ftBoolean:
        return kBool;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return kDouble;
    case ftDate:
        return kDate;
    case ftTime:
        return kTime;
    case ftDateTime:
    case ftTimeStamp:
        return kStamp;
    case ftBlob:
        return kBytes;
    case ftUnknown:
    case ftDataSet:
        break;
    }
    return kVariant;
}

// Returns the offset where the text starts. Texts have no terminator, so a text is found only by
// its offset and length. For example, in a pool of 10 characters, appending 3 returns 10 and End
// becomes 13.
quint32 TTextPool::Append(const char16_t* text, quint32 length) {
    const quint32 offset = End();
    // The room doubles as the pool grows (a large pool's by remapping, without copying).
    if (chars_.size() + length > chars_.capacity())
        chars_.reserve(std::max({chars_.size() + length, chars_.capacity() * 2, size_t(64)}));
    chars_.append(text, length);
    return offset;
}

// bits_ holds two words per 64 slots, the null word and then the boxed word. The loop appends only
// the pairs that are missing, so existing bits keep their values. For example, count 130 needs 3
// pairs, so bits_ reaches 6 entries.
void TColumnStore::Reserve(int count) {
    const size_t words = (size_t(count) + 63) / 64;
    // Slots past the last one are null: new words start with every null bit set.
    for (size_t w = bits_.size() / 2; w < words; ++w) {
        bits_.resize(w * 2 + 1, ~quint64(0));
        // The boxed word of a new pair starts clear, because no slot in it holds a boxed value.
        bits_.resize(w * 2 + 2, 0);
    }
    // fixed_ is addressed as slot * width_, so it must cover every slot up to the capacity.
    if (width_) fixed_.resize(size_t(count) * size_t(width_));
    if (kind_ == kStamp) stamps_.resize(count);
    if (kind_ == kBytes) bytes_.resize(size_t(count));
    if (kind_ == kVariant) variants_.resize(size_t(count));
    capacity_ = count;
}

// A small result set takes one allocation a vector; a growing one doubles its room.
void TColumnStore::Grow(int count) {
    // For example, a capacity of 100 and a count of 101 give room for 200 slots, and a first
    // Resize to 5 gives 16.
    const int room = std::max({count, capacity_ * 2, 16});
    bits_.reserve((size_t(room) + 63) / 64 * 2); // Reserve widens the bits a word at a time
    Reserve(room);
}

void TColumnStore::Squeeze() {
    // The room past the last slot goes; its null bits stay set in the last word.
    const size_t words = (size_t(slots_) + 63) / 64;
    bits_.resize(words * 2);
    bits_.shrink_to_fit();
    if (width_) fixed_.resize(size_t(slots_) * size_t(width_));
    if (kind_ == kStamp) stamps_.resize(slots_);
    if (kind_ == kBytes) bytes_.resize(size_t(slots_));
    if (kind_ == kVariant) variants_.resize(size_t(slots_));
    // After this, capacity_ equals slots_, so the next Resize past it goes through Grow again.
    capacity_ = slots_;
    fixed_.shrink_to_fit();
    pool_.Squeeze();
    stamps_.squeeze();
    bytes_.shrink_to_fit();
    variants_.shrink_to_fit();
}

// Only a pool held in mapped storage gives back its spare room; a small pool keeps it.
void TColumnStore::SqueezeTexts() {
    if (pool_.Large()) pool_.Squeeze();
}

// memcpy reads the value whatever the alignment of the slot's bytes. T must match the kind's
// width_, for example qint64 for kInt64 at width 8.
template <typename T> T TColumnStore::Fixed(int slot) const {
    T v;
    std::memcpy(&v, fixed_.data() + size_t(slot) * size_t(width_), sizeof(T));
    return v;
}

template <typename T> void TColumnStore::SetFixed(int slot, T value) {
    std::memcpy(fixed_.data() + size_t(slot) * size_t(width_), &value, sizeof(T));
}

// A kText slot's 8 bytes in fixed_ hold this offset-and-length pair.
TColumnStore::TTextRef TColumnStore::TextRef(int slot) const {
    return Fixed<TTextRef>(slot);
}

bool TColumnStore::Unboxed(const QVariant& v) const {
    // Read off the QVariant without a call (a fetch asks this of every value).
    const QVariant::Private& held = v.data_ptr();
    // A variant of another type, or a null value of the right type, is kept boxed.
    if (held.typeInterface() != unboxedType_ || held.is_null) return false;
    switch (kind_) {
    // Invalid dates and times are kept boxed, because the Julian-day and millisecond forms would
    // not give them back as they were.
    case kDate:
        return Held<QDate>(v).isValid();
    case kTime:
        return Held<QTime>(v).isValid();
    case kText:
        // Keeps the pool's end below kPoolLimit. For example, with the pool at kPoolLimit - 5, a
        // text of 5 characters goes boxed and a text of 4 goes into the pool.
        return size_t(pool_.End()) + size_t(Held<QString>(v).size()) < kPoolLimit;
    default:
        return true;
    }
}

// Leaves the slot null and unboxed. Text characters stay in the pool and are only counted in
// garbage_, while stamps, blobs and variants drop their data at once.
void TColumnStore::ClearSlot(int slot) {
    if (Boxed(slot)) {
        boxedValues_.remove(slot);
        SetBit(kBoxedBits, slot, false);
    } else if (!IsNull(slot)) {
        switch (kind_) {
        case kText: {
            const TTextRef ref = TextRef(slot);
            // A null QString took no pool characters, so there is nothing to count.
            if (ref.Offset != kNullText) garbage_ += ref.Length;
            break;
        }
        case kStamp:
            stamps_[slot] = QDateTime();
            break;
        case kBytes:
            bytes_[size_t(slot)] = QByteArray();
            break;
        case kVariant:
            variants_[size_t(slot)] = QVariant();
            break;
        default:
            break;
        }
    }
    SetBit(kNullBits, slot, true);
}

// Compacts once more than 65536 pool characters are unused and they make up over half the pool.
// For example, a pool of 200000 with 120000 unused compacts, and one with 90000 unused does not.
void TColumnStore::Release(int slot) {
    ClearSlot(slot);
    if (garbage_ > 65536 && size_t(garbage_) * 2 > size_t(pool_.End())) CompactPool();
}

// A null QString is kept as kNullText. An empty but non-null one takes a pool offset with length
// 0, so ReadText can give either back.
void TColumnStore::StoreText(int slot, const QString& text) {
    if (text.isNull()) {
        SetFixed(slot, TTextRef{kNullText, 0});
        return;
    }
    const quint32 length = quint32(text.size());
    SetFixed(slot, TTextRef{pool_.Append(reinterpret_cast<const char16_t*>(text.constData()), length), length});
}

// Copies the text of every non-null, unboxed slot into a fresh pool in slot order and rewrites its
// offset, so characters no slot refers to are left behind.
void TColumnStore::CompactPool() {
    TTextPool pool;
    for (int s = 0; s < slots_; ++s) {
        if (IsNull(s) || Boxed(s)) continue;
        TTextRef ref = TextRef(s);
        if (ref.Offset == kNullText) continue;
        ref.Offset = pool.Append(pool_.At(ref.Offset), ref.Length);
        SetFixed(s, ref);
    }
    pool_ = std::move(pool);
    // Every character in the new pool is referenced, so the unused count restarts at zero.
    garbage_ = 0;
}

// ClearSlot runs first so that the previous text, stamp or boxed entry is released before the new
// value is written.
void TColumnStore::Set(int slot, const QVariant& v) {
    ClearSlot(slot);
    SetNew(slot, v);
}

// Skips ClearSlot, so the slot must still be null and unboxed. When Put stores nothing, the slot
// stays null.
void TColumnStore::SetNew(int slot, const QVariant& v) {
    if (Put(slot, v)) SetBit(kNullBits, slot, false);
}

// A kVariant column keeps every value whole. Other columns keep a value of their exact unboxed
// type in place, and any other value goes to boxedValues_ with its boxed bit set.
bool TColumnStore::Put(int slot, const QVariant& v) {
    if (!v.data_ptr().typeInterface()) return false; // no value: the slot stays null
    if (kind_ == kVariant) {
        variants_[size_t(slot)] = v;
        return true;
    }
    if (!Unboxed(v)) {
        SetBit(kBoxedBits, slot, true);
        boxedValues_.insert(slot, v);
        return true;
    }
    switch (kind_) {
    case kInt:
        SetFixed(slot, qint32(Held<int>(v)));
        break;
    case kInt64:
        SetFixed(slot, qint64(Held<qlonglong>(v)));
        break;
    case kBool:
        SetFixed(slot, quint8(Held<bool>(v) ? 1 : 0));
        break;
    case kDouble:
        SetFixed(slot, Held<double>(v));
        break;
    // The value is stored as the Julian day, which Get turns back into the same date.
    case kDate:
        SetFixed(slot, qint64(Held<QDate>(v).toJulianDay()));
        break;
    case kTime:
        SetFixed(slot, qint32(Held<QTime>(v).msecsSinceStartOfDay()));
        break;
    case kStamp:
        stamps_[slot] = Held<QDateTime>(v);
        break;
    case kText:
        StoreText(slot, Held<QString>(v));
        break;
    case kBytes:
        bytes_[size_t(slot)] = Held<QByteArray>(v);
        break;
    default:
        break;
    }
    return true;
}

// The kVariant case is tested before the boxed bit, because Put never boxes a value in a variant
// column.
QVariant TColumnStore::Get(int slot) const {
    if (IsNull(slot)) return QVariant();
    if (kind_ == kVariant) return variants_[size_t(slot)];
    if (Boxed(slot)) return boxedValues_.value(slot);
    switch (kind_) {
    case kInt:
        return QVariant(int(Fixed<qint32>(slot)));
    case kInt64:
        return QVariant(qlonglong(Fixed<qint64>(slot)));
    case kBool:
        return QVariant(Fixed<quint8>(slot) != 0);
    case kDouble:
        return QVariant(Fixed<double>(slot));
    case kDate:
        return QVariant(QDate::fromJulianDay(Fixed<qint64>(slot)));
    case kTime:
        return QVariant(QTime::fromMSecsSinceStartOfDay(Fixed<qint32>(slot)));
    case kStamp:
        return QVariant(stamps_[slot]);
    case kText: {
        QString text;
        ReadText(slot, text);
        return QVariant(text);
    }
    case kBytes:
        return QVariant(bytes_[size_t(slot)]);
    default:
        return QVariant();
    }
}

// A null reads as 0 and succeeds. A boxed value or a non-integer column fails, so the caller has
// to go through Get.
bool TColumnStore::ReadInt64(int slot, qint64& value) const {
    if (IsNull(slot)) {
        value = 0;
        return true;
    }
    if (!Plain(slot)) return false;
    if (kind_ == kInt)
        value = Fixed<qint32>(slot);
    else if (kind_ == kInt64)
        value = Fixed<qint64>(slot);
    else
        return false;
    return true;
}

// Doubles are read where they lie. Every other case goes through ReadInt64, so a null gives 0.0,
// an int or int64 column converts, and a boxed value or another kind fails.
bool TColumnStore::ReadDouble(int slot, double& value) const {
    if (kind_ == kDouble && !IsNull(slot) && Plain(slot)) {
        value = Fixed<double>(slot);
        return true;
    }
    qint64 whole; // a null, or an integer
    if (!ReadInt64(slot, whole)) return false;
    // Integers beyond 2^53 round to the nearest double; for example, 2^53 + 1 reads as 2^53.
    value = double(whole);
    return true;
}

bool TColumnStore::ReadText(int slot, QString& value) const {
    if (IsNull(slot)) {
        value = QString();
        return true;
    }
    if (kind_ != kText || !Plain(slot)) return false;
    // kNullText gives a null QString, and length 0 gives an empty, non-null one, matching what
    // StoreText kept.
    const TTextRef ref = TextRef(slot);
    if (ref.Offset == kNullText)
        value = QString();
    else if (ref.Length == 0)
        value = QString(QLatin1String(""));
    else
        value = QString(reinterpret_cast<const QChar*>(pool_.At(ref.Offset)), qsizetype(ref.Length));
    return true;
}

// The pointer refers into stamps_, so it holds only until stamps_ is resized or the slot is
// written again.
bool TColumnStore::ReadStamp(int slot, const QDateTime*& value) const {
    if (IsNull(slot)) {
        value = nullptr;
        return true;
    }
    if (kind_ != kStamp || !Plain(slot)) return false;
    value = &stamps_[slot];
    return true;
}

// The view points into the pool, so it lasts only until the pool grows or is compacted.
bool TColumnStore::Text(int slot, QStringView& text) const {
    if (kind_ != kText || IsNull(slot) || Boxed(slot)) return false;
    const TTextRef ref = TextRef(slot);
    text = ref.Offset == kNullText ? QStringView() : QStringView(pool_.At(ref.Offset), qsizetype(ref.Length));
    return true;
}

// When both slots hold unboxed values of a text, int, int64 or double column, the stored bytes are
// compared directly. Every other case, any null included, goes to CompareValues on the rebuilt
// variants.
int TColumnStore::Compare(int a, int b, bool caseInsensitive) const {
    if (!IsNull(a) && !IsNull(b) && !Boxed(a) && !Boxed(b)) {
        switch (kind_) {
        case kText: {
            QStringView x, y;
            Text(a, x);
            Text(b, y);
            return x.compare(y, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        }
        case kInt:
            return Order(Fixed<qint32>(a), Fixed<qint32>(b));
        case kInt64:
            return Order(Fixed<qint64>(a), Fixed<qint64>(b));
        case kDouble: {
            const double x = Fixed<double>(a), y = Fixed<double>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        default:
            break;
        }
    }
    return CompareValues(Get(a), Get(b), caseInsensitive);
}

int TColumnStore::CompareTo(int slot, const QVariant& v, bool caseInsensitive) const {
    // The fast path needs an argument of exactly the column's unboxed type that is not null. For
    // example, an int against an int column is compared directly, while a qlonglong goes through
    // CompareValues.
    if (!IsNull(slot) && !Boxed(slot) && v.metaType().id() == MetaTypeOf(kind_) && !v.isNull()) {
        switch (kind_) {
        case kText: {
            QStringView x;
            Text(slot, x);
            return x.compare(Held<QString>(v), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        }
        case kInt:
            // Both sides widen to 64 bits before they are compared.
            return Order(qint64(Fixed<qint32>(slot)), qint64(Held<int>(v)));
        case kInt64:
            return Order(Fixed<qint64>(slot), qint64(Held<qlonglong>(v)));
        case kDouble: {
            const double x = Fixed<double>(slot), y = Held<double>(v);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        default:
            break;
        }
    }
    return CompareValues(Get(slot), v, caseInsensitive);
}

// A pooled text is compared as a view without building a QString. A null or boxed slot, or an
// argument that is not a QString, compares Get's variant with QVariant ==.
bool TColumnStore::Equals(int slot, const QVariant& v) const {
    QStringView text;
    if (v.metaType().id() == QMetaType::QString && Text(slot, text)) return text == Held<QString>(v);
    return Get(slot) == v;
}

} // namespace dal
