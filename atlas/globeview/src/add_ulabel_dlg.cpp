// The Add User Label dialog's window: template 140, the style list, the icon button and its popup.
#include "globeview/add_ulabel_dlg.h"

#include "globeview/diagnostics.h"
#include "globeview/globe_view_host.h"
#include "platform/files.h"
#include "platform/gdi_guards.h"
#include "platform/mfc/resources.h"
#include "platform/pictures.h"
#include "platform/winctl.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Icon style files are small text files; a bigger one is not read.
constexpr size_t kMaxIconFile = size_t(16) << 20;

// Builds one control entry of the dialog template in dialog units. WS_CHILD and WS_VISIBLE are
// always added, so callers pass only the flags that belong to that control.
DialogItem Item(const char* className, const char* text, int id, DWORD style, int x, int y, int cx, int cy)
{
    DialogItem item;
    item.className = className;
    item.text = text;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

} // namespace

// A modal 186 by 170 unit dialog with these controls: a name edit, a drop-down style list, an
// owner-drawn icon button, a multi-line comment edit, Cancel, and OK as the default button. The
// three static captions share id -1 because nothing addresses them.
DialogTemplate AddUserLabelDialogTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 186;
    t.cy = 170;
    t.caption = "Add User Label";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.items = {
        Item(WC_STATIC, "Name", -1, SS_LEFT, 14, 22, 20, 8),
        Item(WC_EDIT, "", AddULabelDlg::kIdName, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 41, 19, 121, 14),
        Item(WC_STATIC, "Style", -1, SS_LEFT, 14, 41, 19, 8),
        Item(WC_COMBOBOX, "", AddULabelDlg::kIdStyle, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 41, 40, 122, 73),
        Item(WC_STATIC, "Icon", -1, SS_LEFT, 14, 65, 15, 8),
        Item(WC_BUTTON, "Ic", AddULabelDlg::kIdIcon, BS_OWNERDRAW | WS_TABSTOP, 40, 61, 22, 17),
        Item(WC_EDIT, "", AddULabelDlg::kIdComment,
             ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 13, 89, 152, 40),
        Item(WC_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 22, 139, 50, 14),
        Item(WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 115, 139, 50, 14),
    };
    return t;
}

BEGIN_MESSAGE_MAP(AddULabelDlg, CDialog)
    ON_CBN_SELCHANGE(AddULabelDlg::kIdStyle, OnSelChangeStyle)
    ON_BN_CLICKED(AddULabelDlg::kIdIcon, OnIconButton)
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
    ON_COMMAND_RANGE(ulabel::kFirstIconCommand, ulabel::kLastIconCommand, OnSelectIcon)
END_MESSAGE_MAP()

AddULabelDlg::AddULabelDlg(CWnd* parent) : CDialog(IDD, parent)
{
    // The template is registered under IDD only the first time; later dialogs find it and reuse
    // it.
    if (!mfc::FindDialog(IDD))
        mfc::RegisterDialog(IDD, AddUserLabelDialogTemplate());
}

AddULabelDlg::~AddULabelDlg() = default;

// Must come before DoModal, because OnInitDialog fills the style list from styles and
// LoadIconImages skips icon numbers below firstIcon.
void AddULabelDlg::SetStyles(const std::vector<UserLabelStyle>& list, int firstIconNumber)
{
    styles = list;
    firstIcon = firstIconNumber;
}

// DDX_Control binds the style combo and icon button to their members, and DDX_Text moves name and
// comment between the edits and the members. On OK the edited text is read back into name and
// comment.
void AddULabelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdStyle, styleCombo);
    DDX_Text(dx, kIdName, name);
    DDX_Text(dx, kIdComment, comment);
    DDX_Control(dx, kIdIcon, iconButton);
}

BOOL AddULabelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The caption is "Add User Label" when isNew is nonzero and "Change User Label" otherwise.
    SetWindowText(ulabel::DialogTitle(isNew != 0).c_str());
    styleCombo.ResetContent();
    for (const UserLabelStyle& style : styles)
        styleCombo.AddString(style.name.c_str());
    // The preset styleIndex picks the initial entry; an index outside the list leaves the combo
    // with no selection.
    styleCombo.SetCurSel(styleIndex);
    LoadIconImages();
    // Must follow LoadIconImages, which rebuilds iconNumbers; an iconNumber not in the list maps
    // to image 0.
    iconIndex = ulabel::IconIndexOf(iconNumbers, iconNumber);
    return TRUE;
}

// Rebuilds the image list from the icon style file. Each accepted line's picture is drawn into one
// cell-sized 24-bit bitmap over the line's transparent colour, then added with that colour as the
// mask. iconNumbers gets the line's number only when the add succeeds.
void AddULabelDlg::LoadIconImages()
{
    images.DeleteImageList();
    iconNumbers.clear();

    gdi::WindowDC screen(m_hWnd);
    gdi::OwnedDC pictureDc = gdi::OwnedDC::CompatibleWith(screen.Get());
    gdi::OwnedDC cellDc = gdi::OwnedDC::CompatibleWith(screen.Get());
    // The window DC is needed only to make the two compatible DCs, so it is given back at once.
    screen.ReleaseNow();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = ulabel::kCellWidth;
    info.bmiHeader.biHeight = ulabel::kCellHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi::OwnedBitmap cell(::CreateDIBSection(cellDc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // If any GDI object failed, the list stays empty and iconNumbers stays cleared, so the popup
    // offers no icons.
    if (!cell || !pictureDc || !cellDc) {
        return;
    }
    images.Create(ulabel::kCellWidth, ulabel::kCellHeight, ILC_COLOR24 | ILC_MASK, 10, 5);

    GlobeViewHost& host = GetGlobeViewHost();
    const std::string path = host.ResolvePath(iconFile);
    // An empty iconFile, or a file ReadAll does not return, leaves the image list created but
    // empty.
    auto text = iconFile.empty() ? std::nullopt : files::ReadAll(path, kMaxIconFile);
    if (!text) {
        return;
    }
    // Returns false on any failure; LoadIconList counts that line as broken and leaves its number
    // out.
    auto addPicture = [&](const ulabel::IconLine& line) {
        gdi::OwnedBitmap picture(
            pictures::LoadBitmapFile(host.ResolvePath("LABELS\\" + line.file), pictures::kIconPixelBytes));
        if (!picture)
            return false;
        BITMAP size{};
        if (!::GetObject(picture.Get(), sizeof size, &size))
            return false;
        // The picture is centred in the cell. Any part larger than the cell is cropped evenly from
        // both sides.
        ulabel::CellPlacement p = ulabel::PlaceInCell(size.bmWidth, size.bmHeight);
        {
            // The guards select the cell and picture bitmaps only for this block. The cell is
            // therefore no longer selected into cellDc when it is added below.
            gdi::SelectGuard selectCell(cellDc.Get(), cell.Get());
            gdi::SelectGuard selectPicture(pictureDc.Get(), picture.Get());
            {
                // The whole cell is painted in the transparent colour first, so the margin around
                // a smaller picture becomes masked out.
                gdi::OwnedBrush fill(::CreateSolidBrush(line.transparent));
                RECT all{0, 0, ulabel::kCellWidth, ulabel::kCellHeight};
                ::FillRect(cellDc.Get(), &all, fill.Get());
            }
            ::BitBlt(cellDc.Get(), p.targetX, p.targetY, p.width, p.height, pictureDc.Get(), p.sourceX, p.sourceY,
                     SRCCOPY);
        }
        // The image list takes its own copy, so the single cell bitmap can be reused for the next
        // line; Add gives -1 on failure.
        return images.Add(CBitmap::FromHandle(cell.Get()), line.transparent) >= 0;
    };
    int broken = 0;
    std::string_view bytes(reinterpret_cast<const char*>(text->data()), text->size());
    // Because only added pictures contribute numbers, iconNumbers[i] is the icon number of image
    // i.
    iconNumbers = ulabel::LoadIconList(bytes, firstIcon, addPicture, &broken);
    // Both parse rejects and picture failures are summed into broken and reported once against the
    // resolved path.
    if (broken > 0)
        globeview::ReportProblem(path, std::to_string(broken) +
                                           " icon line(s) left out (a bad number, a missing or unreadable "
                                           "picture, or a name leaving the LABELS folder)");
}

// Keeps styleIndex in step with the list; with no selection GetCurSel yields CB_ERR, which is -1.
void AddULabelDlg::OnSelChangeStyle() { styleIndex = styleCombo.GetCurSel(); }

// Shows the icon choices as a popup of owner-drawn items just below the button. A new column
// starts every kIconsPerColumn items, and the chosen item's command reaches OnSelectIcon.
void AddULabelDlg::OnIconButton()
{
    RECT button{};
    ::GetClientRect(iconButton.m_hWnd, &button);
    // The button's bottom-left corner is converted to screen coordinates, which TrackPopupMenu
    // expects.
    POINT corner{button.left, button.bottom};
    ::ClientToScreen(iconButton.m_hWnd, &corner);

    HMENU menu = ::CreatePopupMenu();
    if (!menu)
        return;
    const int count = ulabel::PopupIconCount(images.GetImageCount());
    for (int i = 0; i < count; ++i) {
        UINT flags = MF_OWNERDRAW | (ulabel::StartsColumn(i) ? MF_MENUBREAK : 0);
        ::AppendMenu(menu, flags, ulabel::IconCommand(i), reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(i)));
    }
    // The button shows as pressed while TrackPopupMenu runs its modal loop; the chosen command is
    // sent to this dialog.
    iconButton.SetState(TRUE);
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, corner.x, corner.y, 0, m_hWnd, nullptr);
    // The button window may be gone once the menu loop returns, so its state is reset only if it
    // still exists.
    if (iconButton.m_hWnd)
        iconButton.SetState(FALSE);
    ::DestroyMenu(menu);
}

// Id 0 means a menu item, which here is an icon cell. Its width is 26 less the check-mark width
// the menu reserves, and its height is one cell.
void AddULabelDlg::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    if (id != 0) {
        CDialog::OnMeasureItem(id, item);
        return;
    }
    item->itemWidth = UINT(26 - ::GetSystemMetrics(SM_CXMENUCHECK));
    item->itemHeight = ulabel::kCellHeight;
}

void AddULabelDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // Menu cells get the highlight colour when selected and the menu colour otherwise. The picture
    // comes from the item's command id, and an id outside the shown range draws only the
    // background.
    if (item->CtlType == ODT_MENU) {
        HBRUSH fill = ::GetSysColorBrush((item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU);
        ::FillRect(item->hDC, &item->rcItem, fill);
        int picture = ulabel::IconIndexOfCommand(item->itemID, images.GetImageCount());
        if (picture >= 0)
            ::ImageList_Draw(images, picture, item->hDC, item->rcItem.left, item->rcItem.top, ILD_TRANSPARENT);
        return;
    }
    if (id == kIdIcon) {
        DrawIconButton(*item);
        return;
    }
    CDialog::OnDrawItem(id, item);
}

// Centres the chosen icon in the button and shifts it one pixel right and down while pressed. For
// example, a 30-wide button and a cell 22 wide give an offset of 4.
void AddULabelDlg::DrawIconButton(const DRAWITEMSTRUCT& item)
{
    RECT r = item.rcItem;
    ::FillRect(item.hDC, &r, ::GetSysColorBrush(COLOR_MENU));
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    int x = r.left + std::max(0, (width - ulabel::kCellWidth) / 2);
    int y = r.top + std::max(0, (height - ulabel::kCellHeight) / 2);
    if (pressed) {
        ++x;
        ++y;
    }
    // An iconIndex with no image, such as 0 in an empty list, draws only the background and the
    // edge.
    if (iconIndex >= 0 && iconIndex < images.GetImageCount())
        ::ImageList_Draw(images, iconIndex, item.hDC, x, y, ILD_TRANSPARENT);
    ::DrawEdge(item.hDC, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // The focus rectangle sits 4 pixels inside the edge.
    if (item.itemState & ODS_FOCUS) {
        RECT focus{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
        ::DrawFocusRect(item.hDC, &focus);
    }
}

// Maps the menu command back to an image index, then to its icon number. The button is invalidated
// so it redraws with the new picture.
void AddULabelDlg::OnSelectIcon(UINT id)
{
    int picture = ulabel::IconIndexOfCommand(id, images.GetImageCount());
    if (picture < 0 || size_t(picture) >= iconNumbers.size())
        return;
    iconIndex = picture;
    iconNumber = iconNumbers[size_t(picture)];
    if (iconButton.m_hWnd)
        iconButton.Invalidate();
}
