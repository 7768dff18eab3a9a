/*
 * Implements the COM side of the catalog list control: the IOklamoLList properties, persistence,
 * type information, connection points and ambient handling. A path set through DataFile is opened
 * as a catalog index query whose entries name catalogs. Choosing a catalog opens a second, item
 * query at the position stored in that catalog's data, and the row count, selection, caret and top
 * row all refer to that item query. Stock properties go through StockPut, which asks the
 * container, marks the object dirty and sends notices. Painting and input live in the window file;
 * methods here call Repaint, UpdateScrollBar and EnsureVisible to keep the view in step.
 */
#include "oklamo/llist_control.h"

#include "platform/atl/ambient.h"
#include "platform/path_mapper.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace oklamo {

namespace {

// Only regular files are opened: a folder has no index and a FIFO would block the container.
bool IsRegularFile(const char* path)
{
    // MapPath turns the given path into a native one; an empty result or a failing stat counts as
    // not a regular file.
    std::string native = paths::MapPath(path);
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads entry i's text into a zeroed buffer and keeps at most capacity - 1 characters of what
// GetText reports. With capacity 255, a report of 300 gives 254 characters and a negative report
// gives an empty string.
std::string TextOf(KWDIndexQuery& query, int capacity, int i)
{
    std::vector<char> buffer(size_t(capacity), '\0');
    int n = query.GetText(buffer.data(), capacity, i);
    return std::string(buffer.data(), size_t(std::clamp(n, 0, capacity - 1)));
}

} // namespace

// Both connection points take this object as their owner: events_ carries LListSelChange and
// LListDblClick, and notify_ carries the property-change requests and notices used by StockPut.
COklamoLList::COklamoLList(com::ModuleCounter* module)
    : Object(module), events_(this, DIID__IOklamoLListEvents), notify_(this, IID_IPropertyNotifySink)
{}

COklamoLList::~COklamoLList()
{
    // The tip popup is destroyed first, then the control window, and the queries close last, once
    // no window is left that reads them.
    tip_.Destroy();
    DestroyControlWindow();
    CloseQueries();
}

HRESULT COklamoLList::CreateInstance(com::ModuleCounter* module, IUnknown* outer, REFIID riid, void** out)
{
    // The out pointer is cleared before the other checks, so every later failure leaves it null.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Aggregation is refused: the object cannot act as the inner part of another.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    com::ComPtr<COklamoLList> self = com::ComPtr<COklamoLList>::Adopt(new (std::nothrow) COklamoLList(module));
    if (!self)
        return E_OUTOFMEMORY;
    self->InnerAddRef();
    return self->InnerQueryInterface(riid, out);
}

// A stock property edit: the container may refuse; otherwise the value changes, the object is dirty
// and the container hears of it.
template <class T> HRESULT COklamoLList::StockPut(DISPID id, T& member, T value, DataNotice notice)
{
    // When the container refuses, S_FALSE comes back and nothing changes: no dirty flag, no notice
    // and no repaint.
    if (!notify_.RequestEdit(id))
        return S_FALSE;
    dirty_ = true;
    member = value;
    notify_.Changed(id);
    // Appearance and BorderVisible change the window frame, so the styles are reapplied before the
    // repaint.
    if (id == DISPID_APPEARANCE || id == DISPID_BORDERVISIBLE)
        ApplyBorderStyle();
    Repaint();
    // putref_Font passes Skip, so a font set by reference raises no data change.
    if (notice == DataNotice::Send)
        FireDataChange();
    return S_OK;
}

HRESULT COklamoLList::put_BackColor(OLE_COLOR color) { return StockPut(DISPID_BACKCOLOR, backColor_, color); }

HRESULT COklamoLList::get_BackColor(OLE_COLOR* color)
{
    if (!color)
        return E_POINTER;
    *color = backColor_;
    return S_OK;
}

HRESULT COklamoLList::put_ForeColor(OLE_COLOR color) { return StockPut(DISPID_FORECOLOR, foreColor_, color); }

HRESULT COklamoLList::get_ForeColor(OLE_COLOR* color)
{
    if (!color)
        return E_POINTER;
    *color = foreColor_;
    return S_OK;
}

HRESULT COklamoLList::put_Appearance(SHORT appearance) { return StockPut(DISPID_APPEARANCE, appearance_, appearance); }

HRESULT COklamoLList::get_Appearance(SHORT* appearance)
{
    if (!appearance)
        return E_POINTER;
    *appearance = appearance_;
    return S_OK;
}

HRESULT COklamoLList::put_BorderVisible(VARIANT_BOOL visible)
{
    // Any nonzero value is stored as VARIANT_TRUE, so a caller's 1 and VARIANT_TRUE read back the
    // same.
    return StockPut(DISPID_BORDERVISIBLE, borderVisible_, VARIANT_BOOL(visible ? VARIANT_TRUE : VARIANT_FALSE));
}

HRESULT COklamoLList::get_BorderVisible(VARIANT_BOOL* visible)
{
    if (!visible)
        return E_POINTER;
    *visible = borderVisible_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT COklamoLList::putref_Font(IFontDisp* font)
{
    // Unlike put_Font, this stores the caller's font object itself and not a clone.
    com::ComPtr<IFontDisp> kept(font);
    HRESULT hr = StockPut(DISPID_FONT, font_, kept, DataNotice::Skip);
    // The layout is redone only when the edit went through; a refused edit returns S_FALSE and
    // skips it.
    if (hr == S_OK)
        OnFontChanged(font_.Get());
    return hr;
}

HRESULT COklamoLList::put_Font(IFontDisp* font)
{
    com::ComPtr<IFontDisp> copy;
    // The font is cloned through IFont so the control holds a separate object. A null font, or one
    // that cannot be cloned or turned back into IFontDisp, leaves copy empty and so clears the
    // control's font.
    if (font) {
        com::ComPtr<IFont> source = com::ComPtr<IFontDisp>(font).As<IFont>();
        com::ComPtr<IFont> clone;
        if (source && SUCCEEDED(source->Clone(clone.Receive())) && clone)
            copy = clone.As<IFontDisp>();
    }
    // Without a window the copy is simply kept: a container loading saved properties has not
    // been asked about edits yet.
    if (!Window()) {
        // Nothing is dirtied, notified or laid out on this path; OnFontChanged would return early
        // without a window anyway.
        font_ = copy;
        return S_OK;
    }
    HRESULT hr = StockPut(DISPID_FONT, font_, copy);
    if (hr == S_OK)
        OnFontChanged(font_.Get());
    return hr;
}

// A font without a handle leaves the metrics as they are.
void COklamoLList::OnFontChanged(IFontDisp* font)
{
    // This needs both a font and a window. The handle is fetched only to check that the font can
    // be realised before RecalcLayout measures with it.
    if (!font || !Window())
        return;
    com::ComPtr<IFont> described = com::ComPtr<IFontDisp>(font).As<IFont>();
    HFONT handle = nullptr;
    if (!described || FAILED(described->get_hFont(&handle)) || !handle)
        return;
    RecalcLayout();
    Repaint();
}

HRESULT COklamoLList::get_Font(IFontDisp** font)
{
    if (!font)
        return E_POINTER;
    *font = font_.Get();
    if (*font)
        (*font)->AddRef();
    return S_OK;
}

HRESULT COklamoLList::get_DataFile(BSTR* path)
{
    if (!path)
        return E_POINTER;
    *path = dataFile_.CopyOut();
    return S_OK;
}

HRESULT COklamoLList::put_DataFile(BSTR path)
{
    // The path is kept as given even when the file fails to load, so DataFile reads back what was
    // set.
    dataFile_ = com::Bstr::Copy(path);
    CloseQueries();
    // A null BSTR becomes a null path, which LoadDataFile treats as no file.
    std::string ansi = path ? com::AnsiFromBstr(path) : std::string();
    LoadDataFile(path ? ansi.c_str() : nullptr);
    // SelectCatalog ignores a request for the catalog that is already current, so the index is
    // reset first to force catalog 0 to be opened from the new file.
    currentCatalog_ = -1;
    SelectCatalog(0);
    // When the file did not open or has no catalog 0, currentCatalog_ stays -1 and the old rows
    // are cleared.
    if (currentCatalog_ < 0)
        EmptyList();
    Repaint();
    return S_OK;
}

void COklamoLList::CloseQueries()
{
    itemQuery_.Close();
    catalogQuery_.Close();
}

void COklamoLList::LoadDataFile(const char* path)
{
    CloseQueries();
    // The names are cleared before the checks, so a failed load leaves Catalogs empty.
    catalogs_ = com::Bstr();
    if (!path || !*path || !IsRegularFile(path))
        return;
    if (!catalogQuery_.Open(path)) {
        catalogQuery_.Close();
        return;
    }
    std::string names;
    int count = catalogQuery_.Count();
    // The count is the file's word: a damaged file may claim billions of catalogs over a page of
    // two, so the names end at the first entry that is not there.
    for (int i = 0; i < count && catalogQuery_.FindNth(i); ++i)
        names += TextOf(catalogQuery_, 255, i) + "|";
    // Each name is followed by '|', so catalogs A and B give A|B| and a file with no names gives
    // an empty string.
    catalogs_ = com::Bstr::FromAnsi(names);
}

void COklamoLList::SelectCatalog(int k)
{
    // Negative or too-large indexes, a closed catalog query and the catalog already current are
    // all ignored, which leaves the view as it is.
    if (k < 0 || !catalogQuery_.IsOpen() || k >= catalogQuery_.Count() || k == currentCatalog_)
        return;
    int32_t data[2] = {0, 0};
    // The first value of the catalog's record is the position handed to the item query's OpenAt.
    catalogQuery_.GetData(data, 2, k);
    itemQuery_.Close();
    if (!itemQuery_.OpenAt(catalogQuery_.Handle(), data[0]))
        itemQuery_.Close();
    // The catalog counts as current even if its items failed to open; the list then shows no rows.
    currentCatalog_ = k;
    topRow_ = 0;
    selection_ = -1;
    caret_ = 0;
    tipRow_ = -1;
    // A negative count from the query is read as no rows.
    itemCount_ = itemQuery_.IsOpen() ? std::max(0, itemQuery_.Count()) : 0;
    UpdateScrollBar();
}

// Resets the view the way SelectCatalog does, but leaves both queries and the current catalog
// index untouched.
void COklamoLList::EmptyList()
{
    itemCount_ = 0;
    selection_ = -1;
    topRow_ = 0;
    caret_ = 0;
    tipRow_ = -1;
    UpdateScrollBar();
}

HRESULT COklamoLList::get_Catalogs(BSTR* names)
{
    if (!names)
        return E_POINTER;
    *names = catalogs_.CopyOut();
    return S_OK;
}

HRESULT COklamoLList::get_TopItem(LONG* row)
{
    if (!row)
        return E_POINTER;
    *row = topRow_;
    return S_OK;
}

HRESULT COklamoLList::put_TopItem(LONG row)
{
    // Rows past the end are ignored; otherwise the top is pulled back so the last page stays full.
    // With 100 items and 10 rows, 95 gives 90, and a negative row gives 0.
    if (row >= itemCount_)
        return S_OK;
    LONG top = row;
    if (top + Rows() > itemCount_)
        top = itemCount_ - Rows();
    topRow_ = std::max<LONG>(0, top);
    Repaint();
    UpdateScrollPos();
    return S_OK;
}

HRESULT COklamoLList::get_SelectedItem(LONG* row)
{
    if (!row)
        return E_POINTER;
    *row = selection_;
    return S_OK;
}

HRESULT COklamoLList::put_SelectedItem(LONG row)
{
    // Rows past the end are ignored, but a negative row clears the selection through SetSelection.
    // No event fires for a change made this way.
    if (row >= itemCount_)
        return S_OK;
    SetSelection(row, false);
    return S_OK;
}

// Clamps row to -1 or the last item, so with no items any row clears the selection. The caret
// follows only a real selection, so after a clear, keyboard moves start from where the caret was.
void COklamoLList::SetSelection(int row, bool fire)
{
    if (row < 0)
        row = -1;
    else if (row >= itemCount_)
        row = itemCount_ - 1;
    if (row != selection_) {
        selection_ = row;
        if (row >= 0)
            caret_ = row;
        Repaint();
    }
    // The scroll check and the event run even when the row did not change.
    EnsureVisible();
    if (fire)
        Fire_LListSelChange();
}

// While the container has events frozen they are dropped, not kept for later.
void COklamoLList::Fire_LListSelChange()
{
    if (!EventsFrozen())
        events_.Fire(DISPID_LLIST_SELCHANGE);
}

void COklamoLList::Fire_LListDblClick()
{
    if (!EventsFrozen())
        events_.Fire(DISPID_LLIST_DBLCLICK);
}

// Scrolls as little as needed: a selection above the window becomes the top row and one below it
// becomes the bottom row. With top 10 and 5 rows, selection 20 gives top 16 and selection 3 gives
// top 3.
void COklamoLList::EnsureVisible()
{
    if (selection_ < 0)
        return;
    int rows = Rows();
    if (selection_ >= topRow_ && selection_ <= topRow_ + rows - 1)
        return;
    topRow_ = selection_ < topRow_ ? selection_ : selection_ - rows + 1;
    Repaint();
    UpdateScrollPos();
}

HRESULT COklamoLList::get_ItemCount(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = itemCount_;
    return S_OK;
}

HRESULT COklamoLList::get_CatalogCount(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = catalogQuery_.IsOpen() ? std::max(0, catalogQuery_.Count()) : 0;
    return S_OK;
}

HRESULT COklamoLList::get_CatalogType(INT index, BSTR* name)
{
    if (!name)
        return S_OK;
    LONG count = 0;
    get_CatalogCount(&count);
    // An index outside the catalogs gives an empty string, not an error.
    std::string text = index >= 0 && index < count ? TextOf(catalogQuery_, 255, index) : std::string();
    *name = com::BstrFromAnsi(text);
    return S_OK;
}

HRESULT COklamoLList::get_CurCatalog(LONG* index)
{
    if (!index)
        return E_POINTER;
    *index = currentCatalog_;
    return S_OK;
}

HRESULT COklamoLList::put_CurCatalog(LONG index)
{
    // An index equal to the current one does nothing; an invalid one is dropped by SelectCatalog
    // but still causes a repaint.
    if (index != currentCatalog_) {
        SelectCatalog(index);
        Repaint();
    }
    return S_OK;
}

HRESULT COklamoLList::get_ItemText(LONG index, BSTR* text)
{
    if (!text)
        return S_OK;
    // As with CatalogType, an index outside the rows gives an empty string.
    std::string s = index >= 0 && index < itemCount_ ? TextOf(itemQuery_, 255, index) : std::string();
    *text = com::BstrFromAnsi(s);
    return S_OK;
}

HRESULT COklamoLList::SelectString(BSTR text)
{
    // A null or empty string, or an empty list, leaves the selection alone.
    if (!text || SysStringLen(text) == 0 || itemCount_ == 0)
        return S_OK;
    std::string ansi = com::AnsiFromBstr(text);
    // SetSelection clamps whatever row LowerBound returns: a row past the end selects the last
    // row, and a negative result clears the selection.
    SetSelection(itemQuery_.LowerBound(ansi.c_str()), false);
    return S_OK;
}

namespace {
// Gives 0 for rows out of range and for slots the record does not fill; if GetData reports 2
// values, ItemData2 reads 0.
HRESULT ItemValue(KWDIndexQuery& query, int itemCount, LONG index, int which, LONG* value)
{
    if (!value)
        return E_POINTER;
    *value = 0;
    if (index < 0 || index >= itemCount)
        return S_OK;
    int32_t data[4] = {0, 0, 0, 0}; // the reader keeps the last slot for its terminating 0
    int n = query.GetData(data, 4, index);
    if (n > which)
        *value = data[which];
    return S_OK;
}
} // namespace

HRESULT COklamoLList::get_ItemData0(LONG index, LONG* value)
{
    return ItemValue(itemQuery_, itemCount_, index, 0, value);
}

HRESULT COklamoLList::get_ItemData1(LONG index, LONG* value)
{
    return ItemValue(itemQuery_, itemCount_, index, 1, value);
}

HRESULT COklamoLList::get_ItemData2(LONG index, LONG* value)
{
    return ItemValue(itemQuery_, itemCount_, index, 2, value);
}

namespace {
// Built once on first use. Each entry ties a DISPID and name to an IOklamoLList method, and the
// parameter lists describe the arguments the dispatch layer passes to puts and indexed gets.
const com::DispatchTable<COklamoLList>& Table()
{
    static const com::DispatchTable<COklamoLList> table = [] {
        com::DispatchTable<COklamoLList> t;
        t.PropPut(DISPID_BACKCOLOR, "BackColor", &IOklamoLList::put_BackColor, {com::DispParam("c", com::kVtOleColor)})
            .PropGet(DISPID_BACKCOLOR, "BackColor", &IOklamoLList::get_BackColor)
            .PropPutRef(DISPID_FONT, "Font", &IOklamoLList::putref_Font)
            .PropPut(DISPID_FONT, "Font", &IOklamoLList::put_Font)
            .PropGet(DISPID_FONT, "Font", &IOklamoLList::get_Font)
            .PropPut(DISPID_FORECOLOR, "ForeColor", &IOklamoLList::put_ForeColor,
                     {com::DispParam("c", com::kVtOleColor)})
            .PropGet(DISPID_FORECOLOR, "ForeColor", &IOklamoLList::get_ForeColor)
            .PropPut(DISPID_APPEARANCE, "Appearance", &IOklamoLList::put_Appearance)
            .PropGet(DISPID_APPEARANCE, "Appearance", &IOklamoLList::get_Appearance)
            .PropPut(DISPID_BORDERVISIBLE, "BorderVisible", &IOklamoLList::put_BorderVisible,
                     {com::DispParam("v", VT_BOOL)})
            .PropGet(DISPID_BORDERVISIBLE, "BorderVisible", &IOklamoLList::get_BorderVisible)
            .PropGet(DISPID_LLIST_DATAFILE, "DataFile", &IOklamoLList::get_DataFile)
            .PropPut(DISPID_LLIST_DATAFILE, "DataFile", &IOklamoLList::put_DataFile)
            .PropGet(DISPID_LLIST_CATALOGS, "Catalogs", &IOklamoLList::get_Catalogs)
            .PropGet(DISPID_LLIST_TOPITEM, "TopItem", &IOklamoLList::get_TopItem)
            .PropPut(DISPID_LLIST_TOPITEM, "TopItem", &IOklamoLList::put_TopItem)
            .PropGet(DISPID_LLIST_SELECTEDITEM, "SelectedItem", &IOklamoLList::get_SelectedItem)
            .PropPut(DISPID_LLIST_SELECTEDITEM, "SelectedItem", &IOklamoLList::put_SelectedItem)
            .PropGet(DISPID_LLIST_ITEMCOUNT, "ItemCount", &IOklamoLList::get_ItemCount)
            .PropGet(DISPID_LLIST_CATALOGCOUNT, "CatalogCount", &IOklamoLList::get_CatalogCount)
            .PropGet(DISPID_LLIST_CATALOGTYPE, "CatalogType", &IOklamoLList::get_CatalogType, {com::DispParam("index")})
            .PropGet(DISPID_LLIST_CURCATALOG, "CurCatalog", &IOklamoLList::get_CurCatalog)
            .PropPut(DISPID_LLIST_CURCATALOG, "CurCatalog", &IOklamoLList::put_CurCatalog)
            .PropGet(DISPID_LLIST_ITEMTEXT, "ItemText", &IOklamoLList::get_ItemText, {com::DispParam("index")})
            .Method(DISPID_LLIST_SELECTSTRING, "SelectString", &IOklamoLList::SelectString, {com::DispParam("text")})
            .PropGet(DISPID_LLIST_ITEMDATA0, "ItemData0", &IOklamoLList::get_ItemData0, {com::DispParam("index")})
            .PropGet(DISPID_LLIST_ITEMDATA1, "ItemData1", &IOklamoLList::get_ItemData1, {com::DispParam("index")})
            .PropGet(DISPID_LLIST_ITEMDATA2, "ItemData2", &IOklamoLList::get_ItemData2, {com::DispParam("index")});
        return t;
    }();
    return table;
}

// The two methods of the event interface, with no parameters and no return value.
const std::vector<com::DispMember>& Events()
{
    static const std::vector<com::DispMember> events = {
        com::EventMember(DISPID_LLIST_SELCHANGE, "LListSelChange", {}, VT_EMPTY, "method LListSelCHange"),
        com::EventMember(DISPID_LLIST_DBLCLICK, "LListDblClick", {}, VT_EMPTY, "method LListDblClick"),
    };
    return events;
}

} // namespace

// The type library is described in code and served to GetTypeInfo and GetClassInfo. Its interface
// entries point at the dispatch table and the event list, so the described members and the
// callable ones cannot drift apart.
const com::TypeLibraryDesc& COklamoLList::TypeLibrary()
{
    static const com::TypeLibraryDesc library = {
        "OKLAMOOBJECTSLib",
        LIBID_OKLAMOOBJECTSLib,
        1,
        0,
        0x409,
        "OklamoObjects 1.0 Type Library",
        {{"IOklamoLList", IOklamoLList::kIID, false, "IOklamoLList Interface", &Table().members},
         {"_IOklamoLListEvents", DIID__IOklamoLListEvents, true, "_IOklamoLListEvents Interface", &Events()}},
        {{"OklamoLList", CLSID_OklamoLList, "OklamoLList Class", IOklamoLList::kIID, DIID__IOklamoLListEvents}},
    };
    return library;
}

HRESULT COklamoLList::GetTypeInfoCount(UINT* n) { return com::DescribedTypeInfoCount(n); }

HRESULT COklamoLList::GetTypeInfo(UINT i, LCID, ITypeInfo** t)
{
    return com::DescribedTypeInfo(TypeLibrary(), IOklamoLList::kIID, i, t);
}

// Names and calls resolve through the same table as the type information, so a member added there
// is at once callable and described.
HRESULT COklamoLList::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    return com::DispatchMembers<COklamoLList>::GetIDsOfNames(Table(), riid, names, count, ids);
}

HRESULT COklamoLList::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a)
{
    return com::DispatchMembers<COklamoLList>::Invoke(Table(), this, id, riid, flags, p, r, e, a);
}

HRESULT COklamoLList::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    // Both points are offered, so event sinks and property-change sinks each find theirs by IID.
    return com::EnumConnectionPointsIn({&events_, &notify_}, out);
}

HRESULT COklamoLList::FindConnectionPoint(REFIID riid, IConnectionPoint** out)
{
    return com::FindConnectionPointIn({&events_, &notify_}, riid, out);
}

// The properties that are saved and loaded; BorderVisible is not among them.
const std::vector<atl::PropertyEntry>& COklamoLList::PropertyMap()
{
    static const std::vector<atl::PropertyEntry> map = {
        {u"Appearance", DISPID_APPEARANCE, VT_I2},     {u"BackColor", DISPID_BACKCOLOR, VT_UI4},
        {u"Font", DISPID_FONT, VT_DISPATCH},           {u"ForeColor", DISPID_FORECOLOR, VT_UI4},
        {u"DataFile", DISPID_LLIST_DATAFILE, VT_BSTR},
    };
    return map;
}

HRESULT COklamoLList::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_OklamoLList;
    return S_OK;
}

HRESULT COklamoLList::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT COklamoLList::InitNew() { return S_OK; }

HRESULT COklamoLList::Load(IStream* stream)
{
    // A successful load clears dirty; extent_ is read along with the properties.
    HRESULT hr = atl::LoadFromStream(this, PropertyMap(), &extent_, stream);
    if (SUCCEEDED(hr))
        dirty_ = false;
    return hr;
}

HRESULT COklamoLList::Save(IStream* stream, BOOL clearDirty)
{
    HRESULT hr = atl::SaveToStream(this, PropertyMap(), extent_, stream);
    // Dirty is cleared only when the caller asks for it and the save worked.
    if (SUCCEEDED(hr) && clearDirty)
        dirty_ = false;
    return hr;
}

HRESULT COklamoLList::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT COklamoLList::Load(IPropertyBag* bag, IErrorLog* log)
{
    HRESULT hr = atl::LoadFromBag(this, PropertyMap(), &extent_, bag, log);
    // Not persisted: a loaded control always starts with its border.
    borderVisible_ = VARIANT_TRUE;
    if (SUCCEEDED(hr))
        dirty_ = false;
    return hr;
}

HRESULT COklamoLList::Save(IPropertyBag* bag, BOOL clearDirty, BOOL)
{
    HRESULT hr = atl::SaveToBag(this, PropertyMap(), extent_, bag);
    if (SUCCEEDED(hr) && clearDirty)
        dirty_ = false;
    return hr;
}

HRESULT COklamoLList::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    // The caller frees the array with CoTaskMemFree. cElems stays 0 until the copy is in place, so
    // an allocation failure reports no pages.
    static const GUID kPages[] = {CLSID_StockColorPage, CLSID_StockFontPage};
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof kPages));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    std::memcpy(pages->pElems, kPages, sizeof kPages);
    pages->cElems = 2;
    return S_OK;
}

HRESULT COklamoLList::GetClassInfo(ITypeInfo** info) { return com::TypeInfoOf(TypeLibrary(), CLSID_OklamoLList, info); }

HRESULT COklamoLList::GetGUID(DWORD kind, GUID* guid)
{
    if (!guid)
        return E_POINTER;
    // Only the default source dispinterface is known; any other kind is rejected.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = DIID__IOklamoLListEvents;
    return S_OK;
}

HRESULT COklamoLList::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled)
{
    return safety_.Get(ControllingUnknown(), riid, supported, enabled);
}

HRESULT COklamoLList::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled)
{
    return safety_.Set(ControllingUnknown(), riid, mask, enabled);
}

// DISPID_UNKNOWN asks ReadAmbients for every ambient at once.
void COklamoLList::OnClientSite(IOleClientSite* site) { ReadAmbients(site, DISPID_UNKNOWN); }

// The container changed an ambient: the control takes it up as it did when the site was set, so a
// font of its own stays.
void COklamoLList::OnAmbientChanged(DISPID id)
{
    if (!site_)
        return;
    // The layout is redone only when this call gave the control its first font; ReadAmbients
    // leaves a font the control already has alone.
    const bool hadFont = bool(font_);
    ReadAmbients(site_.Get(), id);
    // Only a change to the appearance ambient, or to all ambients, touches the frame.
    if (id == DISPID_UNKNOWN || id == DISPID_AMBIENT_APPEARANCE)
        ApplyBorderStyle();
    if (!hadFont && font_)
        OnFontChanged(font_.Get());
    Repaint();
}

void COklamoLList::ReadAmbients(IOleClientSite* site, DISPID id)
{
    // DISPID_UNKNOWN stands for every ambient; any other id limits the reading to that one.
    auto wanted = [id](DISPID ambient) { return id == DISPID_UNKNOWN || id == ambient; };
    // The ambient font is used only when the control has none. It is cloned, so later changes to
    // the container's font do not reach the control.
    if (!font_ && wanted(DISPID_AMBIENT_FONT)) {
        com::Variant ambient;
        com::ComPtr<IFont> clone;
        if (SUCCEEDED(atl::GetAmbientProperty(site, DISPID_AMBIENT_FONT, &ambient)) &&
            (ambient.vt == VT_DISPATCH || ambient.vt == VT_UNKNOWN) && ambient.punkVal) {
            com::ComPtr<IFont> given = com::ComPtr<IUnknown>(ambient.punkVal).As<IFont>();
            if (given && SUCCEEDED(given->Clone(clone.Receive())) && clone)
                font_ = clone.As<IFontDisp>();
        }
        // When the container gives no usable font, a default face is created instead; cySize is a
        // CY value, so 80000 means 8 points.
        if (!font_) {
            std::u16string face = u"MS Sans Serif";
            FONTDESC desc;
            desc.lpstrName = face.data();
            desc.cySize.int64 = 80000;
            OleCreateFontIndirect(&desc, IID_IFontDisp, font_.ReceiveVoid());
        }
    }
    // Each ambient the container supplies replaces the value; saved values load over them.
    com::Variant value;
    // The value is converted in place, so a container that returns another numeric type still
    // works; a failed read or conversion keeps the old value.
    if (wanted(DISPID_AMBIENT_APPEARANCE) && SUCCEEDED(atl::GetAmbientProperty(site, DISPID_AMBIENT_APPEARANCE, &value)) &&
        SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I2)))
        appearance_ = value.iVal;
    if (wanted(DISPID_AMBIENT_BACKCOLOR) && SUCCEEDED(atl::GetAmbientProperty(site, DISPID_AMBIENT_BACKCOLOR, &value)) &&
        SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)))
        backColor_ = OLE_COLOR(value.lVal);
    if (wanted(DISPID_AMBIENT_FORECOLOR) && SUCCEEDED(atl::GetAmbientProperty(site, DISPID_AMBIENT_FORECOLOR, &value)) &&
        SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)))
        foreColor_ = OLE_COLOR(value.lVal);
}

HRESULT COklamoLList::ActivateInPlace(HWND parent, const RECT& position)
{
    // The window exists only while the control is active in place; E_FAIL tells the container it
    // could not be created.
    return CreateControlWindow(parent, position) ? S_OK : E_FAIL;
}

void COklamoLList::DeactivateInPlace()
{
    // The tip goes first, as in the destructor, and the queries stay open for the next activation.
    tip_.Destroy();
    DestroyControlWindow();
}

} // namespace oklamo
