#include "platform/handle_table.h"

#include <mutex>
#include <new>
#include <unordered_map>

namespace handles {
namespace {

// Handle values: kBase + 16 * serial. The base is far above any address the heap gives out and far
// from the reserved constants, so neither an address nor a constant is ever taken for a handle.
constexpr uintptr_t kBase = uintptr_t(3) << 44;
constexpr uintptr_t kStep = 16;

struct Entry {
    Kind kind;
    void* object;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<uint32_t, Entry> entries;
    uint32_t next = 1;
};

// Never destroyed: objects that live until the process ends (stock objects, cached brushes) stay
// reachable through it, also while other static objects are torn down. Built in place, so that
// making it allocates nothing and cannot fail.
Table& T()
{
    alignas(Table) static unsigned char storage[sizeof(Table)];
    static Table* table = new (storage) Table;
    return *table;
}

} // namespace

uint32_t Serial(const void* handle) noexcept
{
    const auto value = reinterpret_cast<uintptr_t>(handle);
    if (value <= kBase || (value - kBase) % kStep != 0 || (value - kBase) / kStep > UINT32_MAX)
        return 0;
    return uint32_t((value - kBase) / kStep);
}

void* FromSerial(uint32_t serial) noexcept
{
    return serial ? reinterpret_cast<void*>(kBase + kStep * serial) : nullptr;
}

void* Add(Kind kind, void* object) noexcept
{
    if (!object)
        return nullptr;
    Table& t = T();
    std::lock_guard lock(t.mutex);
    if (t.entries.size() >= UINT32_MAX)
        return nullptr;
    // Serial 0 is no handle; after a wrap, serials still live are skipped.
    uint32_t serial = t.next;
    while (serial == 0 || t.entries.count(serial))
        ++serial;
    try {
        t.entries.emplace(serial, Entry{kind, object});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    t.next = serial + 1;
    return FromSerial(serial);
}

void* Find(const void* handle, Kind kind) noexcept
{
    const uint32_t serial = Serial(handle);
    if (!serial)
        return nullptr;
    Table& t = T();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(serial);
    return it != t.entries.end() && it->second.kind == kind ? it->second.object : nullptr;
}

void* Remove(const void* handle, Kind kind) noexcept
{
    const uint32_t serial = Serial(handle);
    if (!serial)
        return nullptr;
    Table& t = T();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(serial);
    if (it == t.entries.end() || it->second.kind != kind)
        return nullptr;
    void* object = it->second.object;
    t.entries.erase(it);
    return object;
}

std::vector<void*> Live(Kind kind)
{
    Table& t = T();
    std::lock_guard lock(t.mutex);
    std::vector<void*> out;
    for (const auto& [serial, entry] : t.entries)
        if (entry.kind == kind)
            out.push_back(FromSerial(serial));
    return out;
}

void SetNextSerialForTesting(uint32_t serial) noexcept
{
    Table& t = T();
    std::lock_guard lock(t.mutex);
    t.next = serial;
}

} // namespace handles
