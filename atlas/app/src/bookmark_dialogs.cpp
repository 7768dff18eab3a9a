// The Add Bookmark and Delete Bookmark dialogs.
#include "atlas/bookmark_dialogs.h"

#include "atlas/bookmarks.h"
#include "atlas/main_frame.h"
#include "atlas/resource_ids.h"
#include "platform/winctl.h"

CAddBookmarkDialog::CAddBookmarkDialog(CWnd* parent) : CDialog(IDD_ADD_BOOKMARK, parent) {}

BOOL CAddBookmarkDialog::OnInitDialog()
{
    // The base call runs the first data exchange. The length limit is then set on the edit it
    // filled.
    BOOL result = CDialog::OnInitDialog();
    // The file keeps 127 characters of a title: the field takes no more.
    SendDlgItemMessage(IDC_BOOKMARK_TITLE, EM_LIMITTEXT, kMaxBookmarkTitle);
    return result;
}

void CAddBookmarkDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Copies title into the edit when the dialog opens and back out on OK. After Cancel, title
    // keeps its prior value.
    DDX_Text(dx, IDC_BOOKMARK_TITLE, title);
}

BEGIN_MESSAGE_MAP(CDeleteBookmarkDialog, CDialog)
    ON_LBN_SELCHANGE(IDC_BOOKMARK_LIST, OnSelChangeList)
    ON_BN_CLICKED(IDC_BOOKMARK_DELETE, OnDelete)
END_MESSAGE_MAP()

CDeleteBookmarkDialog::CDeleteBookmarkDialog(CWnd* parent) : CDialog(IDD_DELETE_BOOKMARK, parent) {}

void CDeleteBookmarkDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BOOKMARK_LIST, list);
}

BOOL CDeleteBookmarkDialog::OnInitDialog()
{
    // The base call's data exchange attaches list, so strings can be added only after it.
    CDialog::OnInitDialog();
    // With no frame the list stays empty, and a delete touches only the list.
    if (frame) {
        for (const std::string& title : frame->bookmarks.titles)
            list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
    }
    if (CWnd* button = GetDlgItem(IDC_BOOKMARK_DELETE))
        button->EnableWindow(FALSE);
    // changed tells the caller whether any bookmark was removed.
    changed = FALSE;
    return TRUE;
}

void CDeleteBookmarkDialog::OnSelChangeList()
{
    // LB_GETCURSEL gives -1 when nothing is selected.
    LRESULT selection = list.SendMessage(LB_GETCURSEL);
    if (CWnd* button = GetDlgItem(IDC_BOOKMARK_DELETE))
        button->EnableWindow(selection >= 0);
}

void CDeleteBookmarkDialog::OnDelete()
{
    LRESULT selection = list.SendMessage(LB_GETCURSEL);
    // The list is filled in the order of frame->bookmarks, and each delete removes the same index
    // from both, so list positions keep matching bookmark indices. Clearing the selection
    // afterwards leaves Delete disabled until the user picks again.
    if (selection >= 0) {
        if (frame)
            frame->DeleteBookmark(int(selection));
        list.SendMessage(LB_DELETESTRING, WPARAM(selection));
        list.SendMessage(LB_SETCURSEL, WPARAM(-1));
        changed = TRUE;
    }
    if (CWnd* button = GetDlgItem(IDC_BOOKMARK_DELETE))
        button->EnableWindow(FALSE);
}
