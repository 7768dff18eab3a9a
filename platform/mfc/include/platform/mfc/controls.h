// Wrappers of the standard controls: list box, combo box, edit, button, static and scroll bar.
// Each is a CWnd bound to the control window (Create, or DDX_Control / SubclassDlgItem on a
// template's control); the calls send the control's messages.
#pragma once

#include "platform/mfc/wnd.h"

using DWORD_PTR = uintptr_t;

// Each call sends one message to the bound control and casts the LRESULT to int, so the control's
// error codes come through unchanged as negative values (LB_ERR is -1). The object must be bound
// to a window before any call.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
    // Returns the index where the string landed, which in a sorted list box need not be the end.
    // Keep this index for SetItemData rather than assuming GetCount() - 1.
    int AddString(LPCSTR text) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, LPCSTR text)
    {
        return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // The control writes into the buffer without a size, so it must hold GetTextLen(index) + 1
    // characters. The CString overload is the sized alternative.
    int GetText(int index, LPSTR buffer) const
    {
        return int(SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
    }
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
    // The item data is one pointer-sized value per item, carried through LPARAM. It typically maps
    // a row back to a caller object.
    DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
    int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
    // With startAfter -1 the search starts at the top. From any other index it wraps past the end
    // back to the start, and it returns LB_ERR when nothing matches. FindString matches a prefix,
    // and FindStringExact matches the whole string.
    int FindString(int startAfter, LPCSTR text) const
    {
        return int(SendMessage(LB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int startAfter, LPCSTR text) const
    {
        return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    // Finds like FindString and also selects the match. When nothing matches, it returns LB_ERR
    // and leaves the selection unchanged.
    int SelectString(int startAfter, LPCSTR text)
    {
        return int(SendMessage(LB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
    int GetItemRect(int index, RECT* rect) const
    {
        return int(SendMessage(LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect)));
    }
    int SetItemHeight(int index, UINT height) { return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), height)); }
    int GetItemHeight(int index) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index))); }
};

// Same pattern as the list box, with CB_ messages addressed to the combo box's list part. Errors
// come back as CB_ERR (-1).
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
    int AddString(LPCSTR text) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, LPCSTR text)
    {
        return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
    DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
    int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
    int FindStringExact(int startAfter, LPCSTR text) const
    {
        return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    int SelectString(int startAfter, LPCSTR text)
    {
        return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    // WPARAM TRUE opens the drop-down list and FALSE closes it. GetDroppedState reports which is
    // current.
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, WPARAM(show)); }
    BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
};

// Selection, limit and modify-flag calls on the bound edit control. The text itself is exchanged
// through DDX_Text or the window text.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Passing TRUE in WPARAM makes the replacement undoable. With no selection, the text is
    // inserted at the caret.
    void ReplaceSel(LPCSTR text) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text)); }
    // Zero sets the control's default maximum instead of a zero-length limit.
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(chars)); }
    void SetReadOnly(BOOL readOnly = TRUE) { SendMessage(EM_SETREADONLY, WPARAM(readOnly)); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    // The modify flag is set by the control on user edits. Clearing it after loading text lets
    // GetModify later tell whether the user changed anything.
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(modified)); }
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The result is BST_UNCHECKED (0), BST_CHECKED (1) or BST_INDETERMINATE (2), the last only for
    // three-state buttons.
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, WPARAM(pushed)); }
    // The redraw flag travels in LPARAM. With FALSE, the new style shows only on the next repaint.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        // Returns the bitmap that was set before, or null when there was none. The caller keeps
        // the handles it passes in.
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
};

// Adds no calls of its own, only runtime class information. It still serves as a typed member for
// DDX_Control.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};
