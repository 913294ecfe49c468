/*
 * Gives each object a table slot while it lives, so a handle can be checked against the slot
 * without touching the object it named. Freed slots form a list threaded through nextFree, and
 * construction takes from that list before it grows the table.
 */
#include "platform/core/Object.h"

#include <cassert>
#include <vector>

namespace gloam {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

struct Table {
    std::vector<Slot> slots{1};  // slot 0 is never used: it is the empty handle
    uint32_t freeHead = 0;
    size_t live = 0;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

Object::Object() {
    Table& t = table();
    uint32_t index;
    if (t.freeHead != 0) {
        index = t.freeHead;
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    m_handle = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    Table& t = table();
    Slot& s = t.slots[m_handle.index];
    assert(s.object == this);
    s.object = nullptr;
    // Without this, a reused slot would answer to handles of its former object: handle {5, 1}
    // stops matching once slot 5 holds generation 2.
    ++s.generation;
    s.nextFree = t.freeHead;
    t.freeHead = m_handle.index;
    --t.live;
}

Object* Object::resolve(Handle h) {
    if (h.index == 0) return nullptr;
    const Table& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

size_t Object::liveCount() { return table().live; }

}  // namespace gloam
