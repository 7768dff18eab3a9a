#include "objects.h"

#include "platform/gdi.h"

#include <unordered_map>

namespace gdi {
namespace {
std::unordered_map<const void*, Object*>& Table() {
    static std::unordered_map<const void*, Object*> table;
    return table;
}
} // namespace

void RegisterHandle(void* handle, Object* object) { Table()[handle] = object; }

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
