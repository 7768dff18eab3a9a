#include "objects.h"

#include "platform/gdi.h"

#include <unordered_map>

namespace gdi {
namespace {
// Never destroyed: objects that live until the process ends (stock objects, cached brushes) stay
// reachable through it, also while other static objects are torn down.
std::unordered_map<const void*, Object*>& Table() {
    static auto* table = new std::unordered_map<const void*, Object*>;
    return *table;
}
} // namespace

void RegisterHandle(void* handle, Object* object) { Table()[handle] = object; }

void* NewHandle() {
    // Far from any address the heap gives out, and a multiple of 16 like one.
    static uintptr_t made = 0;
    return reinterpret_cast<void*>((uintptr_t(3) << 44) + 16 * ++made);
}

void UnregisterHandle(void* handle) { Table().erase(handle); }

Object* LookupHandle(const void* handle) {
    if (!handle)
        return nullptr;
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second;
}

void DestroyObject(Object* object) {
    if (!object)
        return;
    Table().erase(object->handle);
    delete object;
}

int LiveObjectCount() {
    int count = 0;
    for (auto& [handle, object] : Table())
        if (!object->stock)
            ++count;
    return count;
}

} // namespace gdi
