#pragma once
// Every benchmark program replaces the global operator new/delete with counting versions,
// so a benchmark can report how many heap allocations one steady-state frame makes.

#include <cstddef>
#include <cstdint>

namespace gloam::bench {

// Allocations (calls of any operator new) since the program started.
uint64_t allocationCount();
uint64_t allocatedBytes();

// Counts the allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : m_start(allocationCount()) {}
    uint64_t count() const { return allocationCount() - m_start; }

private:
    uint64_t m_start;
};

}  // namespace gloam::bench
