// The layer's objects and the table of live handles. A handle is a number from a counter, never
// given out twice while the process runs; every call looks it up before use, so a stale or foreign
// handle fails instead of reaching an object made later at the same address.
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
    // The handle callers hold.
    void* handle = nullptr;

private:
    Kind kind_;
};

void RegisterHandle(void* handle, Object* object);
// The next unused handle value.
void* NewHandle();
void UnregisterHandle(void* handle);
Object* LookupHandle(const void* handle);

// Creates an object and enters it in the table under a new handle.
template <class T, class... Args>
T* MakeObject(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->handle = NewHandle();
    RegisterHandle(object->handle, object);
    return object;
}

// The handle of an object, typed as the handles of its kind (never dereferenced).
template <class T>
T* HandleOf(T* object) {
    return object ? reinterpret_cast<T*>(object->handle) : nullptr;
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
