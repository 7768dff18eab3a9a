// Structured storage as embedding containers hand it to objects: a storage of named streams, the
// persistence interface over it, and a storage that lives in memory.
#pragma once

#include "platform/com/stream.h"

struct IEnumSTATSTG;
struct FILETIME;
using SNB = LPOLESTR*;

constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeHresult(0x80030050);
constexpr DWORD STGTY_STORAGE = 1;

struct IStorage : IUnknown {
    static constexpr IID kIID = com::Guid("{0000000B-0000-0000-C000-000000000046}");
    // STGM_CREATE replaces a stream of that name; without it an existing name fails with
    // STG_E_FILEALREADYEXISTS.
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** out) = 0;
    // STG_E_FILENOTFOUND for a name the storage lacks.
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) = 0;
    virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStorage** out) = 0;
    virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                                IStorage** out) = 0;
    virtual HRESULT CopyTo(DWORD excludeCount, const IID* exclude, SNB excludeNames, IStorage* target) = 0;
    virtual HRESULT MoveElementTo(LPCOLESTR name, IStorage* target, LPCOLESTR newName, DWORD flags) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** out) = 0;
    virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
    virtual HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) = 0;
    virtual HRESULT SetElementTimes(LPCOLESTR name, const FILETIME* created, const FILETIME* accessed,
                                    const FILETIME* modified) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

protected:
    ~IStorage() = default;
};

struct IPersistStorage : IPersist {
    static constexpr IID kIID = com::Guid("{0000010A-0000-0000-C000-000000000046}");
    using Base = IPersist;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;

protected:
    ~IPersistStorage() = default;
};

inline constexpr IID IID_IStorage = IStorage::kIID;
inline constexpr IID IID_IPersistStorage = IPersistStorage::kIID;

namespace com {

// A new, empty storage in memory holding streams only (sub-storages, enumeration, renames and
// element times are not offered: E_NOTIMPL). Opening a stream gives the stored stream itself, rewound.
HRESULT CreateMemoryStorage(IStorage** out);
// The class SetClass recorded (CLSID_NULL when none), for callers that check what was saved.
CLSID StorageClass(IStorage* storage);

} // namespace com
