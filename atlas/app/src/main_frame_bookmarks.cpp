// The main frame's bookmarks: capturing pane 0, going back, the file and the Bookmarks menu.
#include "atlas/main_frame.h"

#include "atlas/atlas_app.h"
#include "atlas/bookmark_dialogs.h"
#include "atlas/resource_ids.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "platform/mfc/menu.h"

#include <cstdio>

// The default record comes back when the pane is missing or empty, when it is neither a globe nor
// an HTML view, or when its address is too long. Callers treat a negative paneId as nothing
// captured.
BookmarkRecord CMainFrame::CaptureBookmark(int pane) const
{
    BookmarkRecord record;
    auto entry = PaneMap.find(pane);
    if (entry == PaneMap.end() || !entry->second)
        return record;
    if (C3dView* globe = DYNAMIC_DOWNCAST(C3dView, entry->second)) {
        Vec3 eye;
        Vec3 look;
        Vec3 up;
        // The camera's eye, look and up vectors and the rotation are written into the same request
        // text that a globe load takes, so GoToBookmark can replay it.
        globe->GetCamera(&eye, &look, &up);
        const double eyeParts[3] = {eye.x, eye.y, eye.z};
        const double lookParts[3] = {look.x, look.y, look.z};
        const double upParts[3] = {up.x, up.y, up.z};
        record = {pane, true,
                  FormatGlobeRequest(globe->globeNumber, eyeParts, lookParts, upParts, globe->GetRotation())};
        return record;
    }
    if (CCtrlPaletteView* html = HtmlViewOf(entry->second)) {
        std::string url = html->GetLocationURL().str();
        // The file keeps 1023 characters of an address, and a cut address names another page.
        if (url.size() > size_t(kMaxBookmarkData))
            return record;
        record = {pane, false, url};
    }
    return record;
}

void CMainFrame::GoToBookmark(const BookmarkRecord& record)
{
    if (record.paneId < 0)
        return;
    if (record.isGlobe) {
        // The globe is not loaded here. The request is handed to the app as a pending command that
        // names the recorded pane.
        if (CAtlasApp* app = AtlasApp()) {
            app->pendingCommand.kind = PendingLoadGlobe;
            app->pendingCommand.text = record.data;
            app->pendingCommand.pane = record.paneId;
        }
        return;
    }
    // A page bookmark always loads into pane 0 through LoadURLMainWindow, whatever pane it was
    // captured from.
    LoadURLMainWindow(record.data);
}

BOOL CMainFrame::AddBookmark(const std::string& title, const BookmarkRecord& record)
{
    bookmarks.Add(title, record);
    return TRUE;
}

void CMainFrame::DeleteBookmark(int index) { bookmarks.Delete(index); }

BOOL CMainFrame::SaveBookmarks(const std::string& name) const
{
    CAtlasApp* app = AtlasApp();
    // The file lives in the app's save folder. With no app, the bare name is used.
    return SaveBookmarkFile((app ? app->SaveFolder : std::string()) + name, bookmarks);
}

BOOL CMainFrame::LoadBookmarks(const std::string& name)
{
    CAtlasApp* app = AtlasApp();
    return LoadBookmarkFile((app ? app->SaveFolder : std::string()) + name, bookmarks);
}

int CMainFrame::AppendBookmarkItems(int first, CMenu* popup)
{
    // Entry ids run on from the fixed items, so entry i gets ID_BOOKMARK_FIRST + first + i.
    for (int i = 0; i < bookmarks.Count(); ++i)
        popup->AppendMenu(MF_STRING, UINT_PTR(ID_BOOKMARK_FIRST + first + i), bookmarks.titles[size_t(i)].c_str());
    return first + bookmarks.Count();
}

void CMainFrame::RebuildBookmarkItems()
{
    // Without a Bookmarks menu there are no entries to rebuild.
    CMenu* menu = GetMenu();
    CMenu* popup = hasBookmarksMenu && menu ? menu->GetSubMenu(bookmarksMenuPosition) : nullptr;
    if (!popup)
        return;
    // Deleting at the first bookmark position again and again removes every appended entry,
    // because later items shift down, until DeleteMenu fails.
    while (popup->DeleteMenu(UINT(fixedBookmarkItems), MF_BYPOSITION)) {}
    AppendBookmarkItems(fixedBookmarkItems, popup);
}

void CMainFrame::OnAddBookmark()
{
    CAddBookmarkDialog dialog(this);
    char title[32];
    // The suggested title is numbered one past the count. With 2 bookmarks it reads Bookmark 3.
    std::snprintf(title, sizeof title, "Bookmark %d", bookmarks.Count() + 1);
    dialog.title = title;
    if (dialog.DoModal() != IDOK)
        return;
    // Pane 0 is captured after the dialog closes with OK. A cancelled dialog or a failed capture
    // adds and saves nothing.
    BookmarkRecord record = CaptureBookmark(0);
    if (record.paneId < 0)
        return;
    AddBookmark(dialog.title.str(), record);
    SaveBookmarks("BM.BIN");
    RebuildBookmarkItems();
}

void CMainFrame::OnUpdateAddBookmark(CCmdUI* ui) { ui->Enable(bookmarks.Count() < kMaxBookmarks); }

void CMainFrame::OnDeleteBookmark()
{
    CDeleteBookmarkDialog dialog(this);
    dialog.frame = this;
    dialog.DoModal();
    if (!dialog.changed)
        return;
    SaveBookmarks("BM.BIN");
    RebuildBookmarkItems();
}

void CMainFrame::OnUpdateDeleteBookmark(CCmdUI* ui) { ui->Enable(bookmarks.Count() >= 1); }

void CMainFrame::OnBookmark(UINT id)
{
    // Pages reach the whole command range: an id that names no entry does nothing.
    int index = int(id) - int(ID_BOOKMARK_FIRST) - fixedBookmarkItems;
    // Example: with 3 fixed items, the id ID_BOOKMARK_FIRST + 5 gives index 2, the third bookmark.
    if (index < 0 || index >= bookmarks.Count())
        return;
    GoToBookmark(bookmarks.records[size_t(index)]);
}
