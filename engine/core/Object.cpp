/*
 * Hands out ids from one table of slots and turns them back into object pointers. Constructing an
 * object takes a slot; Retire() or the destructor frees it and raises its generation, so id {1, 1}
 * stops resolving and the slot's next object gets {1, 2}.
 */
#include "engine/core/Object.h"

namespace ash {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 is "none"
    std::vector<uint32_t> freeSlots;
    size_t live = 0;

    ObjectId Add(Object* o) {
        uint32_t s;
        if (!freeSlots.empty()) {
            s = freeSlots.back();
            freeSlots.pop_back();
        } else {
            s = static_cast<uint32_t>(slots.size());
            slots.push_back(Slot{});
        }
        slots[s].object = o;
        ++live;
        return ObjectId{s, slots[s].generation};
    }

    void Remove(ObjectId id) {
        if (id.slot == 0 || id.slot >= slots.size()) return;
        Slot& slot = slots[id.slot];
        // After Retire() the destructor comes here again; the stale generation keeps it from
        // removing a newer object in the same slot.
        if (slot.generation != id.generation || !slot.object) return;
        slot.object = nullptr;
        // Skips 0 on wrap-around, so a generation of 0 matches no slot.
        if (++slot.generation == 0) slot.generation = 1;
        freeSlots.push_back(id.slot);
        --live;
    }
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() : id_(Reg().Add(this)) {}

Object::Object(const Object&) : id_(Reg().Add(this)) {}

Object::~Object() { Reg().Remove(id_); }

void Object::Retire() { Reg().Remove(id_); }

Object* Object::Resolve(ObjectId id) {
    Registry& r = Reg();
    if (id.slot == 0 || id.slot >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() { return Reg().live; }

}  // namespace ash
