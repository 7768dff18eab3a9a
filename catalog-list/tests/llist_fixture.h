// Shared by the list control's tests: a catalog file written by the keyword index writer, a control
// driven as a script host drives it, and recording sinks.
#pragma once

#include "oklamo/llist_control.h"

#include "kwdwriter/kwd_writer.h"
#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace llisttest {

// Three catalogs: "Cities" (accented names, several values each), "Mountains" (one value each) and
// "Rivers" with 500 entries "River 000" .. "River 499".
inline std::vector<kwdwriter::Catalog> SampleCatalogs()
{
    std::vector<kwdwriter::Catalog> catalogs(3);
    catalogs[0].name = "Cities";
    catalogs[0].entries = {
        {"\xC1vila", {10, 11, 12}}, {"Berlin", {20, 21}}, {"K\xF6ln", {30}}, {"Zagreb", {40, 41, 42}}};
    catalogs[1].name = "Mountains";
    catalogs[1].entries = {{"Everest", {1}}, {"K2", {2}}};
    catalogs[2].name = "Rivers";
    for (int i = 0; i < 500; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "River %03d", i);
        catalogs[2].entries.push_back({name, {i}});
    }
    return catalogs;
}

inline std::string WriteCatalogFile(const TestMachine& machine, const std::string& name,
                                    const std::vector<kwdwriter::Catalog>& catalogs)
{
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(kwdwriter::BuildCatalogFile(catalogs, bytes, &why)) << why;
    return machine.write(name, std::string(bytes.begin(), bytes.end()));
}

// Counts the events a sink receives, by DISPID.
class EventSink final : public com::Object<IDispatch> {
public:
    static com::ComPtr<EventSink> Make()
    {
        auto* s = new EventSink;
        s->InnerAddRef();
        return com::ComPtr<EventSink>::Adopt(s);
    }
    HRESULT GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override
    {
        EXPECT_EQ(flags, DISPATCH_METHOD);
        EXPECT_EQ(p ? p->cArgs : 0u, 0u);
        events.push_back(id);
        return S_OK;
    }
    std::vector<DISPID> events;

private:
    EventSink() = default;
    // Advised to the list's event point, which asks for its own interface.
    void* FindInterface(REFIID riid) override
    {
        return riid == DIID__IOklamoLListEvents ? static_cast<IDispatch*>(this) : nullptr;
    }
};

// Records property notifications and answers OnRequestEdit with `answer`.
class NotifySink final : public com::Object<IPropertyNotifySink> {
public:
    static com::ComPtr<NotifySink> Make()
    {
        auto* s = new NotifySink;
        s->InnerAddRef();
        return com::ComPtr<NotifySink>::Adopt(s);
    }
    HRESULT OnChanged(DISPID id) override
    {
        changed.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override
    {
        requested.push_back(id);
        return answer;
    }
    HRESULT answer = S_OK;
    std::vector<DISPID> changed;
    std::vector<DISPID> requested;

private:
    NotifySink() = default;
};

inline com::ComPtr<IOklamoLList> NewList()
{
    com::ComPtr<IOklamoLList> list;
    EXPECT_EQ(oklamo::COklamoLList::CreateInstance(nullptr, nullptr, IOklamoLList::kIID, list.ReceiveVoid()), S_OK);
    return list;
}

inline DWORD Advise(IUnknown* object, REFIID iid, IUnknown* sink)
{
    com::ComPtr<IConnectionPointContainer> cpc = com::ComPtr<IUnknown>(object).As<IConnectionPointContainer>();
    com::ComPtr<IConnectionPoint> point;
    EXPECT_EQ(cpc->FindConnectionPoint(iid, point.Receive()), S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
    return cookie;
}

// Property get through IDispatch, optionally with one index argument.
inline com::Variant Get(IDispatch* d, const char16_t* name, std::vector<com::Variant> args = {})
{
    com::Variant r;
    EXPECT_EQ(com::InvokeByName(d, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args), &r), S_OK)
        << std::u16string(name).size();
    return r;
}

inline HRESULT Put(IDispatch* d, const char16_t* name, com::Variant value)
{
    return com::InvokeByName(d, name, DISPATCH_PROPERTYPUT, {std::move(value)});
}

inline std::string Text(const com::Variant& v)
{
    return v.vt == VT_BSTR && v.bstrVal ? com::AnsiFromBstr(v.bstrVal) : std::string();
}

inline LONG Long(const com::Variant& v)
{
    com::Variant r;
    EXPECT_EQ(VariantChangeType(&r, &v, 0, VT_I4), S_OK);
    return r.lVal;
}

} // namespace llisttest
