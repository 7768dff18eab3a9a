// The label locator: type list, virtual label list, search and going to a label.
#include "panes/planet_labels.h"

#include "panes/pane_host.h"
#include "platform/mfc/app.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/resources.h"
#include "platform/pictures.h"
#include "platform/startup_marks.h"
#include "platform/winctl.h"

#include <cmath>

namespace {

// Positions are packed into 16-bit halves offset by 32400 and scaled into radians: a low half of
// 32400 gives latitude 0 and 64800 gives pi/2.
constexpr double kLatitudeStep = 4.8481368110953604e-05; // pi / 64800: 10 seconds of arc
// A high half of 0 gives longitude -pi, 32400 gives 0 and 64800 gives pi.
constexpr double kLongitudeStep = 9.696273622190721e-05; // pi / 32400: 20 seconds of arc
// Lower bound on the list height that OnSize applies, however short the view is.
constexpr int kMinimumListHeight = 100;
constexpr int kCatalogTextCapacity = 4096;

// A child-window template in 8-point Arial, as a form view embeds.
DialogTemplate FormTemplate(std::vector<DialogItem> items)
{
    DialogTemplate t;
    t.style = WS_CHILD;
    t.fontName = "Arial";
    t.pointSize = 8;
    t.items = std::move(items);
    return t;
}

// The child's window rectangle converted into the parent's client coordinates; it is an all-zero
// rectangle when no child has that ID.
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

void RegisterLocatorTemplates()
{
    // OK is each form's default button: Enter in the search field or the list goes to the label.
    mfc::RegisterDialog(CPlanetLabels::IDD,
                        FormTemplate({
                            Control(WC_EDIT, "", 1002, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 9, 24, 85, 12),
                            Control(WC_LISTBOX, "", 1003, WS_BORDER | WS_VSCROLL | WS_TABSTOP, 9, 43, 113, 124),
                            Control(WC_COMBOBOX, "", 1005, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 9, 5, 114, 89),
                            Control(WC_BUTTON, "OK", 1006, BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 24, 23, 13),
                            Control(WC_STATIC, "", 1008, SS_BITMAP, 151, 18, 123, 163),
                            Control(WC_STATIC, "", 1000, SS_SUNKEN, 133, 17, 2, 163),
                        }));
    // A second form with a sorted, notifying list and Delete and Edit buttons, registered under
    // 143.
    DialogTemplate users = FormTemplate({
        Control(WC_EDIT, "", 1002, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 85, 12),
        Control(WC_LISTBOX, "", 1003,
                LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 25, 116, 142),
        Control(WC_BUTTON, "OK", 1006, BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 7, 23, 13),
        Control(WC_BUTTON, "Delete", 1014, BS_PUSHBUTTON | WS_TABSTOP, 7, 174, 50, 14),
        Control(WC_BUTTON, "Edit", 1015, BS_PUSHBUTTON | WS_TABSTOP, 73, 174, 50, 14),
        Control(WC_STATIC, "", 1000, SS_SUNKEN, 133, 7, 6, 184),
    });
    mfc::RegisterDialog(143, users);
}

IMPLEMENT_DYNCREATE(CPlanetLabels, CFormView)

BEGIN_MESSAGE_MAP(CPlanetLabels, CFormView)
    ON_EN_CHANGE(1002, OnSearchChange)
    ON_LBN_SELCHANGE(1003, OnListSelChange)
    ON_LBN_DBLCLK(1003, OnGoToLabel)
    ON_BN_CLICKED(1006, OnGoToLabel)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_CBN_SELCHANGE(1005, OnTypeChange)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPlanetLabels::CPlanetLabels() : CFormView(IDD) { RegisterLocatorTemplates(); }

CPlanetLabels::~CPlanetLabels() = default;

// Binds the legend, separator and type combo as controls and connects searchText to the search
// edit: UpdateData(TRUE) reads the edit into searchText, and UpdateData(FALSE) writes it back.
void CPlanetLabels::DoDataExchange(CDataExchange* dx)
{
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, kIdLegend, legend_);
    DDX_Control(dx, kIdSeparator, separator_);
    DDX_Control(dx, kIdTypes, typeList_);
    DDX_Text(dx, kIdSearch, searchText);
}

// Only stores the colours: OnCtlColor uses them for text backgrounds at once, but the brushes take
// them up only at the next RebuildBrushes, which Reload calls.
void CPlanetLabels::SetColors(COLORREF background, COLORREF list, COLORREF edit)
{
    backgroundColour = background;
    listColour = list;
    editColour = edit;
}

void CPlanetLabels::DeleteBrushes()
{
    editBrush_.Reset();
    listBrush_.Reset();
    backgroundBrush_.Reset();
}

// The old brushes are freed before new ones are made, so repeated reloads do not pile up GDI
// objects.
void CPlanetLabels::RebuildBrushes()
{
    DeleteBrushes();
    editBrush_.Reset(::CreateSolidBrush(editColour));
    listBrush_.Reset(::CreateSolidBrush(listColour));
    backgroundBrush_.Reset(::CreateSolidBrush(backgroundColour));
}

BOOL CPlanetLabels::ReadLabelTypes(const char* fileName)
{
    return ReadLabelTypeFile(fileName, labelTypes_) ? TRUE : FALSE;
}

// The path is resolved as in ReadLabelTypeFile, and the load is capped at a full screen's pixel
// bytes. The static is resized to the bitmap's own size at its current top-left, and the image it
// held before is deleted. A failed load leaves the current image in place.
void CPlanetLabels::SetLegendBitmap(const char* fileName)
{
    std::string path = fileName ? fileName : "";
    if (PaneHost* host = AppPaneHost())
        path = host->ResolveDataPath(path);
    // A legend beside a list never needs more than the screen.
    HBITMAP bitmap = pictures::LoadBitmapFile(
        path, pictures::PixelBytesFor(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
    if (!bitmap || !legend_.m_hWnd)
        return;
    BITMAP info{};
    if (!::GetObject(bitmap, sizeof info, &info)) {
        ::DeleteObject(bitmap);
        return;
    }
    RECT r = ChildRect(this, kIdLegend);
    ::SetWindowPos(legend_.m_hWnd, nullptr, r.left, r.top, info.bmWidth, info.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    auto old = reinterpret_cast<HBITMAP>(legend_.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
    if (old && old != bitmap)
        ::DeleteObject(old);
}

// Gives the frame an outer width whose client area is narrowWidth_ wide, the part of the view left
// of the separator, and keeps the frame's height. Nothing happens until Reload has measured that
// width.
void CPlanetLabels::ShowLegend()
{
    CFrameWnd* frame = GetParentFrame();
    if (!measured_ || !frame || !frame->m_hWnd)
        return;
    RECT window;
    ::GetWindowRect(frame->m_hWnd, &window);
    RECT client{0, 0, narrowWidth_, 0};
    ::AdjustWindowRectEx(&client, DWORD(::GetWindowLong(frame->m_hWnd, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLong(frame->m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, client.right - client.left, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Swaps the template's list control for the virtual list, copying its rectangle, text and tab
// stop. Putting the new window after the old one's previous sibling keeps the tab order. When the
// control with that ID is already the virtual list, the call returns at once, so reloads do not
// recreate it.
void CPlanetLabels::ReplaceListBox()
{
    HWND old = ::GetDlgItem(m_hWnd, kIdList);
    if (!old || old == labelList_.m_hWnd)
        return;
    RECT r = ChildRect(this, kIdList);
    char text[256] = {};
    ::GetWindowText(old, text, sizeof text);
    DWORD tabStop = DWORD(::GetWindowLong(old, GWL_STYLE)) & WS_TABSTOP;
    HWND before = ::GetWindow(old, GW_HWNDPREV);
    ::DestroyWindow(old);
    if (!labelList_.CreateEx(WS_EX_CLIENTEDGE, nullptr, text, WS_CHILD | WS_VISIBLE | WS_VSCROLL | tabStop, r, this,
                             kIdList))
        return;
    ::SetWindowPos(labelList_.m_hWnd, before ? before : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
}

// Clears and rebuilds the form: brushes, closed queries, empty search, legend and frame width. The
// narrow width is measured only once, the first time the separator exists. Without a globe in pane
// 0 it returns FALSE before the list is replaced or the index is opened.
BOOL CPlanetLabels::Reload()
{
    if (typeList_.m_hWnd)
        typeList_.ResetContent();
    OnInitialUpdate();
    RebuildBrushes();
    // The label query is opened from the catalogue's handle, so it is closed first.
    labelQuery_.Close();
    catalogQuery_.Close();
    searchText.Empty();
    UpdateData(FALSE);
    SetLegendBitmap("legend.bmp");
    if (!measured_ && m_hWnd && separator_.m_hWnd) {
        RECT view;
        RECT separator;
        ::GetWindowRect(m_hWnd, &view);
        ::GetWindowRect(separator_.m_hWnd, &separator);
        narrowWidth_ = separator.left - view.left;
        measured_ = true;
    }
    ShowLegend();

    PaneGlobe* globe = MainPaneGlobe();
    if (!globe)
        return FALSE;
    ReplaceListBox();
    // Each reload reads the types afresh.
    labelTypes_.clear();
    ReadLabelTypes("LABEL_TYPE.TXT");
    InitAccentFoldTable();
    std::string path = globe->GazetteerIndexFile();
    if (PaneHost* host = AppPaneHost())
        path = host->ResolveDataPath(path);
    if (catalogQuery_.Open(path.c_str())) {
        platform::MarkStartupStage("index");
        char text[kCatalogTextCapacity];
        // Each catalogue entry is a type code; "**" is shown as "All", and other codes are looked
        // up among the names just read.
        int count = catalogQuery_.Count();
        // The types end at the first entry that is not there: a damaged index may claim more.
        for (int i = 0; i < count && catalogQuery_.FindNth(i); ++i) {
            int n = catalogQuery_.GetText(text, kCatalogTextCapacity, i);
            std::string code(text, size_t(std::clamp(n, 0, kCatalogTextCapacity - 1)));
            typeList_.AddString(code == "**" ? "All" : LookupLabelTypeName(labelTypes_, code).c_str());
        }
        typeList_.SetCurSel(0);
        // Entry 0's data gives the page of its labels; only the first value is used.
        int32_t basePage[2] = {};
        if (catalogQuery_.GetData(basePage, 2, 0) > 0)
            labelQuery_.OpenAt(catalogQuery_.Handle(), basePage[0]);
        labelList_.SetSource(&labelQuery_, 0);
        currentType_ = 0;
    }
    // Copies the first label into the search field and enables OK, if the list has any items.
    OnListSelChange();

    // The view's font is copied with the ANSI character set and given to the list and the search
    // edit. listFont_ keeps the handle alive, because WM_SETFONT leaves ownership with the sender.
    listFont_.Reset();
    if (auto viewFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) {
        LOGFONT lf{};
        if (::GetObject(viewFont, sizeof lf, &lf)) {
            lf.lfCharSet = ANSI_CHARSET;
            listFont_.Reset(::CreateFontIndirectA(&lf));
        }
    }
    if (labelList_.m_hWnd)
        labelList_.SendMessage(WM_SETFONT, WPARAM(listFont_.Get()), TRUE);
    if (HWND edit = ::GetDlgItem(m_hWnd, kIdSearch))
        ::SendMessage(edit, WM_SETFONT, WPARAM(listFont_.Get()), TRUE);
    return TRUE;
}

// The label query is reopened on entry k's first data value. When the catalogue is closed or the
// entry has no data, the list gets a closed query. SetSource resets the selection to the first
// row.
void CPlanetLabels::OpenType(int k)
{
    int32_t basePage[2] = {};
    labelQuery_.Close();
    if (catalogQuery_.IsOpen() && catalogQuery_.GetData(basePage, 2, k) > 0)
        labelQuery_.OpenAt(catalogQuery_.Handle(), basePage[0]);
    labelList_.SetSource(&labelQuery_, 0);
    currentType_ = k;
}

// Ignores a reselection of the current type and the no-selection value -1; the old search text no
// longer applies, so it is cleared.
void CPlanetLabels::OnTypeChange()
{
    int k = typeList_.GetCurSel();
    if (k == currentType_ || k < 0)
        return;
    OpenType(k);
    searchText.Empty();
    UpdateData(FALSE);
}

// Selects the first label not ordered before the typed text, and SetCurSel clamps a past-the-end
// result to the last item. SetCurSel sends no LBN_SELCHANGE, so the text being typed is not
// replaced by the label's full text.
void CPlanetLabels::OnSearchChange()
{
    UpdateData(TRUE);
    if (!searchText.IsEmpty() && labelQuery_.IsOpen())
        labelList_.SetCurSel(labelQuery_.LowerBound(searchText.str().c_str()));
}

// Copies the selected label's text into the search field and enables OK.
void CPlanetLabels::OnListSelChange()
{
    int i = labelList_.GetCurSel();
    if (i < 0 || labelList_.GetCount() == 0)
        return;
    std::string text;
    labelList_.GetItemText(i, text);
    searchText = text.c_str();
    UpdateData(FALSE);
    if (HWND ok = ::GetDlgItem(m_hWnd, kIdOk))
        ::EnableWindow(ok, TRUE);
}

void CPlanetLabels::OnCancel()
{
    // Only a floating window: a locator in a pane of the main frame must not close the program.
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame != AfxGetMainWnd())
        frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The data holds the packed position first, then the layer and the label. The array starts zeroed,
// so a label missing from a two-value result reads as 0. The wait cursor covers the globe's
// repositioning.
void CPlanetLabels::OnGoToLabel()
{
    int i = labelList_.GetCurSel();
    if (i < 0)
        return;
    int32_t values[4] = {};
    int n = labelQuery_.GetData(values, 4, i);
    // Without a position there is nowhere to go.
    if (n < 1)
        return;
    auto packed = uint32_t(values[0]);
    double lat = (double(packed & 0xFFFF) - 32400.0) * kLatitudeStep;
    double lon = (double(packed >> 16) - 32400.0) * kLongitudeStep;
    int layer = n >= 2 ? values[1] : 0;
    LONG label = n >= 2 ? values[2] : 0;
    if (PaneGlobe* globe = MainPaneGlobe()) {
        BeginWaitCursor();
        globe->PositionByLayer(lat, lon, layer, label);
        EndWaitCursor();
    }
}

// Stretches the list down to 9 pixels above the view's bottom, with a 100-pixel minimum: a height
// of 300 with the list's top at 60 gives 231. Minimized or zero sizes are skipped.
void CPlanetLabels::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    if (cx == 0 || cy == 0 || !labelList_.m_hWnd)
        return;
    RECT r = ChildRect(this, kIdList);
    int height = std::max(cy - r.top - 9, kMinimumListHeight);
    ::SetWindowPos(labelList_.m_hWnd, nullptr, r.left, r.top, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// CTLCOLOR_LISTBOX also covers the virtual list's forwarded requests, so its unselected rows are
// painted in listColour.
HBRUSH CPlanetLabels::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    switch (kind) {
    case CTLCOLOR_EDIT:
    case CTLCOLOR_MSGBOX:
        ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hdc, editColour);
        return editBrush_.Get();
    case CTLCOLOR_LISTBOX:
        ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(hdc, listColour);
        return listBrush_.Get();
    case CTLCOLOR_DLG:
        ::SetBkColor(hdc, backgroundColour);
        return backgroundBrush_.Get();
    default:
        return CFormView::OnCtlColor(dc, wnd, kind);
    }
}

void CPlanetLabels::OnPaint()
{
    // The form draws nothing itself, but its background is still erased (in the background colour,
    // through WM_CTLCOLORDLG) before the update region is validated.
    ::GetUpdateRect(m_hWnd, nullptr, TRUE);
    ::ValidateRect(m_hWnd, nullptr);
}

// A static does not delete an image set with STM_SETIMAGE, so the legend bitmap is detached and
// deleted here.
void CPlanetLabels::OnDestroy()
{
    CFormView::OnDestroy();
    if (legend_.m_hWnd) {
        auto old = reinterpret_cast<HBITMAP>(legend_.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0));
        if (old)
            ::DeleteObject(old);
    }
}
