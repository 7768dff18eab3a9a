// The catalog list control object: one catalog of a keyword index file as a single-selection list.
#pragma once

#include "oklamo/oklamo_llist.h"
#include "oklamo/tooltip_wnd.h"
#include "platform/atl/control_window.h"
#include "platform/atl/object_safety.h"
#include "platform/atl/ole_control.h"
#include "platform/atl/property_map.h"
#include "platform/com/ole.h"
#include "platform/com/typeinfo.h"

#include "kwdindex/keyword_index.h"

namespace oklamo {

class COklamoLList final
    : public com::Object<IOklamoLList, atl::ViewObjectImpl<COklamoLList>, atl::InPlaceObjectImpl<COklamoLList>,
                         atl::InPlaceActiveObjectImpl<COklamoLList>, atl::OleControlImpl<COklamoLList>,
                         atl::OleObjectImpl<COklamoLList>,
                         IPersistStreamInit, IConnectionPointContainer, ISpecifyPropertyPages,
                         atl::QuickActivateImpl<COklamoLList>, atl::PersistStorageImpl<COklamoLList>,
                         atl::DataObjectImpl, IProvideClassInfo2, IPersistPropertyBag, IObjectSafety>,
      public atl::ControlWindow {
public:
    static constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                                         OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    static constexpr DWORD kViewStatus = 0;
    static constexpr const char16_t* kUserType = u"OklamoLList Class";

    // The library OKLAMOOBJECTSLib: IOklamoLList (from the dispatch table), _IOklamoLListEvents and
    // the class OklamoLList.
    static const com::TypeLibraryDesc& TypeLibrary();

    explicit COklamoLList(com::ModuleCounter* module = nullptr);
    ~COklamoLList() override;

    static HRESULT CreateInstance(com::ModuleCounter* module, IUnknown* outer, REFIID riid, void** out);

    // IOklamoLList
    HRESULT put_BackColor(OLE_COLOR color) override;
    HRESULT get_BackColor(OLE_COLOR* color) override;
    HRESULT putref_Font(IFontDisp* font) override;
    HRESULT put_Font(IFontDisp* font) override;
    HRESULT get_Font(IFontDisp** font) override;
    HRESULT put_ForeColor(OLE_COLOR color) override;
    HRESULT get_ForeColor(OLE_COLOR* color) override;
    HRESULT put_Appearance(SHORT appearance) override;
    HRESULT get_Appearance(SHORT* appearance) override;
    HRESULT put_BorderVisible(VARIANT_BOOL visible) override;
    HRESULT get_BorderVisible(VARIANT_BOOL* visible) override;
    HRESULT get_DataFile(BSTR* path) override;
    HRESULT put_DataFile(BSTR path) override;
    HRESULT get_Catalogs(BSTR* names) override;
    HRESULT get_TopItem(LONG* row) override;
    HRESULT put_TopItem(LONG row) override;
    HRESULT get_SelectedItem(LONG* row) override;
    HRESULT put_SelectedItem(LONG row) override;
    HRESULT get_ItemCount(LONG* count) override;
    HRESULT get_CatalogCount(LONG* count) override;
    HRESULT get_CatalogType(INT index, BSTR* name) override;
    HRESULT get_CurCatalog(LONG* index) override;
    HRESULT put_CurCatalog(LONG index) override;
    HRESULT get_ItemText(LONG index, BSTR* text) override;
    HRESULT SelectString(BSTR text) override;
    HRESULT get_ItemData0(LONG index, LONG* value) override;
    HRESULT get_ItemData1(LONG index, LONG* value) override;
    HRESULT get_ItemData2(LONG index, LONG* value) override;

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override;
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override;

    // IConnectionPointContainer: the events, and property change notifications for the container.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

    // IPersistStreamInit, IPersistPropertyBag
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT InitNew() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
    // IPersistStorage: the stream form's bytes in the storage's one stream.
    using atl::PersistStorageImpl<COklamoLList>::InitNew;
    using atl::PersistStorageImpl<COklamoLList>::Load;
    using atl::PersistStorageImpl<COklamoLList>::Save;

    // ISpecifyPropertyPages, IProvideClassInfo2, IObjectSafety
    HRESULT GetPages(CAUUID* pages) override;
    HRESULT GetClassInfo(ITypeInfo** info) override;
    HRESULT GetGUID(DWORD kind, GUID* guid) override;
    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;

    // Hooks of the embedding parts: the ambients when the site is set and when the container says
    // they changed, the window made on activation, the object dirty after a new extent.
    void OnClientSite(IOleClientSite* site);
    void OnAmbientChanged(DISPID id);
    HRESULT ActivateInPlace(HWND parent, const RECT& position);
    void OnExtentChanged() { dirty_ = true; }

    // Hooks of the embedding parts: in-place deactivation destroys the window and the tip.
    void DeactivateInPlace();
    atl::Extent& ControlExtent() { return extent_; }

    // Selection: a negative row clears it, a row past the end becomes the last; `fire` sends
    // LListSelChange even when the selection stays.
    void SetSelection(int row, bool fire);
    void EnsureVisible();
    // The rows wholly inside the window once measured (0 before).
    int FullRows() const { return fullRows_; }
    void SetFullRows(int rows) { fullRows_ = rows; }
    int RowHeight() const { return rowHeight_; }

    static constexpr UINT_PTR TIMER_AUTOSCROLL = 1;
    static constexpr UINT_PTR TIMER_TIPWATCH = 2;
    // The title tip window: shown over a wholly visible row whose text does not fit.
    HWND TipWindow() const { return tip_.Window(); }

protected:
    void OnDraw(HDC dc, const RECT& bounds) override;
    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void OnCreate();
    void RecalcLayout();
    void ApplyBorderStyle();
    void UpdateScrollBar();
    void UpdateScrollPos();
    void Repaint();
    void DrawCaretFocusRect(HDC dc);
    void OnKeyDown(int key);
    void OnLButtonDown(int y);
    void OnMouseMove(int y);
    void OnLButtonUp();
    void OnLButtonDblClk(int y);
    void OnFocusChange();
    // Metrics and a redraw when the new font has a handle and the control a window.
    void OnFontChanged(IFontDisp* font);
    // The two events, to every advised sink.
    void Fire_LListSelChange();
    void Fire_LListDblClick();
    void OnTimer(UINT_PTR id);
    void OnMouseWheel(int delta);
    void OnVScroll(WORD code);
    void StartAutoscroll(int distance, int direction);
    void StopAutoscroll();
    HFONT FontHandle() const;
    void TrackHover(int y);
    void ShowTip(const std::string& text, RECT row);
    void HideTip();

    static const std::vector<atl::PropertyEntry>& PropertyMap();
    // Whether a stock property change tells the data advise sinks.
    enum class DataNotice { Send, Skip };
    template <class T> HRESULT StockPut(DISPID id, T& member, T value, DataNotice notice = DataNotice::Send);
    // Reads the ambient `id` (DISPID_UNKNOWN: every one the control uses) from the site.
    void ReadAmbients(IOleClientSite* site, DISPID id);
    void LoadDataFile(const char* path);
    void CloseQueries();
    void SelectCatalog(int k);
    void EmptyList();
    int Rows() const { return fullRows_ > 0 ? fullRows_ : 1; }

    com::ConnectionPoint events_;
    com::ConnectionPoint notify_;
    atl::SafetyOptions safety_;
    atl::Extent extent_{2540, 2540};
    bool dirty_ = false;

    SHORT appearance_ = 1;
    VARIANT_BOOL borderVisible_ = VARIANT_TRUE;
    OLE_COLOR foreColor_ = 0x80000008;
    OLE_COLOR backColor_ = 0x80000005;
    com::ComPtr<IFontDisp> font_;

    int topRow_ = 0;
    int caret_ = 0;
    int selection_ = -1;
    int tipRow_ = -1;
    int itemCount_ = 0;
    int fullRows_ = 0;
    int visibleRows_ = 0;
    int charWidth_ = 6;
    int rowHeight_ = 10;
    int autoscroll_ = 0;
    CTooltipWnd tip_;
    RECT tipRect_{};
    int currentCatalog_ = -1;
    com::Bstr dataFile_;
    com::Bstr catalogs_;
    KWDIndexQuery catalogQuery_;
    KWDIndexQuery itemQuery_;
};

} // namespace oklamo
