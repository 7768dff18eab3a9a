// Message boxes, the clipboard, coordinates and window relations.
#include "wm_fixture.h"

#include "platform/memory.h"
#include "platform/winerror.h"

#include <cstring>

using namespace wmtest;
namespace hl = user::headless;

namespace {

// Adds nothing to WmTest. It only groups these tests under their own name.
class Misc : public WmTest {};

TEST_F(Misc, MessageBoxesAreAnsweredFromTheScriptAndRecorded)
{
    HWND owner = Top(0, 0, 50, 50);
    // Scripted answers are used in order, so the first box gets IDNO. The two boxes after it find
    // the script empty.
    hl::AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBox(owner, "Save changes?", "Atlas", MB_YESNO | MB_ICONQUESTION), IDNO);
    // Out of answers: the default button.
    EXPECT_EQ(MessageBox(nullptr, "Gone", nullptr, MB_OK | MB_ICONHAND), IDOK);
    // MB_DEFBUTTON2 makes the second button, Cancel, the default. With no scripted answer left,
    // the result is IDCANCEL rather than IDRETRY.
    EXPECT_EQ(MessageBox(nullptr, "Retry?", "x", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    const auto& boxes = hl::MessageBoxes();
    // Every box is recorded, including the ones answered by default, so there are three entries.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Save changes?");
    EXPECT_EQ(boxes[0].caption, "Atlas");
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    // The second box passed a null caption, and it is recorded as "Error".
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_TRUE(IsWindowEnabled(owner)); // enabled again afterwards
}

TEST_F(Misc, TheClipboardOwnsWhatIsSetOnIt)
{
    HWND h = Top(0, 0, 50, 50);
    HGLOBAL early = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_EQ(SetClipboardData(CF_TEXT, early), nullptr); // not open: the caller keeps it
    // SetClipboardData refused the handle, so it is still the caller's memory to free.
    GlobalFree(early);
    ASSERT_TRUE(OpenClipboard(h));
    EXPECT_FALSE(OpenClipboard(h)); // one opener at a time
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL text = GlobalAlloc(GMEM_FIXED, 6);
    std::memcpy(text, "Earth", 6);
    // Once a handle is accepted, the clipboard owns it. The test never frees text or picture; the
    // later EmptyClipboard does.
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    HBITMAP picture = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, picture), picture);
    CloseClipboard();
    // Availability can be asked with the clipboard closed. GetClipboardData needs it open and
    // returns null otherwise.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // closed
    // A null owner is enough to open the clipboard for reading.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_STREQ(static_cast<const char*>(GetClipboardData(CF_TEXT)), "Earth");
    EXPECT_EQ(GetClipboardData(CF_BITMAP), picture);
    EmptyClipboard(); // frees both
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
    // After emptying and closing, no format is left.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(Misc, CoordinatesMapBetweenWindowsAndTheScreen)
{
    HWND top = Top(10, 20, 200, 200, WS_POPUP | WS_VISIBLE | WS_BORDER);
    HWND child = Child(top, 5, 6, 50, 50, WS_CHILD | WS_VISIBLE, 42);
    POINT p{1, 2};
    ClientToScreen(child, &p);
    // top's one-pixel border puts its client origin at (11,21). The child sits at (5,6) inside it
    // and has no border, so its client origin is (16,27), and (1,2) maps to (17,29).
    EXPECT_EQ(p, (POINT{10 + 1 + 5 + 1, 20 + 1 + 6 + 2}));
    ScreenToClient(top, &p);
    // Subtracting top's client origin (11,21) from (17,29) gives (6,8).
    EXPECT_EQ(p, (POINT{6, 8}));
    POINT q{0, 0};
    // The return value packs the offset applied, horizontal in the low word. From child to top the
    // offset is (5,6).
    int packed = MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q, (POINT{5, 6}));
    // The low word is read as a SHORT because an offset can be negative.
    EXPECT_EQ(SHORT(LOWORD(uintptr_t(packed))), 5);
    EXPECT_EQ(GetDlgItem(top, 42), child);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_TRUE(IsChild(top, child));
    // The owner passed in is the child, not a top-level window.
    HWND owned = CreateWindowEx(0, "Rec", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, child, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top); // the owner is always a top-level window
    // (10,10) falls inside the child, which spans 5 to 55. (100,100) hits no child, so top itself
    // comes back.
    EXPECT_EQ(ChildWindowFromPoint(top, {10, 10}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, {100, 100}), top);
    // Owned windows go with their owner.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(Misc, TopmostWindowsStayAboveAndZOrderFollowsInsertAfter)
{
    HWND a = Top(0, 0, 10, 10);
    HWND tip = Top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    HWND b = Top(0, 0, 10, 10);
    // Topmost windows come before all others, though tip was created before b. Among the rest, the
    // newer b is above a.
    EXPECT_EQ(GetTopWindow(nullptr), tip);
    EXPECT_EQ(GetWindow(tip, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    // a already follows b, so asking to insert it after b leaves the order unchanged.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    // HWND_TOPMOST moves a to the head of the whole order and gives it WS_EX_TOPMOST.
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), a);
    EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // HWND_NOTOPMOST takes tip out of the topmost group, and it lands directly below a.
    SetWindowPos(tip, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), tip);
    // All three windows cover (5,5), so the point hits the one on top, a.
    EXPECT_EQ(WindowFromPoint({5, 5}), a);
}

} // namespace

namespace {

// Adds nothing to WmTest. It only groups these tests under their own name.
class Data : public WmTest {};

TEST_F(Data, ExtraWindowBytesKeepTheirSlotsApartAndRefuseIndexesOutside)
{
    WNDCLASS wc;
    wc.lpfnWndProc = &WmTest::Proc;
    // Twelve extra bytes give three 4-byte slots at offsets 0, 4 and 8.
    wc.cbWndExtra = 12;
    wc.lpszClassName = "Extra";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND h = Top(0, 0, 10, 10, WS_POPUP, 0, "Extra");
    // Offset 4 is written before offset 0, which shows the slots neither overlap nor move.
    SetWindowLong(h, 4, -1);
    SetWindowLong(h, 0, 7);
    EXPECT_EQ(GetWindowLong(h, 4), -1);
    EXPECT_EQ(GetWindowLong(h, 0), 7);
    SetWindowLong(h, 8, 9);
    EXPECT_EQ(GetWindowLong(h, 8), 9);
    EXPECT_EQ(SetWindowLongPtr(h, 8, 1), 0); // 8 bytes at 8 run past the 12
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The refused write leaves the old value in place.
    EXPECT_EQ(GetWindowLong(h, 8), 9);
    // A 4-byte read at 12 would run to 16, past the 12 bytes, so it yields 0.
    EXPECT_EQ(GetWindowLong(h, 12), 0);
    // An 8-byte value at offset 0 spans the first two slots and reads back whole.
    SetWindowLongPtr(h, 0, LONG_PTR(0x1122334455667788));
    EXPECT_EQ(GetWindowLongPtr(h, 0), LONG_PTR(0x1122334455667788));
}

TEST_F(Data, MaximizingFillsTheScreenAndRestoringGoesBack)
{
    HWND h = Top(10, 10, 100, 80, WS_OVERLAPPEDWINDOW);
    // Sets the fixture's watch list to WM_SIZE, which Of(WM_SIZE) reads back below.
    watch = {WM_SIZE};
    ShowWindow(h, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(h, &r);
    // The fixture's screen is 320 by 240, and a maximized window covers all of it.
    EXPECT_EQ(r, (RECT{0, 0, 320, 240}));
    EXPECT_TRUE(IsZoomed(h));
    ASSERT_FALSE(Of(WM_SIZE).empty());
    EXPECT_EQ(Of(WM_SIZE).back().wParam, SIZE_MAXIMIZED);
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, &r);
    // Restoring brings back the creation rectangle. Position 10,10 with size 100 by 80 gives right
    // 110 and bottom 90.
    EXPECT_EQ(r, (RECT{10, 10, 110, 90}));
    EXPECT_FALSE(IsZoomed(h));
}

} // namespace
