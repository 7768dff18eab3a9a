// The OLE font object (IFont, IFontDisp), its creation from a description, and OleTranslateColor.
//
// A font object describes a face by name, point size, weight, character set and style. Its font handle
// is made on demand through the font-handle hooks: by default CreateFontIndirect and DeleteObject of
// the graphics layer; tests may install others, and with none the object still works as a
// description while get_hFont fails with E_FAIL.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/wingdi.h"

#include <string>

struct FONTDESC {
    UINT cbSizeofstruct = sizeof(FONTDESC);
    LPOLESTR lpstrName = nullptr;
    CY cySize{};       // points x 10000
    SHORT sWeight = 0; // 0 (don't care), 400 normal, 700 bold ...
    SHORT sCharset = 0;
    BOOL fItalic = FALSE;
    BOOL fUnderline = FALSE;
    BOOL fStrikethrough = FALSE;
};

struct IFont : IUnknown {
    static constexpr IID kIID = com::Guid("{BEF6E002-A874-101A-8BBA-00AA00300CAB}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Size(CY* size) = 0;
    virtual HRESULT put_Size(CY size) = 0;
    virtual HRESULT get_Bold(BOOL* bold) = 0;
    virtual HRESULT put_Bold(BOOL bold) = 0;
    virtual HRESULT get_Italic(BOOL* italic) = 0;
    virtual HRESULT put_Italic(BOOL italic) = 0;
    virtual HRESULT get_Underline(BOOL* underline) = 0;
    virtual HRESULT put_Underline(BOOL underline) = 0;
    virtual HRESULT get_Strikethrough(BOOL* strikethrough) = 0;
    virtual HRESULT put_Strikethrough(BOOL strikethrough) = 0;
    virtual HRESULT get_Weight(SHORT* weight) = 0;
    virtual HRESULT put_Weight(SHORT weight) = 0;
    virtual HRESULT get_Charset(SHORT* charset) = 0;
    virtual HRESULT put_Charset(SHORT charset) = 0;
    virtual HRESULT get_hFont(HFONT* font) = 0;
    virtual HRESULT Clone(IFont** copy) = 0;
    virtual HRESULT IsEqual(IFont* other) = 0; // S_OK or S_FALSE
    // Pixels per HIMETRIC for the handle's height: cyLogical pixels for cyHimetric hundredths of a mm.
    virtual HRESULT SetRatio(LONG cyLogical, LONG cyHimetric) = 0;

protected:
    ~IFont() = default;
};

// The font's properties through IDispatch: Name (0), Size (2), Bold (3), Italic (4), Underline (5),
// Strikethrough (6), Weight (7), Charset (8).
struct IFontDisp : IDispatch {
    static constexpr IID kIID = com::Guid("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");
    using Base = IDispatch;

protected:
    ~IFontDisp() = default;
};

inline constexpr IID IID_IFont = IFont::kIID;
inline constexpr IID IID_IFontDisp = IFontDisp::kIID;
inline constexpr CLSID CLSID_StdFont = com::Guid("{0BE35203-8F91-11CE-9DE3-00AA004BB851}");

constexpr DISPID DISPID_FONT_NAME = 0;
constexpr DISPID DISPID_FONT_SIZE = 2;
constexpr DISPID DISPID_FONT_BOLD = 3;
constexpr DISPID DISPID_FONT_ITALIC = 4;
constexpr DISPID DISPID_FONT_UNDER = 5;
constexpr DISPID DISPID_FONT_STRIKE = 6;
constexpr DISPID DISPID_FONT_WEIGHT = 7;
constexpr DISPID DISPID_FONT_CHARSET = 8;

// A new font object from a description, asked for riid (IFont, IFontDisp, IDispatch, IPersistStream).
HRESULT OleCreateFontIndirect(FONTDESC* description, REFIID riid, void** out);

// An OLE colour to a COLORREF: 0x00bbggrr as is; 0x80000000 | index a system colour (indexes 0 to
// 30, E_INVALIDARG beyond); 0x02bbggrr as its RGB part; 0x01000iii (palette index) only with a
// palette, which this layer has none of: E_INVALIDARG; any other high byte E_INVALIDARG.
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* result);

namespace com {

// What a font object asks the GDI layer for: the face and the character height in pixels (negative,
// as a font description gives it), weight, character set and styles.
struct FontHandleRequest {
    std::string face; // Windows-1252
    LONG height = 0;
    LONG weight = 0;
    BYTE charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};
struct FontHandleHooks {
    HFONT (*create)(const FontHandleRequest& request) = nullptr;
    void (*destroy)(HFONT font) = nullptr;
};
// Existing font objects make their next handle through the new hooks (a handle already made is
// destroyed through the hooks that made it).
void SetFontHandleHooks(const FontHandleHooks& hooks);
FontHandleHooks GetFontHandleHooks();
// The graphics layer's: CreateFontIndirectA with the request as a LOGFONT, and DeleteObject.
FontHandleHooks GdiFontHandleHooks();

} // namespace com
