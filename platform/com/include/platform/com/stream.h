// Persistence primitives: streams over memory and files, the persistence interfaces, property bags, and
// the stream form of VARIANT values.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/memory.h"

#include <map>
#include <string>
#include <vector>

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;

constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;

struct STATSTG {
    LPOLESTR pwcsName = nullptr; // CoTaskMemAlloc'ed, unless STATFLAG_NONAME
    DWORD type = STGTY_STREAM;
    ULARGE_INTEGER cbSize{};
    DWORD grfMode = 0;
};

struct ISequentialStream : IUnknown {
    static constexpr IID kIID = com::Guid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    static constexpr IID kIID = com::Guid("{0000000C-0000-0000-C000-000000000046}");
    using Base = ISequentialStream;
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** out) = 0;

protected:
    ~IStream() = default;
};
using LPSTREAM = IStream*;

struct IPersist : IUnknown {
    static constexpr IID kIID = com::Guid("{0000010C-0000-0000-C000-000000000046}");
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistStream : IPersist {
    static constexpr IID kIID = com::Guid("{00000109-0000-0000-C000-000000000046}");
    using Base = IPersist;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;

protected:
    ~IPersistStream() = default;
};

struct IPersistStreamInit : IPersist {
    static constexpr IID kIID = com::Guid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
    using Base = IPersist;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

struct IErrorLog : IUnknown {
    static constexpr IID kIID = com::Guid("{3127CA40-446E-11CE-8135-00AA004BB851}");
    virtual HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* info) = 0;

protected:
    ~IErrorLog() = default;
};

struct IPropertyBag : IUnknown {
    static constexpr IID kIID = com::Guid("{55272A00-42CB-11CE-8135-00AA004BB851}");
    // value->vt other than VT_EMPTY asks for that type. E_INVALIDARG for a property the bag lacks.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

struct IPersistPropertyBag : IPersist {
    static constexpr IID kIID = com::Guid("{37D84F60-42CB-11CE-8135-00AA004BB851}");
    using Base = IPersist;
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
    virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) = 0;

protected:
    ~IPersistPropertyBag() = default;
};

inline constexpr IID IID_IStream = IStream::kIID;
inline constexpr IID IID_IPersistStreamInit = IPersistStreamInit::kIID;
inline constexpr IID IID_IPersistPropertyBag = IPersistPropertyBag::kIID;
inline constexpr IID IID_IPropertyBag = IPropertyBag::kIID;

// A growable stream in memory: empty for a null block, else starting with a copy of the bytes of a
// GlobalAlloc block (E_INVALIDARG for memory that is not a live global block). Writes grow the
// stream, not the block. With `deleteOnRelease` the block is freed when the last stream over it
// (clones included) is released.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out);
// A stream over a file reached through the path mapper: STGM_READ opens an existing file,
// STGM_WRITE or STGM_READWRITE with STGM_CREATE creates or truncates it.
HRESULT SHCreateStreamOnFileA(LPCSTR path, DWORD mode, IStream** out);

namespace com {

// A memory stream over a copy of `size` bytes.
HRESULT CreateStreamOnMemory(const void* data, size_t size, IStream** out);
// The whole content of a stream (from position 0), without moving its position.
std::vector<uint8_t> StreamContent(IStream* stream);

// Stream form of a value (little-endian): VARTYPE, then the payload: fixed-size numbers by their size;
// a BSTR as a 32-bit byte count (0xFFFFFFFF for null) and its UTF-16 units; an object (VT_UNKNOWN or
// VT_DISPATCH) as its CLSID (CLSID_NULL for null) followed by what its IPersistStream::Save writes.
// The only object class a stream carries is the font object (CLSID_StdFont): any other is
// DISP_E_BADVARTYPE, writing and reading, so stored data never makes the layer create another class.
// Readers check every length against the stream and leave *value unchanged on failure.
HRESULT WriteVariant(IStream* stream, const VARIANT& value);
HRESULT ReadVariant(IStream* stream, VARIANT* value);

// A property bag in memory: names without regard to case, values kept as copies (a font object as its
// saved stream form, so later changes to it do not change what was written; other objects by
// reference).
class PropertyBag final : public Object<IPropertyBag> {
public:
    static ComPtr<PropertyBag> Make();
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;
    // Names in the order they were first written.
    std::vector<std::u16string> Names() const;
    size_t Size() const { return entries_.size(); }

private:
    PropertyBag() = default;
    friend class Object<IPropertyBag>;
    struct Entry {
        std::u16string name;
        Variant value;       // a plain value
        CLSID objectClass{}; // for objects
        std::vector<uint8_t> objectData;
        bool isObject = false;
        VARTYPE objectVt = VT_EMPTY;
    };
    Entry* Find(std::u16string_view name);
    std::vector<Entry> entries_;
};

} // namespace com
