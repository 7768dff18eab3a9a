/*
 * Answers an object-safety query under two policies, and both first check with QueryInterface that
 * the object exposes the interface asked about. PerInterfaceSafety grants untrusted-caller safety
 * on IDispatch, untrusted-data safety on the two persistence interfaces and nothing elsewhere.
 * SafetyOptions offers the same kSupported mask for every interface.
 */
#include "platform/atl/object_safety.h"

#include "platform/com/storage.h"

namespace atl {

namespace {
bool Has(IUnknown* self, REFIID riid)
{
    IUnknown* p = nullptr;
    // A call that succeeds but yields null also counts as absent; a returned reference is released
    // at once.
    if (FAILED(self->QueryInterface(riid, reinterpret_cast<void**>(&p))) || !p)
        return false;
    p->Release();
    return true;
}

DWORD SupportedFor(REFIID riid)
{
    if (riid == IID_IDispatch)
        return INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    if (riid == IID_IPersistStreamInit || riid == IID_IPersistStorage)
        return INTERFACESAFE_FOR_UNTRUSTED_DATA;
    return 0;
}
} // namespace

HRESULT PerInterfaceSafety::Get(IUnknown* self, REFIID riid, DWORD* supported, DWORD* enabled) const
{
    if (!supported || !enabled)
        return E_POINTER;
    *supported = 0;
    *enabled = 0;
    if (!Has(self, riid))
        return E_NOINTERFACE;
    *supported = SupportedFor(riid);
    *enabled = enabled_ & *supported;
    return S_OK;
}

HRESULT PerInterfaceSafety::Set(IUnknown* self, REFIID riid, DWORD mask, DWORD options)
{
    if (!Has(self, riid))
        return E_NOINTERFACE;
    DWORD supported = SupportedFor(riid);
    // Any bit outside the interface's set fails, e.g. untrusted-caller on IPersistStreamInit gives
    // E_FAIL.
    if ((mask | options) & ~supported)
        return E_FAIL;
    enabled_ |= mask & options;
    return S_OK;
}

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
    // Bits are checked before the interface, so unsupported bits give E_FAIL even for an interface
    // the object lacks.
    if ((mask | options) & ~kSupported)
        return E_FAIL;
    if (!Has(self, riid))
        return E_NOINTERFACE;
    // Bits in mask take their value from options, e.g. enabled_ 1, mask 1, options 0 gives 0.
    enabled_ = (enabled_ & ~mask) | options;
    return S_OK;
}

} // namespace atl
