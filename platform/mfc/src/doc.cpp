// Documents and their view lists.
#include "platform/mfc/doc.h"

#include "platform/mfc/view.h"

#include <algorithm>

// Keeps a document's list of views together with each view's pointer back to it, so adding or
// removing a view updates both sides. When the list becomes empty, an auto-deleting document
// closes itself, which here deletes the object. Positions handed to callers are 1-based indices
// stored in a POSITION, with null marking the end.
IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views that still point here must not reach a deleted document.
    for (CView* v : views_)
        v->m_pDocument = nullptr;
}

void CDocument::AddView(CView* view)
{
    // Null and duplicate views are ignored, so a view is listed at most once.
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    views_.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // AddView and RemoveView both end here, so removing the last view of an auto-deleting document
    // deletes this, and callers must not touch it afterwards.
    if (views_.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::OnCloseDocument() { delete this; }

POSITION CDocument::GetFirstViewPosition() const
{
    return views_.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& position) const
{
    // The position holds the index plus one; e.g. with two views, 1 yields the first and sets 2,
    // and 2 yields the second and sets null.
    size_t index = reinterpret_cast<uintptr_t>(position);
    if (index == 0 || index > views_.size()) {
        position = nullptr;
        return nullptr;
    }
    CView* v = views_[index - 1];
    position = index < views_.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 1)) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The loop runs over a copy and checks that each view is still listed, since an OnUpdate may
    // add or remove views.
    std::vector<CView*> views = views_;
    for (CView* v : views)
        if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end())
            v->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}
