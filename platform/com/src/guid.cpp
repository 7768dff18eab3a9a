/*
 * Converts GUIDs to and from their braced text form and supplies the task-memory allocator.
 * GuidToString builds the 38-character uppercase form, and the OLE string functions copy it into
 * caller buffers or CoTaskMemAlloc blocks. Parsing first narrows UTF-16 input to ASCII and then
 * hands it to ParseGuid.
 */
#include "platform/com/bstr.h"
#include "platform/com/runtime.h"
#include "platform/com/types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace com {

std::string GuidToString(const GUID& g)
{
    char buf[40];
    // Fixed width of 8-4-4-4-12 hex digits inside braces, 38 characters in all, so the 40-byte
    // buffer always holds it.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

} // namespace com

namespace {

std::string Narrow(LPCOLESTR text)
{
    std::string s;
    if (!text)
        return s;
    for (; *text; ++text)
        s.push_back(*text < 0x80 ? char(*text) : '?');
    return s;
}

LPOLESTR TaskString(const std::string& ascii)
{
    // The caller frees the result with CoTaskMemFree.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((ascii.size() + 1) * sizeof(OLECHAR)));
    if (!out)
        return nullptr;
    for (size_t i = 0; i < ascii.size(); ++i)
        out[i] = OLECHAR(static_cast<unsigned char>(ascii[i]));
    out[ascii.size()] = 0;
    return out;
}

} // namespace

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size)
{
    // The buffer must hold 38 characters and a terminator. The return value counts the terminator,
    // and 0 means a null or too small buffer.
    if (!buffer || size < 39)
        return 0;
    std::string s = com::GuidToString(guid);
    for (int i = 0; i < 38; ++i)
        buffer[i] = OLECHAR(s[i]);
    buffer[38] = 0;
    return 39;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!iid)
        return E_INVALIDARG;
    // Null text yields IID_NULL and success rather than an error.
    if (!text) {
        *iid = IID_NULL;
        return S_OK;
    }
    if (!com::ParseGuid(Narrow(text), *iid))
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    if (!text) {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    // Braced text is parsed as a GUID; anything else is looked up as a ProgID.
    if (text[0] == u'{')
        return com::ParseGuid(Narrow(text), *clsid) ? S_OK : CO_E_CLASSSTRING;
    return CLSIDFromProgID(text, clsid);
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (!text)
        return E_INVALIDARG;
    *text = TaskString(com::GuidToString(clsid));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

// A zero-byte request allocates one byte, so a zero size is not answered with a null pointer.
LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
// A zero size reallocates to one byte instead of freeing the block.
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes) { return std::realloc(block, bytes ? bytes : 1); }
void CoTaskMemFree(LPVOID block) { std::free(block); }
