/*
 * Frees objects after taking their handles out of the handle table, and counts the live objects
 * reached through that table that are not stock ones.
 */
#include "objects.h"

#include "platform/gdi.h"

namespace gdi {

void DestroyObject(Object* object)
{
    if (!object)
        return;
    handles::Remove(object->handle, handles::Kind::GdiObject);
    delete object;
}

int LiveObjectCount()
{
    int count = 0;
    for (void* handle : handles::Live(handles::Kind::GdiObject)) {
        Object* object = LookupHandle(handle);
        if (object && !object->stock)
            ++count;
    }
    return count;
}

} // namespace gdi
