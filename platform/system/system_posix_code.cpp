// Code pages for run-time machine code.

#include "platform/system/system.h"

#include <atomic>
#include <sys/mman.h>
#include <unistd.h>

namespace sys {

namespace {

// The live ranges, kept where a fault handler can read them without a lock:
// records are claimed and released with atomic stores and never freed, so a
// reader walking the list never meets freed memory.
struct CodeRange {
    // 0 marks a record as free for reuse by AddRange.
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> size{0};
    // Set before the record is published and fixed afterwards, so readers can follow it without
    // atomics.
    CodeRange *next = nullptr;
};

std::atomic<CodeRange *> g_Ranges{nullptr};

size_t PageRounded(size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 1 becomes 4096 and 4097 becomes 8192.
    return (size + page - 1) / page * page;
}

void AddRange(void *pages, size_t size) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(pages);
    for (CodeRange *r = g_Ranges.load(std::memory_order_acquire); r; r = r->next) {
        uintptr_t unused = 0;
        // The exchange claims a free record for one thread. Its size is still 0 until the next
        // store, so a reader in between matches no address.
        if (r->start.compare_exchange_strong(unused, start)) {
            r->size.store(size, std::memory_order_release);
            return;
        }
    }
    CodeRange *r = new CodeRange;
    r->start.store(start, std::memory_order_relaxed);
    r->size.store(size, std::memory_order_relaxed);
    r->next = g_Ranges.load(std::memory_order_relaxed);
    // The release publishes the fields filled in above. A failed exchange reloads r->next with the
    // current head, so the loop needs no body.
    while (!g_Ranges.compare_exchange_weak(r->next, r, std::memory_order_release))
        ;
}

void RemoveRange(void *pages) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(pages);
    for (CodeRange *r = g_Ranges.load(std::memory_order_acquire); r; r = r->next) {
        if (r->start.load(std::memory_order_acquire) == start) {
            // The size goes first: once start is 0 another thread may claim the record and store
            // its own size, which a later zero would wipe out.
            r->size.store(0, std::memory_order_release);
            r->start.store(0, std::memory_order_release);
            return;
        }
    }
}

bool Protect(void *pages, size_t size, int protection) {
    return pages && size && mprotect(pages, PageRounded(size), protection) == 0;
}

} // namespace

// Pages start out writable but not executable; SealCodePages must come before running the code.
// Null means a zero size or a failed mapping.
void *AllocateCodePages(size_t size) {
    if (size == 0)
        return nullptr;
    void *pages =
        mmap(nullptr, PageRounded(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    AddRange(pages, PageRounded(size));
    return pages;
}

bool SealCodePages(void *pages, size_t size) {
    return Protect(pages, size, PROT_READ | PROT_EXEC);
}

// The pages lose execute permission, so no thread may be running code in them until they are
// sealed again.
bool UnsealCodePages(void *pages, size_t size) {
    return Protect(pages, size, PROT_READ | PROT_WRITE);
}

void FreeCodePages(void *pages, size_t size) {
    if (!pages || !size)
        return;
    // Forgotten before unmapping: afterwards the kernel may give the same address to another
    // allocation, whose record would then be the one removed.
    RemoveRange(pages);
    munmap(pages, PageRounded(size));
}

bool IsInCodePages(const void *address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    for (CodeRange *r = g_Ranges.load(std::memory_order_acquire); r; r = r->next) {
        const uintptr_t start = r->start.load(std::memory_order_acquire);
        const size_t size = r->size.load(std::memory_order_acquire);
        // Subtracting avoids the overflow that start + size could have. For start 0x1000 and size
        // 0x2000, 0x2fff is inside and 0x3000 is not.
        if (start && a >= start && a - start < size)
            return true;
    }
    return false;
}

} // namespace sys
