// The one table of opaque handles: every layer that gives callers a handle to an object of its
// own (graphics objects, menus, windows, registry keys, surfaces, volumes...) enters the object
// here and looks it up on every call.
//
// A handle is a serial number from one process-wide 32-bit counter, never given out twice while
// the process runs: when the counter wraps it skips the serials still live. Each entry carries the
// kind of its object, so a handle of one kind passed where another is expected finds nothing. A
// stale handle (its object removed), a foreign one (another kind, or an address) and one never
// given out all fail alike: Find and Remove return null. Lookup is a hash probe, O(1).
//
// Handle values are far from any heap address and from the constants that the Windows-style
// interfaces reserve (small integers, the predefined registry keys), are multiples of 16 like an
// allocation, and are never dereferenced. All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace handles {

// What an entry's object is. One value per registry; a layer with several object types of its own
// under one interface (the graphics objects) may enter them all under one kind and tell them apart
// itself.
enum class Kind : uint8_t {
    GdiObject,
    Menu,
    AcceleratorTable,
    ImageList,
    Window,
    RegistryKey,
    Module,
    Surface,
    LabelVolume,
    FontStyleVolume,
    IconVolume,
    LineStyleVolume,
    FillingVolume,
    AnimationList,
    ClassObjectCookie,
    GlobeModel,
};

// Enters `object` (not null) under a new handle of `kind`. Null when the table cannot grow (out of
// memory, or every serial live).
void* Add(Kind kind, void* object) noexcept;

// The object behind a live handle of `kind`; null for any other handle.
void* Find(const void* handle, Kind kind) noexcept;

// Removes a live handle of `kind` and returns its object (which the caller frees); null, and
// nothing removed, for any other handle. The handle is never given out again.
void* Remove(const void* handle, Kind kind) noexcept;

// The live handles of `kind`, in no particular order: for counting and for tearing a layer down.
std::vector<void*> Live(Kind kind);

// For interfaces whose handles are 32-bit numbers (class object cookies): the serial inside a
// handle (0 for null or a value that is not a handle's) and the handle value of a serial.
uint32_t Serial(const void* handle) noexcept;
void* FromSerial(uint32_t serial) noexcept;

// Typed forms: handles are typed as the interface declares them (HPEN, HKEY, Surface*...).
template <class H, class T> H AddAs(Kind kind, T* object) noexcept { return static_cast<H>(Add(kind, object)); }

template <class T> T* FindAs(const void* handle, Kind kind) noexcept { return static_cast<T*>(Find(handle, kind)); }

template <class T> T* RemoveAs(const void* handle, Kind kind) noexcept { return static_cast<T*>(Remove(handle, kind)); }

// Tests only: the serial the counter gives next (0 stands for the wrap back to 1), so that the
// wrap can be exercised without four billion calls.
void SetNextSerialForTesting(uint32_t serial) noexcept;

} // namespace handles
