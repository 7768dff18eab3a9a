// Ambient properties: what the container tells its controls through its site's IDispatch.
#pragma once

#include "platform/com/ole.h"
#include "platform/com/variant.h"

namespace atl {

// The ambient property `id` from the site's IDispatch (property get); E_FAIL without a site or
// IDispatch, else the container's answer (DISP_E_MEMBERNOTFOUND for an ambient it lacks).
inline HRESULT GetAmbientProperty(IUnknown* site, DISPID id, VARIANT* value)
{
    if (!site || !value)
        return E_FAIL;
    IDispatch* dispatch = nullptr;
    if (FAILED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return E_FAIL;
    DISPPARAMS none;
    VariantInit(value);
    HRESULT hr = dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
    dispatch->Release();
    return hr;
}

} // namespace atl
