// The safety options a control reports to script hosts: one set of enabled options for every
// interface the object has.
#pragma once

#include "platform/com/ole.h"

namespace atl {

class SafetyOptions {
public:
    // INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA.
    static constexpr DWORD kSupported = 3;

    // E_POINTER for a null out pointer, E_NOINTERFACE when `self` lacks riid.
    HRESULT Get(IUnknown* self, REFIID riid, DWORD* supported, DWORD* enabled) const;
    // Options outside the supported ones (in the mask or the new options) fail with E_FAIL and change
    // nothing; otherwise enabled = (enabled & ~mask) | options.
    HRESULT Set(IUnknown* self, REFIID riid, DWORD mask, DWORD options);
    DWORD Enabled() const { return enabled_; }

private:
    DWORD enabled_ = 0;
};

// The other flavour: calls through IDispatch may be marked safe for untrusted callers, and loads
// through IPersistStreamInit or IPersistStorage safe for untrusted data. One set of enabled options
// for the object, read back masked by what the asked interface supports. An option stays set once
// enabled: a later call only adds options.
class PerInterfaceSafety {
public:
    // E_POINTER for a null out pointer; E_NOINTERFACE when `self` lacks riid; another interface the
    // object has reports S_OK with no options supported or enabled.
    HRESULT Get(IUnknown* self, REFIID riid, DWORD* supported, DWORD* enabled) const;
    // E_NOINTERFACE when `self` lacks riid; E_FAIL for options that interface does not support
    // (every option for an interface without any); else the options in both `mask` and `options`
    // are added.
    HRESULT Set(IUnknown* self, REFIID riid, DWORD mask, DWORD options);
    DWORD Enabled() const { return enabled_; }

private:
    DWORD enabled_ = 0;
};

} // namespace atl
