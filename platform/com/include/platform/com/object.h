// Implementing objects: reference counting, QueryInterface over a list of interfaces, aggregation,
// class factories and the object and lock count of a server module.
//
// An interface is a struct of pure virtual members with `static constexpr IID kIID` and, when it
// derives from another interface than IUnknown, `using Base = ThatInterface;`.
#pragma once

#include "platform/com/unknown.h"

#include <new>
#include <type_traits>

namespace com {

// Counts the live objects and the locks of one server module; a module may unload when both are 0.
class ModuleCounter {
public:
    void Lock() { ++count_; }
    void Unlock() { --count_; }
    LONG Count() const { return count_; }

private:
    LONG count_ = 0;
};

namespace detail {
template <class I>
concept HasBase = requires
{
    typename I::Base;
};

template <class I> bool MatchesInterface(REFIID riid)
{
    if (riid == I::kIID)
        return true;
    if constexpr (HasBase<I>) {
        if constexpr (!std::is_same_v<typename I::Base, IUnknown>)
            return MatchesInterface<typename I::Base>(riid);
    }
    return false;
}
} // namespace detail

// The reference-counted object behind the interfaces `First, Rest...`, answered by QueryInterface in
// that order (each with the interfaces it derives from). Aggregatable: created with an outer object,
// its interfaces delegate IUnknown to the outer one and InnerUnknown() is what the outer object keeps.
template <class First, class... Rest> class Object : public First, public Rest... {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        return outer_ ? outer_->QueryInterface(riid, out) : InnerQueryInterface(riid, out);
    }
    ULONG AddRef() override { return outer_ ? outer_->AddRef() : InnerAddRef(); }
    ULONG Release() override { return outer_ ? outer_->Release() : InnerRelease(); }

    // The object's own IUnknown: for an aggregated object the non-delegating one.
    IUnknown* InnerUnknown() { return &inner_; }
    // The IUnknown that stands for the object's identity.
    IUnknown* ControllingUnknown() { return outer_ ? outer_ : static_cast<IUnknown*>(static_cast<First*>(this)); }
    ULONG RefCount() const { return refs_; }

    HRESULT InnerQueryInterface(REFIID riid, void** out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown) {
            *out = outer_ ? static_cast<IUnknown*>(&inner_) : static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (!Find<First, Rest...>(riid, out)) {
            *out = FindInterface(riid);
        }
        if (!*out)
            return E_NOINTERFACE;
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
    ULONG InnerAddRef() { return ++refs_; }
    ULONG InnerRelease()
    {
        ULONG n = --refs_;
        if (n == 0) {
            refs_ = 0x40000000; // AddRef/Release pairs during destruction must not delete again
            OnFinalRelease();
            delete this;
        }
        return n;
    }

    // Creates an object of class T (which derives from this template) for a class factory: an outer
    // object asks for IUnknown only and only when T::kAggregatable is true.
    template <class T, class... Args> static HRESULT Create(IUnknown* outer, REFIID riid, void** out, Args&&... args)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer && (!T::kAggregatable || riid != IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        T* obj = new (std::nothrow) T(std::forward<Args>(args)...);
        if (!obj)
            return E_OUTOFMEMORY;
        obj->outer_ = outer;
        obj->InnerAddRef();
        HRESULT hr = obj->FinalConstruct();
        if (SUCCEEDED(hr))
            hr = obj->InnerQueryInterface(riid, out);
        obj->InnerRelease();
        return hr;
    }
    static constexpr bool kAggregatable = false;

protected:
    explicit Object(ModuleCounter* module = nullptr) : module_(module)
    {
        inner_.self = this;
        if (module_)
            module_->Lock();
    }
    virtual ~Object()
    {
        if (module_)
            module_->Unlock();
    }
    // Interfaces beyond the list (tear-offs, nested parts); the pointer is AddRef'ed by the caller.
    virtual void* FindInterface(REFIID) { return nullptr; }
    virtual HRESULT FinalConstruct() { return S_OK; }
    virtual void OnFinalRelease() {}

private:
    template <class I, class... More> bool Find(REFIID riid, void** out)
    {
        if (detail::MatchesInterface<I>(riid)) {
            *out = static_cast<I*>(this);
            return true;
        }
        if constexpr (sizeof...(More) > 0)
            return Find<More...>(riid, out);
        return false;
    }

    struct Inner final : IUnknown {
        Object* self = nullptr;
        HRESULT QueryInterface(REFIID riid, void** out) override { return self->InnerQueryInterface(riid, out); }
        ULONG AddRef() override { return self->InnerAddRef(); }
        ULONG Release() override { return self->InnerRelease(); }
    };

    Inner inner_;
    IUnknown* outer_ = nullptr;
    ULONG refs_ = 0;
    ModuleCounter* module_ = nullptr;
};

using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** out);

// A class factory for one class; counts as a live object of its module, and LockServer locks it.
class ClassFactory final : public Object<IClassFactory> {
public:
    ClassFactory(CreateFunction create, ModuleCounter* module) : Object(module), create_(create), module_(module) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override { return create_(outer, riid, out); }
    HRESULT LockServer(BOOL lock) override
    {
        if (!module_)
            return S_OK;
        if (lock)
            module_->Lock();
        else
            module_->Unlock();
        return S_OK;
    }

private:
    CreateFunction create_;
    ModuleCounter* module_;
};

} // namespace com
