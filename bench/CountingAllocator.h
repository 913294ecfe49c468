#pragma once
// Every benchmark program counts every heap allocation the process makes: the global
// operator new, the C allocator (malloc, calloc, realloc and the aligned ones, which SQLite,
// yaml-cpp, the C++ library and others call directly) and Bullet's own allocator hook. So
// a benchmark can report how many heap allocations one steady-state frame makes, wherever
// they come from.

#include <cstddef>
#include <cstdint>

namespace benchmark {
class State;
}

namespace gloam::bench {

// Calls of each allocating function since the program started. A realloc counts as one
// allocation, whatever it does (it may grow in place, but the caller cannot know).
struct AllocationCounts {
    uint64_t operatorNew = 0;
    uint64_t malloc = 0;
    uint64_t calloc = 0;
    uint64_t realloc = 0;
    uint64_t aligned = 0;  // aligned_alloc, posix_memalign, memalign
    uint64_t bullet = 0;   // through btAlignedAllocSetCustom

    uint64_t total() const { return operatorNew + malloc + calloc + realloc + aligned + bullet; }
    AllocationCounts operator-(const AllocationCounts& earlier) const;
    AllocationCounts& operator+=(const AllocationCounts& more);
};

AllocationCounts allocationCounts();
// Every allocation of any kind since the program started.
uint64_t allocationCount();
uint64_t allocatedBytes();

// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : m_start(allocationCounts()) {}
    uint64_t count() const { return allocationCount() - m_start.total(); }
    AllocationCounts counts() const { return allocationCounts() - m_start; }

private:
    AllocationCounts m_start;
};

// Writes the allocations per frame since `scope` began into the benchmark's counters:
// `name` for all of them and, for each kind that made any, `name` with the kind after it
// (allocs_per_frame.malloc, ...), so a non-zero figure says where to look. Read the scope
// before writing other counters (their entries allocate).
void reportAllocations(benchmark::State& state, const AllocationScope& scope, uint64_t frames,
                       const char* name = "allocs_per_frame");
// The same for counts gathered otherwise (the sum of several scopes).
void reportAllocations(benchmark::State& state, const AllocationCounts& counts, uint64_t frames,
                       const char* name = "allocs_per_frame");

}  // namespace gloam::bench
