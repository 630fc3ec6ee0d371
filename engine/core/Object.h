#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ash {

// A generational id: slot + generation; slot 0 means none. A slot's generation changes when its
// object is destroyed, so every id of the old object reads as absent from then on.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return slot != 0; }
    bool operator==(const ObjectId&) const = default;
};

// Base of everything a handle can name (game objects and components).
class Object {
public:
    Object();
    // A copy is a new object with its own id.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId instanceId() const { return id_; }

    // The live object behind an id, or null.
    static Object* Resolve(ObjectId id);
    // Number of live objects (diagnostics and tests).
    static size_t LiveCount();

protected:
    friend class Engine;
    // Makes every existing handle to this object read as absent while the object itself still exists
    // (its destruction has been decided and is being carried out).
    void Retire();

private:
    ObjectId id_;
};

}  // namespace ash
