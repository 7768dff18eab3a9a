// The stand-in views: they paint nothing and keep the state the frame reads.
#include "atlas/placeholder_views.h"

#include "platform/mfc/gdi.h"

namespace {

// The window's plain background, so a stand-in shows an empty pane.
void FillBackground(CView* view, CDC* dc)
{
    CRect client;
    view->GetClientRect(&client);
    dc->FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
}

} // namespace

IMPLEMENT_DYNCREATE(CULocator, CView)

void CULocator::OnDraw(CDC* dc)
{
    FillBackground(this, dc);
}

void CULocator::Reload()
{
    ++reloads;
    count = globe ? (globe->GetUserLabelCount() > 0 ? globe->GetUserLabelCount() : 0) : 0;
}

void CULocator::SetColors(COLORREF background, COLORREF list, COLORREF edit)
{
    colours[0] = background;
    colours[1] = list;
    colours[2] = edit;
}
