// The user-label locator: the sorted list of the user's labels, search, and going to, editing and
// deleting a label.
#include "panes/user_locator.h"

#include "globeview/add_ulabel_dlg.h"
#include "globeview/c3d_view.h"
#include "panes/planet_labels.h"
#include "platform/ansi.h"
#include "platform/mfc/app.h"
#include "platform/mfc/frame.h"
#include "platform/winctl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sizes of the stack buffers that label names and comments are read into.
constexpr int kNameBuffer = 512;
constexpr int kCommentBuffer = 1024;
// OnSize never shrinks the list below this height, whatever the view's height.
constexpr int kMinimumListHeight = 100;
constexpr int kBottomMargin = 9;

// Gives the child's window rectangle in the parent's client coordinates, or an empty rectangle
// when no child has that id.
RECT ChildRect(CWnd* parent, int id)
{
    RECT r{};
    HWND child = ::GetDlgItem(parent->m_hWnd, id);
    if (child) {
        ::GetWindowRect(child, &r);
        POINT a{r.left, r.top};
        POINT b{r.right, r.bottom};
        ::ScreenToClient(parent->m_hWnd, &a);
        ::ScreenToClient(parent->m_hWnd, &b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    return r;
}

} // namespace

IMPLEMENT_DYNCREATE(CULocator, CFormView)

BEGIN_MESSAGE_MAP(CULocator, CFormView)
    ON_EN_CHANGE(CULocator::kIdSearch, OnSearchChange)
    ON_LBN_SELCHANGE(CULocator::kIdList, OnListSelChange)
    ON_LBN_DBLCLK(CULocator::kIdList, OnGoToLabel)
    ON_BN_CLICKED(CULocator::kIdOk, OnGoToLabel)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_BN_CLICKED(CULocator::kIdEdit, OnEditLabel)
    ON_BN_CLICKED(CULocator::kIdDelete, OnDeleteLabel)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CULocator::CULocator() : CFormView(IDD) { RegisterLocatorTemplates(); }

CULocator::~CULocator() = default;

void CULocator::DoDataExchange(CDataExchange* dx)
{
    CFormView::DoDataExchange(dx);
    // DDX_Control attaches the list and separator to their members. searchText moves in whichever
    // direction UpdateData is called with.
    DDX_Control(dx, kIdList, labelList);
    DDX_Control(dx, kIdSeparator, separator_);
    DDX_Text(dx, kIdSearch, searchText);
}

// Only stores the colours; the brushes that use them are made in Reload, so new colours take
// effect only after a Reload.
void CULocator::SetColors(COLORREF background, COLORREF list, COLORREF edit)
{
    backgroundColour = background;
    listColour = list;
    editColour = edit;
}

void CULocator::DeleteBrushes()
{
    editBrush_.Reset();
    listBrush_.Reset();
    backgroundBrush_.Reset();
}

// Runs the initial update, rebuilds the three brushes, sizes the frame once, clears the search and
// refills the list. The buttons then start disabled, because a refilled list has no selection.
BOOL CULocator::Reload()
{
    OnInitialUpdate();
    DeleteBrushes();
    editBrush_.Reset(::CreateSolidBrush(editColour));
    listBrush_.Reset(::CreateSolidBrush(listColour));
    backgroundBrush_.Reset(::CreateSolidBrush(backgroundColour));

    CFrameWnd* frame = GetParentFrame();
    // sized_ limits the frame resize to the first Reload that finds the frame, view and separator
    // windows.
    if (!sized_ && frame && frame->m_hWnd && m_hWnd && separator_.m_hWnd) {
        RECT view;
        RECT separator;
        RECT window;
        ::GetWindowRect(m_hWnd, &view);
        ::GetWindowRect(separator_.m_hWnd, &separator);
        ::GetWindowRect(frame->m_hWnd, &window);
        // The client width runs from the view's left edge to the separator's left edge, so
        // whatever lies right of the separator is cut off. AdjustWindowRectEx then adds the
        // frame's border and caption. Example: a view at 10 with the separator at 250 and a height
        // of 400 gives a client area of 240 by 400.
        RECT client{0, 0, separator.left - view.left, view.bottom - view.top};
        ::AdjustWindowRectEx(&client, DWORD(::GetWindowLong(frame->m_hWnd, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLong(frame->m_hWnd, GWL_EXSTYLE)));
        ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        sized_ = true;
    }

    // The search is cleared in the member first, then written to the edit control only if the view
    // has a window.
    searchText.Empty();
    if (m_hWnd)
        UpdateData(FALSE);
    FillList();
    UpdateButtons();
    return TRUE;
}

// Labels are numbered from 1 to count. Each entry's item data holds its label number, so a
// selection maps back to its label even when names repeat.
void FillUserLabelList(CListBox& list, LabelVolume* volume)
{
    list.ResetContent();
    if (!volume)
        return;
    const int count = zeqlibLabelVolumeGetLabelsNumber(volume);
    struct Entry {
        std::string name;
        int number;
    };
    std::vector<Entry> entries;
    // A negative count reserves nothing, and the loop does not run.
    entries.reserve(size_t(std::max(count, 0)));
    char name[kNameBuffer];
    for (int i = 1; i <= count; ++i) {
        // The name is reset before each read, so a failed read adds an empty name rather than the
        // previous one.
        name[0] = '\0';
        zeqlibLabelGetObjectName(volume, i, name, kNameBuffer);
        entries.push_back({name, i});
    }
    // In the sorted list's own order, equal names in label order, so that each name the list sorts
    // in lands at its end: one pass in place of an insertion into the middle per label.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return ansi::CollateNoCase(a.name, b.name) < 0; });
    for (const Entry& e : entries) {
        int entry = list.AddString(e.name.c_str());
        // A negative index means AddString failed; that label is left out.
        if (entry >= 0)
            list.SetItemData(entry, DWORD_PTR(e.number));
    }
}

void CULocator::FillList()
{
    if (!labelList.m_hWnd)
        return;
    // Redrawing is off during the refill so the list does not repaint once per added item.
    labelList.SendMessage(WM_SETREDRAW, FALSE);
    // Only the first user-label volume is listed; with no globe the list is just emptied.
    FillUserLabelList(labelList, globe ? globe->userLabels.userVolumes[0].get() : nullptr);
    labelList.SendMessage(WM_SETREDRAW, TRUE);
    labelList.Invalidate();
}

void CULocator::UpdateButtons()
{
    if (!m_hWnd)
        return;
    // Go, Delete and Edit are enabled only while the list has a selection.
    const BOOL selected = labelList.m_hWnd && labelList.GetCurSel() >= 0 ? TRUE : FALSE;
    for (int id : {kIdOk, kIdDelete, kIdEdit}) {
        if (HWND button = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(button, selected);
    }
}

void CULocator::RefreshKeepSelection()
{
    if (!labelList.m_hWnd)
        return;
    CString selected;
    const int current = labelList.GetCurSel();
    if (current >= 0)
        labelList.GetText(current, selected);
    FillList();
    // The selection is restored by text, so with duplicate names the first exact match is chosen.
    // A name that is gone gives -1, which clears the selection.
    if (current >= 0)
        labelList.SetCurSel(labelList.FindStringExact(-1, selected));
}

int CULocator::SelectedLabel() const
{
    // 0 means no label, since label numbers start at 1.
    if (!globe || !globe->userLabels.userVolumes[0].get() || !labelList.m_hWnd)
        return 0;
    const int current = labelList.GetCurSel();
    return current < 0 ? 0 : int(labelList.GetItemData(current));
}

void CULocator::OnSearchChange()
{
    // SelectString picks the first entry that begins with the typed text. An empty search leaves
    // the selection as it was.
    UpdateData(TRUE);
    if (!searchText.IsEmpty()) {
        labelList.SelectString(-1, searchText);
        // A search that selects an entry offers its actions at once.
        UpdateButtons();
    }
}

void CULocator::OnListSelChange()
{
    // The selected entry's text is copied into the search box, so the box follows the list. With
    // no selection the box is emptied.
    const int current = labelList.GetCurSel();
    searchText.Empty();
    if (current >= 0)
        labelList.GetText(current, searchText);
    UpdateData(FALSE);
    UpdateButtons();
}

void CULocator::OnCancel()
{
    // Only a floating window: a locator in a pane of the main frame must not close the program.
    CFrameWnd* frame = GetParentFrame();
    // WM_SYSCOMMAND with SC_CLOSE closes the frame the same way its close box does.
    if (frame && frame != AfxGetMainWnd())
        frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CULocator::OnGoToLabel()
{
    const int number = SelectedLabel();
    if (number == 0)
        return;
    LabelVolume* user1 = globe->userLabels.userVolumes[0].get();
    globe->SetPosition(zeqlibLabelGetObjectLat(user1, number), zeqlibLabelGetObjectLon(user1, number));
    globe->Redraw();
}

void CULocator::OnEditLabel()
{
    const int number = SelectedLabel();
    if (number == 0)
        return;
    LabelVolume* user1 = globe->userLabels.userVolumes[0].get();
    char name[kNameBuffer] = {};
    char comment[kCommentBuffer] = {};
    zeqlibLabelGetObjectName(user1, number, name, kNameBuffer);
    // The comment is user string 4 of the label; the style and icon read below are user long
    // values 0 and 1.
    zeqlibLabelGetUserStringValue(user1, number, 4, comment, kCommentBuffer);

    AddULabelDlg dialog;
    dialog.iconFile = globe->iconStyleFile;
    // 0 opens the dialog on an existing label rather than a new one.
    dialog.isNew = 0;
    dialog.styleIndex = int(zeqlibLabelGetUserLongValue(user1, number, 0));
    dialog.iconNumber = int(zeqlibLabelGetUserLongValue(user1, number, 1));
    dialog.SetStyles(globe->userLabels.userLabelStyles, globe->userLabels.iconStart);
    dialog.name = name;
    dialog.comment = comment;
    if (dialog.DoModal() != IDOK)
        return;
    globe->ChangeUserLabel(number, dialog.iconNumber, dialog.styleIndex, std::string(dialog.name),
                           std::string(dialog.comment));
    FillList();
    // After the refill, the edited label is found again by its new name, and the search box and
    // buttons are brought in line.
    labelList.SelectString(-1, dialog.name);
    OnListSelChange();
}

void CULocator::OnDeleteLabel()
{
    const int number = SelectedLabel();
    if (number == 0)
        return;
    globe->DeleteUserLabel(number);
    FillList();
    // The refill leaves nothing selected, so this empties the search box and disables the buttons.
    OnListSelChange();
}

void CULocator::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    HWND list = ::GetDlgItem(m_hWnd, kIdList);
    HWND remove = ::GetDlgItem(m_hWnd, kIdDelete);
    HWND edit = ::GetDlgItem(m_hWnd, kIdEdit);
    // Nothing moves while the view has no size, such as when it is minimized, or while a control
    // is missing.
    if (cx == 0 || cy == 0 || !list || !remove || !edit)
        return;
    RECT l = ChildRect(this, kIdList);
    RECT d = ChildRect(this, kIdDelete);
    RECT e = ChildRect(this, kIdEdit);
    // The list grows until the gap from its bottom to Delete's bottom, plus kBottomMargin, fills
    // the view. Example: cy 400, list from 40 to 300 and Delete's bottom at 330 give 400 − 9 − 30
    // − 40 = 321. The shift is 321 − 260 = 61, so both buttons move down 61.
    const int height = std::max<int>(cy - kBottomMargin - (d.bottom - l.bottom) - l.top, kMinimumListHeight);
    const int shift = height - (l.bottom - l.top);
    ::SetWindowPos(list, nullptr, l.left, l.top, l.right - l.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(remove, nullptr, d.left, d.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(edit, nullptr, e.left, e.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH CULocator::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    // The view keeps owning the brushes; it hands out their handles without copies.
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    switch (kind) {
    case CTLCOLOR_EDIT:
    // Message-box colouring is treated the same as edit colouring.
    case CTLCOLOR_MSGBOX:
        ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hdc, editColour);
        return editBrush_.Get();
    case CTLCOLOR_LISTBOX:
        ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hdc, listColour);
        return listBrush_.Get();
    // The dialog background sets only the background colour and leaves the text colour as it is.
    case CTLCOLOR_DLG:
        ::SetBkColor(hdc, backgroundColour);
        return backgroundBrush_.Get();
    default:
        return CFormView::OnCtlColor(dc, wnd, kind);
    }
}
