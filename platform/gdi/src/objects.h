// The layer's objects and the table of live handles. A handle is the address of its object; every
// call looks the address up before use, so a stale or foreign handle fails instead of crashing.
#pragma once

#include "platform/wingdi.h"

#include <memory>
#include <utility>

namespace gdi {

enum class Kind { Bitmap, Pen, Brush, Font, Region, DeviceContext };

class Object {
public:
    explicit Object(Kind kind) : kind_(kind) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Kind kind() const { return kind_; }
    // Stock objects live for the whole process: DeleteObject leaves them alone.
    bool stock = false;
    // Number of device contexts that have this object selected: such an object is not deleted.
    int selections = 0;
    // The address callers hold (the most derived object's).
    void* handle = nullptr;

private:
    Kind kind_;
};

void RegisterHandle(void* handle, Object* object);
void UnregisterHandle(void* handle);
Object* LookupHandle(const void* handle);

// Creates an object and enters its address in the table.
template <class T, class... Args>
T* MakeObject(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->handle = static_cast<void*>(object);
    RegisterHandle(object->handle, object);
    return object;
}

// Removes an object from the table and frees it.
void DestroyObject(Object* object);

// The live object of type T behind a handle, or null.
template <class T>
T* Lookup(const void* handle) {
    Object* object = LookupHandle(handle);
    if (!object || object->kind() != T::kKind)
        return nullptr;
    return static_cast<T*>(object);
}

} // namespace gdi
