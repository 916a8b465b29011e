// Identity for everything code may lose track of: scene objects and components.
// An Object registers in a slot table; a Ref<T> is a (slot, generation) pair that
// reads as null once its target is gone and never dangles. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

struct ObjectId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // Unique for the run, stable for dumps and hashing.
    std::uint64_t instanceId() const { return (std::uint64_t(id_.generation) << 32) | id_.slot; }

    // Inline: every Ref read asks it.
    static bool isAlive(ObjectId id);

private:
    ObjectId id_;
};

namespace detail {
// The generation of every slot, as Object's table holds it now (the table only grows).
struct SlotGenerations {
    const std::uint32_t* data = nullptr;
    std::size_t size = 0;
};
extern SlotGenerations gSlotGenerations;
}  // namespace detail

inline bool Object::isAlive(ObjectId id) {
    const detail::SlotGenerations& slots = detail::gSlotGenerations;
    return id.slot < slots.size && slots.data[id.slot] == id.generation;
}

// Weak handle to an Object (or anything derived from it).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return Object::isAlive(id_) ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { *this = Ref(); }

private:
    T* target_ = nullptr;
    ObjectId id_;
};

}  // namespace eng
