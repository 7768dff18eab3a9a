// Run-time class information and the framework's exceptions.
#include "platform/mfc/object.h"

#include "platform/mfc/exception.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// A function-local static exists before any AFX_CLASSINIT in another translation unit registers
// into it, whatever the order of static initialisation.
std::map<std::string, CRuntimeClass*>& ClassesByName()
{
    static std::map<std::string, CRuntimeClass*> classes;
    return classes;
}

} // namespace

// CObject has no base class and no creator, so it ends every IsDerivedFrom chain, and CreateObject
// returns null for it.
CRuntimeClass CObject::classCObject{"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// The walk follows base pointers from this class upward, so a class counts as derived from itself.
// A null base never matches.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className)
        return nullptr;
    auto it = ClassesByName().find(className);
    return it == ClassesByName().end() ? nullptr : it->second;
}

// emplace keeps the first class registered under a name and ignores later duplicates.
AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* cls) { ClassesByName().emplace(cls->m_lpszClassName, cls); }

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

static BOOL CopyMessage(LPCSTR text, LPSTR buffer, UINT size)
{
    if (!buffer || size == 0)
        return FALSE;
    // Text is truncated to size-1 characters and always terminated. For example, "Out of memory."
    // with size 8 yields "Out of " plus the terminator.
    size_t n = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return TRUE;
}

BOOL CException::GetErrorMessage(LPSTR buffer, UINT size, UINT*) const
{
    // The base exception has no message: it reports FALSE and leaves an empty string when it can.
    if (buffer && size)
        buffer[0] = '\0';
    return FALSE;
}

BOOL CResourceException::GetErrorMessage(LPSTR buffer, UINT size, UINT*) const
{
    return CopyMessage("A required resource was unavailable.", buffer, size);
}

BOOL CMemoryException::GetErrorMessage(LPSTR buffer, UINT size, UINT*) const
{
    return CopyMessage("Out of memory.", buffer, size);
}

// Exceptions are thrown as pointers to heap objects, so handlers must catch pointer types.
void AfxThrowResourceException() { throw new CResourceException; }

void AfxThrowMemoryException() { throw new CMemoryException; }

void AfxThrowUserException() { throw new CUserException; }
