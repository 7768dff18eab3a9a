// Framework exceptions. They are thrown as pointers to heap objects and the catcher calls Delete(),
// as the code written for this framework expects: `catch (CFileException* e) { e->Delete(); }`.
#pragma once

#include "platform/mfc/object.h"
#include "platform/mfc/string.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    void Delete() { delete this; }
    // A text for the user; FALSE when the exception has none.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const;
};

// A resource (window class, window, bitmap) could not be made.
class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
};

// A check during data exchange failed; the user has been told already.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
