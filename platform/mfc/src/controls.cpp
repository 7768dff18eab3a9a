// The standard control wrappers.
#include "platform/mfc/controls.h"

#include <vector>

// Wraps the standard window classes. Every Create goes through CreateControl, which adds WS_CHILD
// and creates the control under the parent with the given ID. The text getters size a buffer from
// the length the control reports, then copy the text into a CString.
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

static BOOL CreateControl(CWnd* self, LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent,
                          UINT id)
{
    // WS_CHILD is always added, so these controls are created only as children of parent.
    return self->CreateEx(0, className, text, style | WS_CHILD, rect, parent, id);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_LISTBOX, nullptr, style, rect, parent, id);
}

void CListBox::GetText(int index, CString& text) const
{
    // A negative length, as for an index out of range, gives an empty string instead of a buffer.
    int n = GetTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    // One extra byte holds the terminating NUL; e.g. a 5-character item needs 6.
    std::vector<char> buffer(size_t(n) + 1);
    GetText(index, buffer.data());
    text = CString(buffer.data());
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_COMBOBOX, nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const
{
    int n = GetLBTextLen(index);
    if (n < 0) {
        text.Empty();
        return;
    }
    std::vector<char> buffer(size_t(n) + 1);
    SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    text = CString(buffer.data());
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_EDIT, nullptr, style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    // The caret is scrolled into view afterwards unless noScroll is set.
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0, e = 0;
    // EM_GETSEL writes both positions through the pointers passed in wParam and lParam.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = int(s);
    end = int(e);
}

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_BUTTON, caption, style, rect, parent, id);
}

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_STATIC, text, style, rect, parent, id);
}
