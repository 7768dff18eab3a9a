#include "platform/atl/object_safety.h"

namespace atl {

namespace {
bool Has(IUnknown* self, REFIID riid)
{
    IUnknown* p = nullptr;
    if (FAILED(self->QueryInterface(riid, reinterpret_cast<void**>(&p))) || !p)
        return false;
    p->Release();
    return true;
}
} // namespace

HRESULT SafetyOptions::Get(IUnknown* self, REFIID riid, DWORD* supported, DWORD* enabled) const
{
    if (!supported || !enabled)
        return E_POINTER;
    *supported = 0;
    *enabled = 0;
    if (!Has(self, riid))
        return E_NOINTERFACE;
    *supported = kSupported;
    *enabled = enabled_;
    return S_OK;
}

HRESULT SafetyOptions::Set(IUnknown* self, REFIID riid, DWORD mask, DWORD options)
{
    if ((mask | options) & ~kSupported)
        return E_FAIL;
    if (!Has(self, riid))
        return E_NOINTERFACE;
    enabled_ = (enabled_ & ~mask) | options;
    return S_OK;
}

} // namespace atl
