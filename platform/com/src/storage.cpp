// A storage in memory: named streams that share their bytes with every stream opened on them.
#include "platform/com/storage.h"

#include <map>

namespace com {

namespace {

// Keeps one master stream per name. OpenStream hands out clones, which share the master's bytes
// but carry their own position. Operations on nested storages return E_NOTIMPL, and Commit and
// Revert do nothing because there is no backing store.
class MemoryStorage final : public Object<IStorage> {
public:
    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) override
    {
        if (!name || !out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        std::u16string key(name);
        // An existing name fails unless STGM_CREATE is set. With it, the name gets a new empty
        // stream, while streams already opened on the old one keep the old bytes.
        if (streams_.count(key) && !(mode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        ComPtr<IStream> stream;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive());
        if (FAILED(hr))
            return hr;
        // The map keeps one reference and the caller gets the other, so the returned stream is the
        // master itself and its writes are seen by later OpenStream calls.
        streams_[key] = stream;
        *out = stream.Detach();
        return S_OK;
    }
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** out) override
    {
        if (!name || !out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        auto it = streams_.find(name);
        if (it == streams_.end())
            return STG_E_FILENOTFOUND;
        // A clone shares the bytes and starts at the beginning.
        HRESULT hr = it->second->Clone(out);
        if (SUCCEEDED(hr)) {
            LARGE_INTEGER zero;
            zero.QuadPart = 0;
            (*out)->Seek(zero, STREAM_SEEK_SET, nullptr);
        }
        return hr;
    }
    HRESULT CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage**) override { return E_NOTIMPL; }
    HRESULT OpenStorage(LPCOLESTR, IStorage*, DWORD, SNB, DWORD, IStorage**) override { return E_NOTIMPL; }
    HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
    HRESULT MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return E_NOTIMPL; }
    HRESULT DestroyElement(LPCOLESTR name) override
    {
        if (!name)
            return STG_E_INVALIDPOINTER;
        // Only drops the map entry; streams already handed out keep their bytes.
        return streams_.erase(name) ? S_OK : STG_E_FILENOTFOUND;
    }
    HRESULT RenameElement(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*, const FILETIME*) override { return E_NOTIMPL; }
    HRESULT SetClass(REFCLSID clsid) override
    {
        clsid_ = clsid;
        return S_OK;
    }
    HRESULT SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
    // Reports no name, size or class; the class set by SetClass is read only through StorageClass.
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG();
        stat->type = STGTY_STORAGE;
        stat->grfMode = STGM_READWRITE;
        return S_OK;
    }

    // Public so that StorageClass can read it; it starts as the null GUID.
    CLSID clsid_ = IID_NULL;

private:
    std::map<std::u16string, ComPtr<IStream>> streams_;
};

} // namespace

HRESULT CreateMemoryStorage(IStorage** out)
{
    if (!out)
        return E_POINTER;
    return Object<IStorage>::Create<MemoryStorage>(nullptr, IID_IStorage, reinterpret_cast<void**>(out));
}

CLSID StorageClass(IStorage* storage)
{
    // Only storages made here record a class; any other answers CLSID_NULL.
    auto* memory = dynamic_cast<MemoryStorage*>(storage);
    return memory ? memory->clsid_ : IID_NULL;
}

} // namespace com
