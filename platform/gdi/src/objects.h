// The layer's objects and their handles. Every object is entered in platform/base's handle table,
// and every call looks its handle up before use, so a stale or foreign handle fails instead of
// reaching an object made later at the same address.
#pragma once

#include "platform/handle_table.h"
#include "platform/wingdi.h"

#include <memory>
#include <new>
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

// The live object behind a handle of any graphics kind, or null.
inline Object* LookupHandle(const void* handle) { return handles::FindAs<Object>(handle, handles::Kind::GdiObject); }

// Creates an object and enters it in the table under a new handle; throws std::bad_alloc when
// either cannot be made, as `new` does.
template <class T, class... Args> T* MakeObject(Args&&... args)
{
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    object->handle = handles::Add(handles::Kind::GdiObject, static_cast<Object*>(object.get()));
    if (!object->handle)
        throw std::bad_alloc();
    return object.release();
}

// The handle of an object, typed as the handles of its kind (never dereferenced).
template <class T> T* HandleOf(T* object) { return object ? reinterpret_cast<T*>(object->handle) : nullptr; }

// Removes an object from the table and frees it.
void DestroyObject(Object* object);

// The live object of type T behind a handle, or null.
template <class T> T* Lookup(const void* handle)
{
    Object* object = LookupHandle(handle);
    if (!object || object->kind() != T::kKind)
        return nullptr;
    return static_cast<T*>(object);
}

} // namespace gdi
