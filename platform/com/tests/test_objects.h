// Small objects the tests use: recording event and property-notify sinks.
#pragma once

#include "platform/com.h"

#include <functional>
#include <string>
#include <vector>

namespace comtest {

// Builds a T with new and takes one reference for the caller. Adopt keeps that reference without
// another AddRef, so a fresh object reports a count of 1.
template <class T, class... Args> com::ComPtr<T> Make(Args&&... args)
{
    T* p = new T(std::forward<Args>(args)...);
    p->AddRef();
    return com::ComPtr<T>::Adopt(p);
}

// Text of a value for logs and tables: "I4:5", "BSTR:abc", "EMPTY".
inline std::string Describe(const VARIANT& v)
{
    // text receives the value converted to a BSTR; VARIANT_ALPHABOOL asks for booleans as words
    // rather than numbers.
    com::Variant text;
    std::string type;
    switch (v.vt) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_NULL:
        return "NULL";
    case VT_I2:
        type = "I2";
        break;
    case VT_I4:
        type = "I4";
        break;
    case VT_UI4:
        type = "UI4";
        break;
    case VT_R4:
        type = "R4";
        break;
    case VT_R8:
        type = "R8";
        break;
    case VT_CY:
        type = "CY";
        break;
    case VT_BOOL:
        type = "BOOL";
        break;
    case VT_BSTR:
        type = "BSTR";
        break;
    case VT_ERROR:
        type = "ERROR";
        break;
    // Object values give only their type name, and no conversion is tried.
    case VT_DISPATCH:
        return "DISPATCH";
    case VT_UNKNOWN:
        return "UNKNOWN";
    default:
        // A type not listed here still tries the conversion, labelled with its numeric vt.
        type = "VT" + std::to_string(v.vt);
        break;
    }
    // A failed conversion gives "<type>:?" instead of an error.
    if (FAILED(VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR)))
        return type + ":?";
    return type + ":" + com::AnsiFromBstr(text.bstrVal);
}

// Records each event call as "<name>:<dispid>(<args>)"; an action may run inside the call.
class RecordingSink final : public com::Object<IDispatch> {
public:
    RecordingSink(std::vector<std::string>* log, std::string name, IID events)
        : log_(log), name_(std::move(name)), events_(events)
    {}
    // Optional action run after each call is logged; tests use it to act from inside an event.
    std::function<void()> onEvent;

    HRESULT GetTypeInfoCount(UINT* n) override { return com::DispatchMembers<RecordingSink>::GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names never resolve, so callers must invoke by dispid.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override
    {
        std::string args;
        // rgvarg holds the arguments last first, so walking down from cArgs logs them in call
        // order. A null p logs "()".
        for (UINT i = p ? p->cArgs : 0; i > 0; --i)
            args += (args.empty() ? "" : ",") + comtest::Describe(p->rgvarg[i - 1]);
        log_->push_back(name_ + ":" + std::to_string(id) + "(" + args + ")");
        if (onEvent) {
            // A copy runs, so clearing onEvent inside the action does not destroy the function
            // while it executes.
            auto action = onEvent; // the action may clear onEvent
            action();
        }
        return S_OK;
    }

protected:
    // Answers only the events IID given at construction; any other IID gets nullptr from here.
    void* FindInterface(REFIID riid) override { return riid == events_ ? static_cast<IDispatch*>(this) : nullptr; }

private:
    std::vector<std::string>* log_;
    std::string name_;
    IID events_;
};

// Logs "edit:<id>" and "changed:<id>"; refuses edits while `refuse` is set.
class NotifySink final : public com::Object<IPropertyNotifySink> {
public:
    explicit NotifySink(std::vector<std::string>* log) : log_(log) {}
    bool refuse = false;
    HRESULT OnChanged(DISPID id) override
    {
        log_->push_back("changed:" + std::to_string(id));
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override
    {
        log_->push_back("edit:" + std::to_string(id));
        // The request is logged before the answer is given, so refused edits appear in the log
        // too.
        return refuse ? S_FALSE : S_OK;
    }

private:
    std::vector<std::string>* log_;
};

} // namespace comtest
