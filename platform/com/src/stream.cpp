/*
 * Provides IStream over memory and over files, plus a binary format for VARIANTs and an in-memory
 * property bag built on it. MemoryStream keeps its bytes in a shared vector, so clones and streams
 * wrapping a copied HGLOBAL see the same data while each keeps its own position. FileStream wraps
 * a stdio FILE and reopens its path for clones. WriteVariant and ReadVariant store a VARTYPE then
 * a fixed-size payload, a length-prefixed BSTR, or an object as a CLSID plus its IPersistStream
 * data. PropertyBag turns objects into such byte snapshots on Write and rebuilds them on Read.
 */
#include "platform/com/stream.h"

#include "platform/ansi.h"
#include "platform/com/font.h"
#include "platform/com/runtime.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/winerror.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using com::ComPtr;
using com::Object;

// pos_ belongs to this object while data_ may be shared with clones. pos_ may lie past the end
// after a Seek; Read then returns 0 bytes, and Write first grows the vector up to the write.
class MemoryStream final : public Object<IStream> {
public:
    explicit MemoryStream(std::shared_ptr<std::vector<uint8_t>> data) : data_(std::move(data)) {}

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        // Example: with size 10, pos_ 8 and count 5, n is 2; with pos_ 12, n is 0 and the call
        // still returns S_OK.
        size_t n = pos_ < data_->size() ? std::min<size_t>(count, data_->size() - pos_) : 0;
        if (n)
            std::memcpy(buffer, data_->data() + pos_, n);
        pos_ += n;
        if (read)
            *read = ULONG(n);
        return S_OK;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        // Growth fills any gap between the old end and pos_ with zero bytes; an allocation failure
        // becomes STG_E_MEDIUMFULL with nothing written.
        if (pos_ + count > data_->size()) {
            try {
                data_->resize(pos_ + count);
            } catch (const std::bad_alloc&) {
                return STG_E_MEDIUMFULL;
            }
        }
        if (count)
            std::memcpy(data_->data() + pos_, buffer, count);
        pos_ += count;
        if (written)
            *written = count;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = int64_t(pos_);
            break;
        case STREAM_SEEK_END:
            base = int64_t(data_->size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // Negative targets are rejected, and a positive move that wraps below its base is treated
        // as invalid. Seeking past the end is allowed and does not change the size.
        int64_t to = base + move.QuadPart;
        if (to < 0 || (move.QuadPart > 0 && to < base))
            return STG_E_INVALIDFUNCTION;
        pos_ = size_t(to);
        if (newPosition)
            newPosition->QuadPart = pos_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        // Sizes above 2^40 bytes are refused before resize is tried; pos_ is left as it is.
        if (size.QuadPart > (uint64_t(1) << 40))
            return STG_E_MEDIUMFULL;
        try {
            data_->resize(size_t(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        if (!target)
            return STG_E_INVALIDPOINTER;
        // Copies at most count bytes from pos_ and advances pos_ by all of them, even if the
        // target accepts fewer. read reports the bytes taken, and written reports what the target
        // accepted.
        size_t n = pos_ < data_->size() ? size_t(std::min<uint64_t>(count.QuadPart, data_->size() - pos_)) : 0;
        std::vector<uint8_t> chunk(data_->begin() + ptrdiff_t(pos_), data_->begin() + ptrdiff_t(pos_ + n));
        pos_ += n;
        ULONG done = 0;
        HRESULT hr = chunk.empty() ? S_OK : target->Write(chunk.data(), ULONG(chunk.size()), &done);
        if (read)
            read->QuadPart = n;
        if (written)
            written->QuadPart = done;
        return hr;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG();
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = data_->size();
        stat->grfMode = STGM_READWRITE;
        return S_OK;
    }
    // The clone gets the same shared vector and the current position, so writes through either one
    // are seen by both.
    HRESULT Clone(IStream** out) override
    {
        if (!out)
            return STG_E_INVALIDPOINTER;
        HRESULT hr = Create<MemoryStream>(nullptr, IID_IStream, reinterpret_cast<void**>(out), data_);
        if (SUCCEEDED(hr))
            static_cast<MemoryStream*>(*out)->pos_ = pos_;
        return hr;
    }

private:
    std::shared_ptr<std::vector<uint8_t>> data_;
    size_t pos_ = 0;
};

// Wraps an open stdio FILE and closes it on destruction. path_ lets Clone open a second handle
// with its own position. mode_ keeps the STGM flags, whose low two bits give the access.
class FileStream final : public Object<IStream> {
public:
    FileStream(std::FILE* f, std::string path, DWORD mode) : f_(f), path_(std::move(path)), mode_(mode) {}
    ~FileStream() override
    {
        if (f_)
            std::fclose(f_);
    }
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        size_t n = count ? std::fread(buffer, 1, count, f_) : 0;
        if (read)
            *read = ULONG(n);
        // A short read is an error only if the FILE's error flag is set; reaching end of file
        // returns S_OK with fewer bytes.
        return n < count && std::ferror(f_) ? STG_E_READFAULT : S_OK;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        // Read-only streams refuse writes here, before the FILE is touched.
        if ((mode_ & 3) == STGM_READ)
            return STG_E_ACCESSDENIED;
        size_t n = count ? std::fwrite(buffer, 1, count, f_) : 0;
        if (written)
            *written = ULONG(n);
        return n < count ? STG_E_MEDIUMFULL : S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        int whence = origin == STREAM_SEEK_SET   ? SEEK_SET
                     : origin == STREAM_SEEK_CUR ? SEEK_CUR
                     : origin == STREAM_SEEK_END ? SEEK_END
                                                 : -1;
        // An unknown origin or a failing fseeko gives STG_E_INVALIDFUNCTION; the new position is
        // taken from ftello after the move.
        if (whence < 0 || fseeko(f_, off_t(move.QuadPart), whence) != 0)
            return STG_E_INVALIDFUNCTION;
        if (newPosition)
            newPosition->QuadPart = uint64_t(ftello(f_));
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if ((mode_ & 3) == STGM_READ)
            return STG_E_ACCESSDENIED;
        // Flushing puts pending stdio output on the file before ftruncate changes its length
        // through the descriptor.
        std::fflush(f_);
        return ftruncate(fileno(f_), off_t(size.QuadPart)) == 0 ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        if (!target)
            return STG_E_INVALIDPOINTER;
        // Reads and writes in 64 KiB chunks until count bytes are read, end of file is reached, or
        // either side fails. The totals report what was done before stopping.
        uint64_t total = 0, out = 0;
        std::vector<uint8_t> buf(65536);
        HRESULT hr = S_OK;
        while (total < count.QuadPart) {
            ULONG want = ULONG(std::min<uint64_t>(buf.size(), count.QuadPart - total)), got = 0, put = 0;
            if (FAILED(hr = Read(buf.data(), want, &got)) || got == 0)
                break;
            total += got;
            if (FAILED(hr = target->Write(buf.data(), got, &put)))
                break;
            out += put;
        }
        if (read)
            read->QuadPart = total;
        if (written)
            written->QuadPart = out;
        return hr;
    }
    HRESULT Commit(DWORD) override { return std::fflush(f_) == 0 ? S_OK : STG_E_MEDIUMFULL; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        // Flushing first lets fstat see bytes still held in the stdio buffer.
        std::fflush(f_);
        struct stat st {};
        if (fstat(fileno(f_), &st) != 0)
            return STG_E_ACCESSDENIED;
        *stat = STATSTG();
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = uint64_t(st.st_size);
        stat->grfMode = mode_;
        return S_OK;
    }
    HRESULT Clone(IStream** out) override
    {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        // The flush makes pending writes visible to the new handle, which then starts at this
        // stream's current offset. Read-only streams reopen with "rb", others with "r+b".
        std::fflush(f_);
        std::FILE* f = files::Open(path_, (mode_ & 3) == STGM_READ ? "rb" : "r+b");
        if (!f)
            return STG_E_ACCESSDENIED;
        fseeko(f, ftello(f_), SEEK_SET);
        return Create<FileStream>(nullptr, IID_IStream, reinterpret_cast<void**>(out), f, path_, mode_);
    }

private:
    std::FILE* f_;
    std::string path_;
    DWORD mode_;
};

// Turns a short read into a failure, so callers get either all count bytes or an error.
HRESULT ReadExact(IStream* s, void* buffer, ULONG count)
{
    ULONG got = 0;
    HRESULT hr = s->Read(buffer, count, &got);
    if (FAILED(hr))
        return hr;
    return got == count ? S_OK : STG_E_READFAULT;
}

// Same rule for writes: fewer bytes accepted than asked gives STG_E_WRITEFAULT.
HRESULT WriteExact(IStream* s, const void* buffer, ULONG count)
{
    ULONG put = 0;
    HRESULT hr = s->Write(buffer, count, &put);
    if (FAILED(hr))
        return hr;
    return put == count ? S_OK : STG_E_WRITEFAULT;
}

// Bytes left from the current position to the end.
uint64_t Remaining(IStream* s)
{
    ULARGE_INTEGER pos{}, end{};
    LARGE_INTEGER zero{};
    if (FAILED(s->Seek(zero, STREAM_SEEK_CUR, &pos)) || FAILED(s->Seek(zero, STREAM_SEEK_END, &end)))
        return 0;
    // The position is restored after measuring. A failing Seek gives 0, so any nonzero length
    // check against it fails.
    LARGE_INTEGER back{};
    back.QuadPart = LONGLONG(pos.QuadPart);
    s->Seek(back, STREAM_SEEK_SET, nullptr);
    return end.QuadPart > pos.QuadPart ? end.QuadPart - pos.QuadPart : 0;
}

// Payload bytes for the fixed-size types the variant format supports; size_t(-1) marks every other
// type, and callers reject it with DISP_E_BADVARTYPE.
size_t PayloadSize(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return 0;
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    default:
        return size_t(-1);
    }
}

// Objects travel in streams by class: the only class a stream may name is the font object's, so that
// persisted data cannot make this layer create and load any other class that happens to be registered.
bool StreamableClass(REFCLSID clsid) { return clsid == CLSID_StdFont; }

// Saves an object's persistent state: CLSID then its own stream form.
HRESULT SaveObject(IStream* s, IUnknown* obj)
{
    // A null object is written as CLSID_NULL alone, which LoadObject reads back as a null pointer
    // with S_OK.
    if (!obj)
        return WriteExact(s, &CLSID_NULL, sizeof(CLSID));
    ComPtr<IPersistStream> p = ComPtr<IUnknown>(obj).As<IPersistStream>();
    CLSID c{};
    // Objects without IPersistStream, or of any class other than the font, are refused before any
    // byte is written.
    if (!p || FAILED(p->GetClassID(&c)) || !StreamableClass(c))
        return DISP_E_BADVARTYPE;
    HRESULT hr = WriteExact(s, &c, sizeof c);
    if (SUCCEEDED(hr))
        hr = p->Save(s, FALSE);
    return hr;
}

HRESULT LoadObject(IStream* s, IUnknown** out)
{
    *out = nullptr;
    CLSID c{};
    HRESULT hr = ReadExact(s, &c, sizeof c);
    // On CLSID_NULL the read's success is returned with *out left null, matching SaveObject's form
    // for a null object.
    if (FAILED(hr) || c == CLSID_NULL)
        return hr;
    // The class check comes before CoCreateInstance, so stream content alone cannot cause a
    // library to be loaded.
    if (!StreamableClass(c))
        return DISP_E_BADVARTYPE;
    ComPtr<IUnknown> obj;
    hr = CoCreateInstance(c, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, obj.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    if (ComPtr<IPersistStream> p = obj.As<IPersistStream>())
        hr = p->Load(s);
    else
        hr = E_NOINTERFACE;
    // On failure obj releases the new instance and *out stays null.
    if (SUCCEEDED(hr))
        *out = obj.Detach();
    return hr;
}

} // namespace

// A null block gives an empty stream. Otherwise the block's GlobalSize bytes are copied into a new
// vector, and the stream reads only that copy.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!block)
        return Object<IStream>::Create<MemoryStream>(nullptr, IID_IStream, reinterpret_cast<void**>(out),
                                                     std::make_shared<std::vector<uint8_t>>());
    // GlobalSize returns 0 both for an empty block and on failure; clearing the last error first
    // tells the two apart.
    SetLastError(ERROR_SUCCESS);
    const SIZE_T size = GlobalSize(block);
    if (size == 0 && GetLastError() != ERROR_SUCCESS)
        return E_INVALIDARG;
    // The block goes with the last stream over it (clones share the bytes); until the stream
    // exists, the caller keeps it.
    struct BlockCopy {
        std::vector<uint8_t> bytes;
        HGLOBAL owned = nullptr;
        ~BlockCopy()
        {
            if (owned)
                GlobalFree(owned);
        }
    };
    std::shared_ptr<BlockCopy> copy;
    try {
        copy = std::make_shared<BlockCopy>();
        const auto* first = static_cast<const uint8_t*>(block);
        copy->bytes.assign(first, first + size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The aliasing shared_ptr points at the vector but owns the whole BlockCopy. The block is
    // therefore freed only when the last stream or clone sharing these bytes is gone.
    HRESULT hr = Object<IStream>::Create<MemoryStream>(nullptr, IID_IStream, reinterpret_cast<void**>(out),
                                                       std::shared_ptr<std::vector<uint8_t>>(copy, &copy->bytes));
    // owned is set only after the stream exists, so a failed create leaves the block with the
    // caller.
    if (SUCCEEDED(hr) && deleteOnRelease)
        copy->owned = block;
    return hr;
}

HRESULT SHCreateStreamOnFileA(LPCSTR path, DWORD mode, IStream** out)
{
    if (!out || !path)
        return E_INVALIDARG;
    *out = nullptr;
    // Example: STGM_READWRITE | STGM_CREATE opens "w+b", which creates or truncates the file;
    // STGM_WRITE without STGM_CREATE opens "r+b", so the file must already exist.
    DWORD access = mode & 3;
    const char* fmode = access == STGM_READ    ? "rb"
                        : (mode & STGM_CREATE) ? (access == STGM_WRITE ? "wb" : "w+b")
                                               : "r+b";
    std::FILE* f = files::Open(path, fmode);
    if (!f) {
        // Not-found errors, or no recorded error at all, map to STG_E_FILENOTFOUND; any other
        // error becomes its HRESULT.
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == 0 ? STG_E_FILENOTFOUND
                                                                                : HRESULT_FROM_WIN32(e);
    }
    return Object<IStream>::Create<FileStream>(nullptr, IID_IStream, reinterpret_cast<void**>(out), f,
                                               std::string(path), mode);
}

namespace com {

// Copies the bytes, so the caller's buffer may go away at once; null data is allowed only with
// size 0.
HRESULT CreateStreamOnMemory(const void* data, size_t size, IStream** out)
{
    if (!out || (!data && size))
        return E_INVALIDARG;
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                        static_cast<const uint8_t*>(data) + size);
    return Object<IStream>::Create<MemoryStream>(nullptr, IID_IStream, reinterpret_cast<void**>(out), std::move(bytes));
}

// Reads the whole stream from the start in one Read, trims to the bytes actually returned, and
// puts the position back where it was. The result is empty on a null stream or a failing Seek.
std::vector<uint8_t> StreamContent(IStream* stream)
{
    std::vector<uint8_t> out;
    if (!stream)
        return out;
    ULARGE_INTEGER pos{}, end{};
    LARGE_INTEGER zero{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &pos)) || FAILED(stream->Seek(zero, STREAM_SEEK_END, &end)))
        return out;
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    out.resize(size_t(end.QuadPart));
    ULONG got = 0;
    if (!out.empty())
        stream->Read(out.data(), ULONG(out.size()), &got);
    out.resize(got);
    LARGE_INTEGER back{};
    back.QuadPart = LONGLONG(pos.QuadPart);
    stream->Seek(back, STREAM_SEEK_SET, nullptr);
    return out;
}

HRESULT WriteVariant(IStream* stream, const VARIANT& value)
{
    if (!stream)
        return E_POINTER;
    // VariantCopyInd resolves VT_BYREF, so by-reference values are stored as their target's value.
    Variant v;
    HRESULT hr = VariantCopyInd(&v, &value);
    if (FAILED(hr))
        return hr;
    // Strings and objects are written as the VARTYPE followed by their own form; VT_UNKNOWN and
    // VT_DISPATCH both go through SaveObject.
    if (v.vt == VT_BSTR || v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) {
        if (FAILED(hr = WriteExact(stream, &v.vt, sizeof v.vt)))
            return hr;
        if (v.vt != VT_BSTR)
            return SaveObject(stream, v.punkVal);
        // 0xFFFFFFFF marks a null BSTR, so an empty string (length 0) and a null one read back
        // differently.
        uint32_t bytes = v.bstrVal ? SysStringByteLen(v.bstrVal) : 0xFFFFFFFFu;
        if (FAILED(hr = WriteExact(stream, &bytes, 4)))
            return hr;
        return v.bstrVal && bytes ? WriteExact(stream, v.bstrVal, bytes) : S_OK;
    }
    size_t size = PayloadSize(v.vt);
    if (size == size_t(-1))
        return DISP_E_BADVARTYPE;
    if (FAILED(hr = WriteExact(stream, &v.vt, sizeof v.vt)))
        return hr;
    // Writes the first size bytes of the value union. For example, VT_I2 writes 2 bytes after the
    // 2-byte VARTYPE, 4 in all.
    return size ? WriteExact(stream, &v.llVal, ULONG(size)) : S_OK;
}

// The result is built in a local variant and moved into value only once everything has been read,
// so a failure leaves value as it was.
HRESULT ReadVariant(IStream* stream, VARIANT* value)
{
    if (!stream || !value)
        return E_POINTER;
    VARTYPE vt = 0;
    HRESULT hr = ReadExact(stream, &vt, sizeof vt);
    if (FAILED(hr))
        return hr;
    Variant r;
    if (vt == VT_BSTR) {
        uint32_t bytes = 0;
        if (FAILED(hr = ReadExact(stream, &bytes, 4)))
            return hr;
        r.vt = VT_BSTR;
        if (bytes != 0xFFFFFFFFu) {
            // The length must be even, since a BSTR holds 16-bit units, and no larger than what
            // the stream still holds; a bad length fails before anything is allocated.
            if (bytes % 2 || bytes > Remaining(stream))
                return STG_E_READFAULT;
            r.bstrVal = SysAllocStringByteLen(nullptr, bytes);
            if (!r.bstrVal)
                return E_OUTOFMEMORY;
            if (bytes && FAILED(hr = ReadExact(stream, r.bstrVal, bytes)))
                return hr;
        }
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* obj = nullptr;
        if (FAILED(hr = LoadObject(stream, &obj)))
            return hr;
        r.vt = VT_UNKNOWN;
        r.punkVal = obj;
        // Loaded objects come back as VT_UNKNOWN and are converted when VT_DISPATCH was written.
        if (vt == VT_DISPATCH && FAILED(hr = VariantChangeType(&r, &r, 0, VT_DISPATCH)))
            return hr;
    } else {
        size_t size = PayloadSize(vt);
        if (size == size_t(-1))
            return DISP_E_BADVARTYPE;
        r.vt = vt;
        if (size && FAILED(hr = ReadExact(stream, &r.llVal, ULONG(size))))
            return hr;
    }
    // value's old content is cleared only now, after the read has succeeded.
    VariantClear(value);
    *value = r.Detach();
    return S_OK;
}

// Creates the bag through Object's factory and hands back the same object typed as PropertyBag,
// taking over its one reference.
ComPtr<PropertyBag> PropertyBag::Make()
{
    ComPtr<IPropertyBag> bag;
    Create<PropertyBag>(nullptr, IID_IPropertyBag, bag.ReceiveVoid());
    return ComPtr<PropertyBag>::Adopt(static_cast<PropertyBag*>(bag.Detach()));
}

// Names match case-insensitively after both sides are narrowed; the first match in insertion order
// is returned.
PropertyBag::Entry* PropertyBag::Find(std::u16string_view name)
{
    std::string want = ansi::FromUtf16(name);
    for (Entry& e : entries_)
        if (ansi::EqualNoCase(ansi::FromUtf16(e.name), want))
            return &e;
    return nullptr;
}

HRESULT PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*)
{
    if (!name || !value)
        return E_POINTER;
    Entry* e = Find(name);
    if (!e)
        return E_INVALIDARG;
    Variant stored;
    // Object entries hold serialized bytes, so each Read loads a fresh object from them; changes
    // to an object returned earlier are not seen.
    if (e->isObject) {
        ComPtr<IStream> s;
        HRESULT hr = CreateStreamOnMemory(e->objectData.data(), e->objectData.size(), s.Receive());
        IUnknown* obj = nullptr;
        if (SUCCEEDED(hr))
            hr = LoadObject(s.Get(), &obj);
        if (FAILED(hr))
            return hr;
        stored.vt = VT_UNKNOWN;
        stored.punkVal = obj;
        if (e->objectVt == VT_DISPATCH && FAILED(hr = VariantChangeType(&stored, &stored, 0, VT_DISPATCH)))
            return hr;
    } else {
        stored = e->value;
    }
    // A caller-set vt asks for that type, and the stored value is converted to it, a failed
    // conversion being returned. VT_EMPTY takes the stored type as is.
    VARTYPE want = value->vt;
    if (want != VT_EMPTY && want != stored.vt) {
        Variant converted;
        HRESULT hr = VariantChangeType(&converted, &stored, 0, want);
        if (FAILED(hr))
            return hr;
        stored = std::move(converted);
    }
    // value on input only names the wanted type; it is reset before the result goes in.
    VariantInit(value);
    *value = stored.Detach();
    return S_OK;
}

HRESULT PropertyBag::Write(LPCOLESTR name, VARIANT* value)
{
    if (!name || !value)
        return E_POINTER;
    Entry fresh;
    fresh.name = name;
    Variant v;
    HRESULT hr = VariantCopyInd(&v, value);
    if (FAILED(hr))
        return hr;
    // Objects that SaveObject accepts are stored as a byte snapshot of their state at this moment;
    // others keep the reference itself.
    if ((v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal) {
        ComPtr<IStream> s;
        if (FAILED(hr = CreateStreamOnMemory(nullptr, 0, s.Receive())))
            return hr;
        hr = SaveObject(s.Get(), v.punkVal);
        if (SUCCEEDED(hr)) {
            fresh.isObject = true;
            fresh.objectVt = v.vt;
            fresh.objectData = StreamContent(s.Get());
        } else {
            fresh.value = std::move(v); // not persistable: kept as a reference
        }
    } else {
        fresh.value = std::move(v);
    }
    // Overwriting keeps the spelling of the first name: writing "Color" then "COLOR" leaves one
    // entry named "Color".
    if (Entry* e = Find(name)) {
        fresh.name = e->name;
        *e = std::move(fresh);
    } else {
        entries_.push_back(std::move(fresh));
    }
    return S_OK;
}

// Names come back in the order they were first written.
std::vector<std::u16string> PropertyBag::Names() const
{
    std::vector<std::u16string> out;
    for (const Entry& e : entries_)
        out.push_back(e.name);
    return out;
}

} // namespace com
