// The catalog list control as its containers see it: the dual interface, its events and their ids.
#pragma once

#include "platform/com.h"

// Library, event interface and class ids that containers use to find and hook up the control;
// changing one makes it a different control to them.
inline constexpr GUID LIBID_OKLAMOOBJECTSLib = com::Guid("{6EFFC95C-C0F0-490E-945A-FB6B62239C8D}");
inline constexpr IID DIID__IOklamoLListEvents = com::Guid("{1B12B8E1-7144-4DF2-A3D5-7D202ADE81B2}");
inline constexpr CLSID CLSID_OklamoLList = com::Guid("{55A6237D-00AA-421F-A5B2-46A793497F8A}");

// Dispatch ids of the custom members, numbered from 1. The colour, font, appearance and border
// members use the stock DISPIDs instead.
constexpr DISPID DISPID_LLIST_DATAFILE = 1;
constexpr DISPID DISPID_LLIST_CATALOGS = 2;
constexpr DISPID DISPID_LLIST_TOPITEM = 3;
constexpr DISPID DISPID_LLIST_SELECTEDITEM = 4;
constexpr DISPID DISPID_LLIST_ITEMCOUNT = 5;
constexpr DISPID DISPID_LLIST_CATALOGCOUNT = 6;
constexpr DISPID DISPID_LLIST_CATALOGTYPE = 7;
constexpr DISPID DISPID_LLIST_CURCATALOG = 8;
constexpr DISPID DISPID_LLIST_ITEMTEXT = 9;
constexpr DISPID DISPID_LLIST_SELECTSTRING = 10;
constexpr DISPID DISPID_LLIST_ITEMDATA0 = 11;
constexpr DISPID DISPID_LLIST_ITEMDATA1 = 12;
constexpr DISPID DISPID_LLIST_ITEMDATA2 = 13;

// Event ids belong to the events dispinterface, so they may share values with the property ids
// above.
constexpr DISPID DISPID_LLIST_SELCHANGE = 1; // event LListSelChange
constexpr DISPID DISPID_LLIST_DBLCLICK = 2;  // event LListDblClick

// The vtable order of this dual interface is binary contract: reordering or inserting members
// breaks clients compiled against it.
struct IOklamoLList : IDispatch {
    static constexpr IID kIID = com::Guid("{13A29539-8CFE-4912-8D4D-B0433030F13E}");
    using Base = IDispatch;
    virtual HRESULT put_BackColor(OLE_COLOR color) = 0;
    virtual HRESULT get_BackColor(OLE_COLOR* color) = 0;
    virtual HRESULT putref_Font(IFontDisp* font) = 0;
    virtual HRESULT put_Font(IFontDisp* font) = 0;
    virtual HRESULT get_Font(IFontDisp** font) = 0;
    virtual HRESULT put_ForeColor(OLE_COLOR color) = 0;
    virtual HRESULT get_ForeColor(OLE_COLOR* color) = 0;
    virtual HRESULT put_Appearance(SHORT appearance) = 0;
    virtual HRESULT get_Appearance(SHORT* appearance) = 0;
    virtual HRESULT put_BorderVisible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_BorderVisible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT get_DataFile(BSTR* path) = 0;
    virtual HRESULT put_DataFile(BSTR path) = 0;
    // Catalogs is one string in which each catalog name is followed by '|'.
    virtual HRESULT get_Catalogs(BSTR* names) = 0;
    virtual HRESULT get_TopItem(LONG* row) = 0;
    virtual HRESULT put_TopItem(LONG row) = 0;
    virtual HRESULT get_SelectedItem(LONG* row) = 0;
    virtual HRESULT put_SelectedItem(LONG row) = 0;
    virtual HRESULT get_ItemCount(LONG* count) = 0;
    virtual HRESULT get_CatalogCount(LONG* count) = 0;
    // get_CatalogType takes an INT index, while the other indexed getters take LONG.
    virtual HRESULT get_CatalogType(INT index, BSTR* name) = 0;
    virtual HRESULT get_CurCatalog(LONG* index) = 0;
    virtual HRESULT put_CurCatalog(LONG index) = 0;
    virtual HRESULT get_ItemText(LONG index, BSTR* text) = 0;
    virtual HRESULT SelectString(BSTR text) = 0;
    // The three ItemData getters read the first, second and third value stored with an item, and
    // give 0 when that value is absent.
    virtual HRESULT get_ItemData0(LONG index, LONG* value) = 0;
    virtual HRESULT get_ItemData1(LONG index, LONG* value) = 0;
    virtual HRESULT get_ItemData2(LONG index, LONG* value) = 0;

protected:
    // The destructor is protected, so objects are freed only through Release and never deleted
    // through this interface.
    ~IOklamoLList() = default;
};
