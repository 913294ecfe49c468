// The counting allocator of the benchmark programs. The C allocator is replaced the way
// the C library allows it (a program that defines malloc, free, calloc and realloc gets them
// called by every library, the C library's own callers included); each counts, then hands
// the request to the C library's own allocator under its internal names. operator new and
// Bullet's hook count under their own kinds and go to the same place directly, so one
// allocation is counted once.

#include "CountingAllocator.h"

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#error "the benchmarks replace malloc, which a sanitizer replaces too: build them without one"
#endif

extern "C" {
// The C library's own entry points. Calling plain malloc from the replacements below would land
// back in them and recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t align, std::size_t size);
void __libc_free(void* p);
}

namespace {

struct Counters {
    std::atomic<uint64_t> operatorNew{0}, malloc{0}, calloc{0}, realloc{0}, aligned{0}, bullet{0};
    std::atomic<uint64_t> bytes{0};
};
// Constant-initialised: ready before any constructor of any library runs.
constinit Counters g_counts;

// Relaxed order is enough: each addition is atomic, so threads lose no counts, and nothing else is
// published through these counters. The size is the one requested, added before the allocation is
// tried, so a failed request counts too.
inline void count(std::atomic<uint64_t>& kind, std::size_t size) {
    kind.fetch_add(1, std::memory_order_relaxed);
    g_counts.bytes.fetch_add(size, std::memory_order_relaxed);
}

// Shared by every operator new below. An align of 0 means no special alignment and takes the plain
// path, as does anything up to max_align_t; where that is 16, a request for 64 goes to
// __libc_memalign. A zero size becomes 1 because operator new must return a non-null pointer, but
// only after counting, so it adds one call and no bytes.
void* newBlock(std::size_t size, std::size_t align) {
    count(g_counts.operatorNew, size);
    if (size == 0) size = 1;
    void* p = align > alignof(std::max_align_t) ? __libc_memalign(align, size) : __libc_malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void* bulletAlloc(std::size_t size) {
    count(g_counts.bullet, size);
    return __libc_malloc(size);
}
void bulletFree(void* p) { __libc_free(p); }

// The initialiser is run for its side effect: the hook is installed during static initialisation,
// before the benchmarks start. The bool only gives the lambda something to initialise.
const bool g_bulletCounted = [] {
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
    return true;
}();

// Clearing the lowest set bit leaves nothing only for a power of two: 8 & 7 is 0, while 12 & 11 is
// 8. Zero would pass that test, hence the separate check.
bool powerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    count(g_counts.malloc, size);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    // The product feeds only the byte tally. Both factors go on separately, which leaves the
    // overflow check to the C library.
    count(g_counts.calloc, n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    // Adds the whole new size, not the growth: taking a block from 100 to 150 bytes adds 150. The
    // byte total is therefore memory requested over time, not memory in use.
    count(g_counts.realloc, size);
    return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t align, std::size_t size) noexcept {
    count(g_counts.aligned, size);
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
    count(g_counts.aligned, size);
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
    // Refused before counting. With 8-byte pointers, 16 passes, 4 is no multiple of the pointer
    // size and 24 is no power of two. Errors are returned, and *out is written only on success.
    if (!powerOfTwo(align) || align % sizeof(void*) != 0) return EINVAL;
    count(g_counts.aligned, size);
    void* p = __libc_memalign(align, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

namespace gloam::bench {

// The operand must be the earlier snapshot, since the unsigned differences would wrap otherwise.
// The initialisers follow the declaration order of the fields.
AllocationCounts AllocationCounts::operator-(const AllocationCounts& e) const {
    return {operatorNew - e.operatorNew, malloc - e.malloc, calloc - e.calloc,
            realloc - e.realloc,         aligned - e.aligned, bullet - e.bullet};
}

AllocationCounts& AllocationCounts::operator+=(const AllocationCounts& m) {
    operatorNew += m.operatorNew;
    malloc += m.malloc;
    calloc += m.calloc;
    realloc += m.realloc;
    aligned += m.aligned;
    bullet += m.bullet;
    return *this;
}

// The counters are loaded one after another, so a thread allocating meanwhile may show in some and
// not in others.
AllocationCounts allocationCounts() {
    constexpr auto r = std::memory_order_relaxed;
    return {g_counts.operatorNew.load(r), g_counts.malloc.load(r), g_counts.calloc.load(r),
            g_counts.realloc.load(r),     g_counts.aligned.load(r), g_counts.bullet.load(r)};
}

uint64_t allocationCount() { return allocationCounts().total(); }
uint64_t allocatedBytes() { return g_counts.bytes.load(std::memory_order_relaxed); }

void reportAllocations(benchmark::State& state, const AllocationScope& scope, uint64_t frames, const char* name) {
    reportAllocations(state, scope.counts(), frames, name);  // counted before the counters allocate
}

// Works on counts already taken, so the strings and counter entries made here don't change the
// result. With 10 frames, 20 mallocs and 10 news give 3 in all, 2 for malloc and 1 for new. Zero
// frames divide by 1.
void reportAllocations(benchmark::State& state, const AllocationCounts& c, uint64_t frames, const char* name) {
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters[name] = static_cast<double>(c.total()) / n;
    const std::pair<const char*, uint64_t> kinds[] = {{"new", c.operatorNew}, {"malloc", c.malloc},
                                                      {"calloc", c.calloc},   {"realloc", c.realloc},
                                                      {"aligned", c.aligned}, {"bullet", c.bullet}};
    for (const auto& [kind, value] : kinds)
        if (value) state.counters[std::string(name) + "." + kind] = static_cast<double>(value) / n;
}

}  // namespace gloam::bench

void* operator new(std::size_t size) { return newBlock(size, 0); }
void* operator new[](std::size_t size) { return newBlock(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return newBlock(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return newBlock(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The exception must stop here, because leaving a noexcept function would end the program; the
    // caller gets null instead.
    try {
        return newBlock(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return newBlock(size, 0);
    } catch (...) {
        return nullptr;
    }
}
// Every form of delete can ignore size and alignment, since newBlock takes its memory from the C
// library's allocator on both paths and __libc_free accepts either kind.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
