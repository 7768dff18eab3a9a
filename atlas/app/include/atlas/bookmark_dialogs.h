// The two bookmark dialogs: the title of a new bookmark, and the list to delete bookmarks from.
#pragma once

#include "platform/mfc/dialog.h"

class CMainFrame;

class CAddBookmarkDialog : public CDialog {
public:
    explicit CAddBookmarkDialog(CWnd* parent = nullptr);
    CString title;
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDeleteBookmarkDialog : public CDialog {
public:
    explicit CDeleteBookmarkDialog(CWnd* parent = nullptr);

    CMainFrame* frame = nullptr; // set by the caller before the dialog runs
    CWnd list;
    BOOL changed = FALSE;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnSelChangeList();
    afx_msg void OnDelete();

    DECLARE_MESSAGE_MAP()
};
