#include "platform/data/pod_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace dal::pod_memory {

namespace {

constexpr size_t kMapped = size_t(256) << 10; // rooms from here on are mapped on their own
constexpr size_t kHuge = size_t(2) << 20;     // a huge page
constexpr size_t kPage = 4096;

std::atomic<qint64> gMapped{0};

void* Map(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE); // a hint: without huge pages the room works as well
    gMapped += qint64(bytes);
    return p;
}

} // namespace

bool IsMapped(size_t bytes) {
    return bytes >= kMapped;
}

size_t RoomFor(size_t bytes, bool exact) {
    if (!IsMapped(bytes)) return bytes;
    // A growing room takes whole huge pages; one fitted to its values, whole pages.
    const size_t unit = exact ? kPage : kHuge;
    return (bytes + unit - 1) / unit * unit;
}

void* Reallocate(void* old, size_t oldBytes, size_t newBytes, size_t usedBytes) {
    usedBytes = std::min(usedBytes, newBytes);
    if (newBytes == 0) {
        Release(old, oldBytes);
        return nullptr;
    }
    if (!IsMapped(oldBytes) && !IsMapped(newBytes)) {
        void* p = std::realloc(old, newBytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    if (IsMapped(oldBytes) && IsMapped(newBytes)) {
        void* p = mremap(old, oldBytes, newBytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) throw std::bad_alloc();
        madvise(p, newBytes, MADV_HUGEPAGE);
        gMapped += qint64(newBytes) - qint64(oldBytes);
        return p;
    }
    // Across the line: a new room of the other kind and the values copied (at most 2 MB of them).
    void* p = IsMapped(newBytes) ? Map(newBytes) : std::malloc(newBytes);
    if (!p) throw std::bad_alloc();
    if (usedBytes) std::memcpy(p, old, usedBytes);
    Release(old, oldBytes);
    return p;
}

void Release(void* p, size_t bytes) {
    if (!p) return;
    if (IsMapped(bytes)) {
        munmap(p, bytes);
        gMapped -= qint64(bytes);
    } else {
        std::free(p);
    }
}

qint64 MappedBytes() {
    return gMapped.load();
}

} // namespace dal::pod_memory
