#pragma once

#include <QtGlobal>
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace dal {

namespace pod_memory {
// Room for a buffer of plain values, old holding used bytes at the start. Small rooms come from malloc; rooms of
// 256 KB and more are mapped on their own, grow and shrink by remapping (never copied) and ask for huge pages,
// so that filling a large result set takes few page faults.
void* Reallocate(void* old, size_t oldBytes, size_t newBytes, size_t usedBytes);
void Release(void* p, size_t bytes);
// The room asked for, as it will be held: a large one rounded up to whole huge pages while it grows, to whole
// pages when exact (fitted to the values it keeps).
size_t RoomFor(size_t bytes, bool exact);
// Whether a room of that size is mapped on its own.
bool IsMapped(size_t bytes);
// Bytes held in mapped rooms now, which malloc's own counts do not see.
qint64 MappedBytes();
} // namespace pod_memory

// A growable array of plain values (see pod_memory): a large one grows and shrinks without copying its values.
template <typename T> class TPodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodBuffer() = default;
    TPodBuffer(const TPodBuffer& o) { CopyFrom(o); }
    TPodBuffer(TPodBuffer&& o) noexcept { Swap(o); }
    TPodBuffer& operator=(const TPodBuffer& o) {
        if (this != &o) {
            TPodBuffer copy(o);
            Swap(copy);
        }
        return *this;
    }
    TPodBuffer& operator=(TPodBuffer&& o) noexcept {
        Swap(o);
        return *this;
    }
    ~TPodBuffer() { pod_memory::Release(p_, capacity_ * sizeof(T)); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    T& operator[](size_t i) { return p_[i]; }
    const T& operator[](size_t i) const { return p_[i]; }
    T& at(size_t i) {
        if (i >= size_) throw std::out_of_range("TPodBuffer::at");
        return p_[i];
    }
    const T& at(size_t i) const { return const_cast<TPodBuffer*>(this)->at(i); }
    T& back() { return p_[size_ - 1]; }
    T* begin() { return p_; }
    T* end() { return p_ + size_; }
    const T* begin() const { return p_; }
    const T* end() const { return p_ + size_; }
    void reserve(size_t n) {
        if (n > capacity_) SetCapacity(n, false);
    }
    // New elements take the value fill.
    void resize(size_t n, T fill = T()) {
        reserve(n);
        for (size_t i = size_; i < n; ++i)
            p_[i] = fill;
        size_ = n;
    }
    // The room doubles as the buffer grows (a large one's by remapping, without copying).
    void push_back(const T& value) {
        if (size_ == capacity_) reserve(std::max(capacity_ * 2, size_t(16)));
        p_[size_++] = value;
    }
    T* insert(T* at, const T& value) {
        const size_t i = size_t(at - p_);
        const T copy = value;
        push_back(copy);
        std::memmove(p_ + i + 1, p_ + i, (size_ - 1 - i) * sizeof(T));
        p_[i] = copy;
        return p_ + i;
    }
    T* erase(T* at) {
        std::memmove(at, at + 1, size_t(end() - at - 1) * sizeof(T));
        --size_;
        return at;
    }
    void clear() { size_ = 0; }
    void swap(TPodBuffer& o) noexcept { Swap(o); }
    void append(const T* values, size_t n) {
        reserve(size_ + n);
        if (n) std::memcpy(p_ + size_, values, n * sizeof(T));
        size_ += n;
    }
    bool mapped() const { return pod_memory::IsMapped(capacity_ * sizeof(T)); }
    void shrink_to_fit() {
        if (pod_memory::RoomFor(size_ * sizeof(T), true) < capacity_ * sizeof(T)) SetCapacity(size_, true);
    }

private:
    void SetCapacity(size_t n, bool exact) {
        const size_t bytes = pod_memory::RoomFor(n * sizeof(T), exact) / sizeof(T) * sizeof(T);
        p_ = static_cast<T*>(pod_memory::Reallocate(p_, capacity_ * sizeof(T), bytes, size_ * sizeof(T)));
        capacity_ = bytes / sizeof(T);
    }
    void CopyFrom(const TPodBuffer& o) {
        if (o.size_ == 0) return;
        SetCapacity(o.size_, true);
        std::memcpy(p_, o.p_, o.size_ * sizeof(T));
        size_ = o.size_;
    }
    void Swap(TPodBuffer& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
    }

    T* p_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace dal
