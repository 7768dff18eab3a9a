/*
 * Implements the standard OLE font object. StdFont keeps a font description: a UTF-16 name, a size
 * in CY units, weight, charset, style flags and a pixel/HIMETRIC ratio. It exposes that
 * description through IFont, through IDispatch via a fixed property table, and through
 * IPersistStream in a binary format with a 16-byte header. Every setter and Load go through
 * Change, which marks the object dirty and frees any cached HFONT, so get_hFont builds a fresh
 * handle from the current description on its next call. Handles are made and freed by a
 * process-wide hook pair, GDI by default and replaceable through SetFontHandleHooks.
 * OleCreateFontIndirect builds the object from a FONTDESC, and OleTranslateColor maps OLE_COLOR
 * values to COLORREF.
 */
#include "platform/com/font.h"
#include "platform/winuser.h"

#include "internal.h"
#include "platform/ansi.h"
#include "platform/com/stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace com {

namespace {

// Default create hook: copies the request's height, weight, style flags and charset into a
// LOGFONTA and asks GDI for the font.
HFONT CreateWithGdi(const FontHandleRequest& r)
{
    LOGFONTA lf;
    lf.lfHeight = r.height;
    lf.lfWeight = r.weight;
    lf.lfItalic = r.italic;
    lf.lfUnderline = r.underline;
    lf.lfStrikeOut = r.strikeout;
    lf.lfCharSet = r.charset;
    // The face name is cut to LF_FACESIZE - 1 bytes so the terminator written below always fits; a
    // longer name is truncated, not rejected.
    size_t n = std::min(r.face.size(), size_t(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, r.face.data(), n);
    lf.lfFaceName[n] = '\0';
    return CreateFontIndirectA(&lf);
}

void DestroyWithGdi(HFONT font) { DeleteObject(font); }

// Process-wide hook pair, set to the GDI pair on first use; SetFontHandleHooks assigns into this
// same object, and get_hFont copies it each time it makes a handle.
FontHandleHooks& Hooks()
{
    static FontHandleHooks hooks = GdiFontHandleHooks();
    return hooks;
}

// The description fields are the only input to Request; handle_ is a cache derived from them and
// is discarded whenever they change.
class StdFont final : public Object<IFont, IFontDisp, IPersistStream> {
public:
    StdFont() = default;
    // Used by Clone and OleCreateFontIndirect; the ratio keeps its 96/2540 defaults and the new
    // object starts clean, with no handle.
    StdFont(const std::u16string& name, LONGLONG size, SHORT weight, SHORT charset, bool italic, bool underline,
            bool strike)
        : name_(name),
          size_(size),
          weight_(weight),
          charset_(charset),
          italic_(italic),
          underline_(underline),
          strike_(strike)
    {}
    // Frees a cached handle through the destroy hook that was recorded with it.
    ~StdFont() override { DropHandle(); }

    // IFont
    HRESULT get_Name(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = BstrFromUtf16(name_);
        // A null result from BstrFromUtf16 is reported as an allocation failure.
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT put_Name(BSTR name) override
    {
        // A null BSTR is rejected rather than taken as an empty name.
        if (!name)
            return E_INVALIDARG;
        return Change([&] { name_ = BstrView(name); });
    }
    HRESULT get_Size(CY* size) override
    {
        if (!size)
            return E_POINTER;
        size->int64 = size_;
        return S_OK;
    }
    HRESULT put_Size(CY size) override
    {
        // Sizes are CY values, 10000 units per point. Negatives are refused here, in Load and in
        // OleCreateFontIndirect, so Request only ever rounds non-negative values.
        if (size.int64 < 0)
            return E_INVALIDARG;
        return Change([&] { size_ = size.int64; });
    }
    // Bold reads as weight 600 or more, so put_Weight(600) reads back as bold. The BOOL cast is
    // needed because Get deduces one type V from both arguments.
    HRESULT get_Bold(BOOL* bold) override { return Get(bold, BOOL(weight_ >= 600)); }
    HRESULT put_Bold(BOOL bold) override
    {
        // Bold maps to the two fixed weights 700 and 400, so a custom weight is lost once Bold is
        // set.
        return Change([&] { weight_ = bold ? 700 : 400; });
    }
    HRESULT get_Italic(BOOL* v) override { return Get(v, BOOL(italic_)); }
    HRESULT put_Italic(BOOL v) override
    {
        // Any non-zero BOOL counts as true; Underline and Strikethrough behave the same way.
        return Change([&] { italic_ = v != 0; });
    }
    HRESULT get_Underline(BOOL* v) override { return Get(v, BOOL(underline_)); }
    HRESULT put_Underline(BOOL v) override
    {
        return Change([&] { underline_ = v != 0; });
    }
    HRESULT get_Strikethrough(BOOL* v) override { return Get(v, BOOL(strike_)); }
    HRESULT put_Strikethrough(BOOL v) override
    {
        return Change([&] { strike_ = v != 0; });
    }
    HRESULT get_Weight(SHORT* v) override { return Get(v, weight_); }
    HRESULT put_Weight(SHORT v) override
    {
        return Change([&] { weight_ = v; });
    }
    HRESULT get_Charset(SHORT* v) override { return Get(v, charset_); }
    HRESULT put_Charset(SHORT v) override
    {
        return Change([&] { charset_ = v; });
    }
    // Creates the handle lazily and caches it until the next Change; the object frees it in
    // DropHandle, so the caller must not delete what it receives.
    HRESULT get_hFont(HFONT* font) override
    {
        if (!font)
            return E_POINTER;
        *font = nullptr;
        if (!handle_) {
            // The hooks are copied so that the destroy function stored with the handle matches the
            // create that made it, even if SetFontHandleHooks runs later.
            FontHandleHooks hooks = Hooks();
            if (!hooks.create)
                return E_FAIL;
            handle_ = hooks.create(Request());
            destroy_ = hooks.destroy;
            // A failed create leaves handle_ null, so the next call tries again.
            if (!handle_)
                return E_FAIL;
        }
        *font = handle_;
        return S_OK;
    }
    // Copies the description through the main constructor, then the ratio, which that constructor
    // does not take. The clone has no handle and is not dirty.
    HRESULT Clone(IFont** copy) override
    {
        if (!copy)
            return E_POINTER;
        StdFont* f = nullptr;
        HRESULT hr = Create<StdFont>(nullptr, IID_IFont, reinterpret_cast<void**>(copy), name_, size_, weight_,
                                     charset_, italic_, underline_, strike_);
        if (SUCCEEDED(hr)) {
            // Create returned the IFont pointer of a new StdFont, so the downcast reaches its
            // fields.
            f = static_cast<StdFont*>(*copy);
            f->cyLogical_ = cyLogical_;
            f->cyHimetric_ = cyHimetric_;
        }
        return hr;
    }
    // Reads the other font only through its public getters, so any IFont can be compared. The
    // ratio and dirty state are not compared, and a failing getter yields S_FALSE rather than an
    // error.
    HRESULT IsEqual(IFont* other) override
    {
        if (!other)
            return E_POINTER;
        Bstr name;
        CY size{};
        BOOL italic = 0, underline = 0, strike = 0;
        SHORT weight = 0, charset = 0;
        if (FAILED(other->get_Name(name.Receive())) || FAILED(other->get_Size(&size)) ||
            FAILED(other->get_Italic(&italic)) || FAILED(other->get_Underline(&underline)) ||
            FAILED(other->get_Strikethrough(&strike)) || FAILED(other->get_Weight(&weight)) ||
            FAILED(other->get_Charset(&charset)))
            return S_FALSE;
        bool same = name.View() == name_ && size.int64 == size_ && bool(italic) == italic_ &&
                    bool(underline) == underline_ && bool(strike) == strike_ && weight == weight_ &&
                    charset == charset_;
        return same ? S_OK : S_FALSE;
    }
    // The ratio converts points to pixels in Request; requiring both values to be positive keeps
    // the divisor there non-zero.
    HRESULT SetRatio(LONG cyLogical, LONG cyHimetric) override
    {
        if (cyLogical <= 0 || cyHimetric <= 0)
            return E_INVALIDARG;
        return Change([&] {
            cyLogical_ = cyLogical;
            cyHimetric_ = cyHimetric;
        });
    }

    // IDispatch (IFontDisp)
    HRESULT GetTypeInfoCount(UINT* count) override { return DispatchMembers<StdFont>::GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** info) override
    {
        return DispatchMembers<StdFont>::GetTypeInfo(i, l, info);
    }
    // Name lookup and Invoke both use the static Table, so the names and DISPIDs listed there make
    // up the whole automation surface.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispatchMembers<StdFont>::GetIDsOfNames(Table(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* ex,
                   UINT* argErr) override
    {
        return DispatchMembers<StdFont>::Invoke(Table(), this, id, riid, flags, params, result, ex, argErr);
    }

    // IPersistStream: version 1, charset (2), weight (2), style bits (1), size (8), name length (2), name
    // (UTF-16 units), little-endian.
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_StdFont;
        return S_OK;
    }
    // dirty_ is set by every Change, Load included, and cleared only by Save with clearDirty.
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    // Reads the 16-byte header, then length UTF-16 units of name. Every field is read before any
    // is applied, so a short or bad stream leaves the font unchanged.
    HRESULT Load(IStream* s) override
    {
        if (!s)
            return E_POINTER;
        uint8_t head[16];
        ULONG got = 0;
        // A short read or a version byte other than 1 fails the load.
        if (FAILED(s->Read(head, sizeof head, &got)) || got != sizeof head || head[0] != 1)
            return E_FAIL;
        uint16_t charset, weight, length;
        int64_t size;
        std::memcpy(&charset, head + 1, 2);
        std::memcpy(&weight, head + 3, 2);
        std::memcpy(&size, head + 6, 8);
        std::memcpy(&length, head + 14, 2);
        uint8_t style = head[5];
        // Example: a length of 5 reads 10 more bytes into a five-unit string.
        std::u16string name(length, u'\0');
        if (length && (FAILED(s->Read(name.data(), ULONG(length) * 2, &got)) || got != ULONG(length) * 2))
            return E_FAIL;
        if (size < 0)
            return E_FAIL;
        return Change([&] {
            charset_ = SHORT(charset);
            weight_ = SHORT(weight);
            // Bit 0 is italic, bit 1 underline and bit 2 strikethrough; other bits are ignored.
            italic_ = style & 1;
            underline_ = style & 2;
            strike_ = style & 4;
            size_ = size;
            name_ = name;
        });
    }
    HRESULT Save(IStream* s, BOOL clearDirty) override
    {
        if (!s)
            return E_POINTER;
        // The name length is stored in two bytes, so names over 65535 units can't be written.
        if (name_.size() > 0xFFFF)
            return E_FAIL;
        uint8_t head[16];
        head[0] = 1;
        uint16_t charset = uint16_t(charset_), weight = uint16_t(weight_), length = uint16_t(name_.size());
        std::memcpy(head + 1, &charset, 2);
        std::memcpy(head + 3, &weight, 2);
        head[5] = uint8_t((italic_ ? 1 : 0) | (underline_ ? 2 : 0) | (strike_ ? 4 : 0));
        // The offsets mirror Load: version at 0, charset at 1, weight at 3, style bits at 5, size
        // at 6 and name length at 14.
        std::memcpy(head + 6, &size_, 8);
        std::memcpy(head + 14, &length, 2);
        ULONG put = 0;
        // Any failed or short write is reported as STG_E_MEDIUMFULL. A header already written
        // before a failed name write stays in the stream.
        if (FAILED(s->Write(head, sizeof head, &put)) || put != sizeof head)
            return STG_E_MEDIUMFULL;
        if (length && (FAILED(s->Write(name_.data(), ULONG(length) * 2, &put)) || put != ULONG(length) * 2))
            return STG_E_MEDIUMFULL;
        // Dirty is cleared only after both writes succeed, and only when the caller asks.
        if (clearDirty)
            dirty_ = false;
        return S_OK;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (!size)
            return E_POINTER;
        // The exact size Save writes: the header plus two bytes per name unit, e.g. 16 + 2 × 5 =
        // 26 for a five-unit name.
        size->QuadPart = 16 + name_.size() * 2;
        return S_OK;
    }

    // Built once on first use. Its entries are the IFont methods themselves, so automation callers
    // get the same validation and Change path as direct callers.
    static const DispatchTable<StdFont>& Table()
    {
        static const DispatchTable<StdFont> table = [] {
            DispatchTable<StdFont> t;
            t.PropGet(DISPID_FONT_NAME, "Name", &IFont::get_Name)
                .PropPut(DISPID_FONT_NAME, "Name", &IFont::put_Name)
                .PropGet(DISPID_FONT_SIZE, "Size", &IFont::get_Size)
                .PropPut(DISPID_FONT_SIZE, "Size", &IFont::put_Size)
                .PropGet(DISPID_FONT_BOLD, "Bold", &IFont::get_Bold, {}, VT_BOOL)
                .PropPut(DISPID_FONT_BOLD, "Bold", &IFont::put_Bold, {DispParam("Bold", VT_BOOL)})
                .PropGet(DISPID_FONT_ITALIC, "Italic", &IFont::get_Italic, {}, VT_BOOL)
                .PropPut(DISPID_FONT_ITALIC, "Italic", &IFont::put_Italic, {DispParam("Italic", VT_BOOL)})
                .PropGet(DISPID_FONT_UNDER, "Underline", &IFont::get_Underline, {}, VT_BOOL)
                .PropPut(DISPID_FONT_UNDER, "Underline", &IFont::put_Underline, {DispParam("Underline", VT_BOOL)})
                .PropGet(DISPID_FONT_STRIKE, "Strikethrough", &IFont::get_Strikethrough, {}, VT_BOOL)
                .PropPut(DISPID_FONT_STRIKE, "Strikethrough", &IFont::put_Strikethrough,
                         {DispParam("Strikethrough", VT_BOOL)})
                .PropGet(DISPID_FONT_WEIGHT, "Weight", &IFont::get_Weight)
                .PropPut(DISPID_FONT_WEIGHT, "Weight", &IFont::put_Weight)
                .PropGet(DISPID_FONT_CHARSET, "Charset", &IFont::get_Charset)
                .PropPut(DISPID_FONT_CHARSET, "Charset", &IFont::put_Charset);
            return t;
        }();
        return table;
    }

private:
    // A null output pointer gives E_POINTER; both arguments must share the type V, which is why
    // callers cast to BOOL.
    template <class V> static HRESULT Get(V* out, V value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    // The single path for every mutation: apply, mark dirty, drop the handle. It always returns
    // S_OK, so callers validate before calling it.
    template <class F> HRESULT Change(F&& f)
    {
        f();
        dirty_ = true;
        DropHandle(); // the next handle is made from the new description
        return S_OK;
    }
    // Also clears destroy_, so a handle is never freed twice, whether by a later Change or by the
    // destructor.
    void DropHandle()
    {
        if (handle_ && destroy_)
            destroy_(handle_);
        handle_ = nullptr;
        destroy_ = nullptr;
    }
    FontHandleRequest Request() const
    {
        FontHandleRequest r;
        r.face = ansi::FromUtf16(name_);
        // points -> pixels: size/10000 points x 2540/72 HIMETRIC per point x cyLogical/cyHimetric
        __int128 num = __int128(size_) * 2540 * cyLogical_;
        __int128 den = __int128(72) * 10000 * cyHimetric_;
        // A persisted size can be anything; the pixel height stays within what a font can be.
        __int128 pixels = den > 0 ? (num + den / 2) / den : 0;
        // The pixel count is clamped before narrowing to LONG, then negated as the GDI request
        // height.
        r.height = -LONG(std::clamp<__int128>(pixels, -kMaxPixelHeight, kMaxPixelHeight));
        r.weight = weight_;
        // Only the low byte of the charset reaches the request.
        r.charset = BYTE(charset_);
        r.italic = italic_;
        r.underline = underline_;
        r.strikeout = strike_;
        return r;
    }

    std::u16string name_;
    // Font size in CY units (ten-thousandths of a point); never negative.
    LONGLONG size_ = 0;
    SHORT weight_ = 400;
    SHORT charset_ = 0;
    bool italic_ = false;
    bool underline_ = false;
    bool strike_ = false;
    // Upper bound on the pixel height Request produces.
    static constexpr LONG kMaxPixelHeight = 16384;
    LONG cyLogical_ = 96;    // pixels ...
    LONG cyHimetric_ = 2540; // ... per inch
    bool dirty_ = false;
    // Cached handle, valid until the next Change or destruction; destroy_ is the hook that will
    // free it.
    HFONT handle_ = nullptr;
    void (*destroy_)(HFONT) = nullptr;
};

} // namespace

// Replaces the process-wide hooks; handles already cached keep the destroy function they were made
// with.
void SetFontHandleHooks(const FontHandleHooks& hooks) { Hooks() = hooks; }
FontHandleHooks GdiFontHandleHooks() { return {&CreateWithGdi, &DestroyWithGdi}; }
FontHandleHooks GetFontHandleHooks() { return Hooks(); }

namespace internal {
// Makes a default-constructed font: empty name, size 0, weight 400 and a 96/2540 ratio.
HRESULT CreateStdFont(IUnknown* outer, REFIID riid, void** out)
{
    return Object<IFont, IFontDisp, IPersistStream>::Create<StdFont>(outer, riid, out);
}
} // namespace internal

} // namespace com

// *out is cleared before any other check, so callers see null on every failure after the pointer
// test.
HRESULT OleCreateFontIndirect(FONTDESC* description, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!description)
        return E_INVALIDARG;
    // A null face name becomes an empty name; otherwise lpstrName is read as a null-terminated
    // UTF-16 string.
    std::u16string name = description->lpstrName ? std::u16string(description->lpstrName) : std::u16string();
    if (description->cySize.int64 < 0)
        return E_INVALIDARG;
    return com::Object<IFont, IFontDisp, IPersistStream>::Create<com::StdFont>(
        nullptr, riid, out, name, description->cySize.int64, description->sWeight, description->sCharset,
        description->fItalic != 0, description->fUnderline != 0, description->fStrikethrough != 0);
}

// The high byte of an OLE_COLOR selects how the low 24 bits are read. With 0 the value is already
// a COLORREF, 2 is masked to its low 24 bits, and 0x80 is a system colour index passed to
// GetSysColor.
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* result)
{
    COLORREF c = 0;
    switch (color >> 24) {
    case 0x00:
        c = color;
        break;
    case 0x02:
        c = color & 0x00FFFFFF;
        break;
    case 0x01:
        (void)palette;
        return E_INVALIDARG; // palette indexes need a palette, and this layer has none
    case 0x80: {
        DWORD index = color & 0x00FFFFFF;
        // System colour indexes above 30 are refused.
        if (index > 30)
            return E_INVALIDARG;
        c = GetSysColor(int(index)); // the window layer's colours, one table for the whole process
        break;
    }
    default:
        return E_INVALIDARG;
    }
    // result may be null, which turns the call into a validity check.
    if (result)
        *result = c;
    return S_OK;
}
