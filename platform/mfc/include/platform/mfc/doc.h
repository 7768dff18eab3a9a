// CDocument: the data behind one or more views. A document made for views is deleted when its
// last view goes (m_bAutoDelete).
#pragma once

#include "platform/mfc/cmdtarget.h"

#include <vector>

class CView;
using POSITION = struct AfxPosition*;

class CDocument : public CCmdTarget {
    DECLARE_DYNCREATE(CDocument)
public:
    CDocument();
    ~CDocument() override;

    void AddView(CView* view);
    // Removes the view; with m_bAutoDelete the document deletes itself when no view is left.
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& position) const;
    int GetViewCount() const { return int(views_.size()); }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    virtual void OnChangedViewList();
    virtual void OnCloseDocument();
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR title) { m_strTitle = title; }
    // Commands offered to the document after its view.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    BOOL m_bAutoDelete = TRUE;
    CString m_strTitle;

private:
    std::vector<CView*> views_;
};
