// The root of the framework's class tree: run-time class information, dynamic creation by class,
// kind tests and checked down-casts.
#pragma once

#include "platform/windef.h"

class CObject;

// One per framework class: its name, size, schema, creation function (null when the class cannot be
// created by name) and base class.
struct CRuntimeClass {
    LPCSTR m_lpszClassName = nullptr;
    int m_nObjectSize = 0;
    UINT m_wSchema = 0xFFFF;
    CObject* (*m_pfnCreateObject)() = nullptr;
    CRuntimeClass* m_pBaseClass = nullptr;

    // A new object of the class; null when the class has no creation function.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of that name (exact spelling), or null.
    static CRuntimeClass* FromName(LPCSTR className);
};

// Registers a class for FromName; one static instance per class.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* cls);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                                                                           \
public:                                                                                                                \
    static CRuntimeClass class##cls;                                                                                   \
    static CRuntimeClass* GetThisClass() { return &class##cls; }                                                       \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls)                                                                                         \
    DECLARE_DYNAMIC(cls)                                                                                               \
    static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(cls, base, schema, create)                                                          \
    CRuntimeClass cls::class##cls {                                                                                    \
#cls, int(sizeof(cls)), schema, create, RUNTIME_CLASS(base)                                                    \
    };                                                                                                                 \
    CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }                                         \
    static const AFX_CLASSINIT afxInit_##cls(RUNTIME_CLASS(cls));

#define IMPLEMENT_DYNAMIC(cls, base) AFX_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFF, nullptr)
#define IMPLEMENT_DYNCREATE(cls, base)                                                                                 \
    CObject* cls::CreateObject() { return new cls; }                                                                   \
    AFX_IMPLEMENT_RUNTIMECLASS(cls, base, 0xFFFF, cls::CreateObject)

namespace mfc_detail {
template <class T> T* DynamicDowncast(const CObject* object)
{
    if (!object || !object->IsKindOf(T::GetThisClass()))
        return nullptr;
    return static_cast<T*>(const_cast<CObject*>(object));
}
} // namespace mfc_detail

// The object as that class when it is one (or derives from it), else null.
#define DYNAMIC_DOWNCAST(cls, object) (::mfc_detail::DynamicDowncast<cls>(object))
#define STATIC_DOWNCAST(cls, object) (static_cast<cls*>(object))
