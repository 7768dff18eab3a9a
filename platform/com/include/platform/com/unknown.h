// IUnknown, the class factory interface and a smart pointer for interface references.
#pragma once

#include "platform/com/types.h"

#include <utility>

struct IUnknown {
    static constexpr IID kIID = com::Guid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    static constexpr IID kIID = com::Guid("{00000001-0000-0000-C000-000000000046}");
    using Base = IUnknown;
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::kIID;
inline constexpr IID IID_IClassFactory = IClassFactory::kIID;

namespace com {

// Holds one reference to an interface. Receive() hands out the address for an out parameter.
template <class I> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(I* p) : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    ComPtr(const ComPtr& o) : p_(o.p_)
    {
        if (p_)
            p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(const ComPtr& o)
    {
        if (this != &o) {
            I* old = p_;
            p_ = o.p_;
            if (p_)
                p_->AddRef();
            if (old)
                old->Release();
        }
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        if (this != &o) {
            Reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    // Takes over a reference the caller already owns.
    static ComPtr Adopt(I* p)
    {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    void Reset()
    {
        if (I* old = std::exchange(p_, nullptr))
            old->Release();
    }
    I* Detach() { return std::exchange(p_, nullptr); }
    I** Receive()
    {
        Reset();
        return &p_;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    I* Get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // A reference to the same object through another interface (empty when it has none).
    template <class J> ComPtr<J> As() const
    {
        ComPtr<J> j;
        if (p_)
            p_->QueryInterface(J::kIID, j.ReceiveVoid());
        return j;
    }
    // Copies a new reference into an out parameter.
    HRESULT CopyTo(I** out) const
    {
        if (!out)
            return E_POINTER;
        *out = p_;
        if (p_)
            p_->AddRef();
        return S_OK;
    }

private:
    I* p_ = nullptr;
};

// The object's identity: its IUnknown (same pointer for every interface of one object).
inline ComPtr<IUnknown> Identity(IUnknown* p)
{
    ComPtr<IUnknown> u;
    if (p)
        p->QueryInterface(IID_IUnknown, u.ReceiveVoid());
    return u;
}

} // namespace com
