// Windows, menus, accelerator tables and image lists take their handles from the one handle table,
// and Reset makes the whole state again: a stale handle, or one of another kind, names nothing.
#include "ctl_fixture.h"

#include "platform/handle_table.h"

namespace wmtest {
namespace {

class HandleTest : public CtlTest {
protected:
    static HACCEL Table()
    {
        ACCEL entry{FVIRTKEY | FCONTROL, 'P', 100};
        return CreateAcceleratorTable(&entry, 1);
    }
};

TEST_F(HandleTest, ADestroyedWindowsHandleNamesNoLaterWindow)
{
    // The first window is destroyed before any other is made, so a table that gave a freed handle
    // out again at once would return old on the first pass.
    HWND old = Top(0, 0, 50, 50);
    ASSERT_TRUE(DestroyWindow(old));
    for (int k = 0; k < 4; ++k) {
        HWND made = Top(10 * k, 0, 50, 50);
        ASSERT_TRUE(made);
        EXPECT_NE(made, old);
        EXPECT_FALSE(IsWindow(old));
        EXPECT_FALSE(SetWindowText(old, "stale"));
        // Had SetWindowText through the stale handle reached the new window, its length would be
        // 5, the length of "stale".
        EXPECT_EQ(GetWindowTextLength(made), 3) << "the new window keeps its own text";
        DestroyWindow(made);
    }
}

TEST_F(HandleTest, StaleTablesAndImageListsFailAfterNewOnesWereMade)
{
    HACCEL oldTable = Table();
    HIMAGELIST oldList = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    // Both old handles are freed before the new ones are made, which is the order in which a
    // reused slot would show; the second destroy of each must then fail.
    ASSERT_TRUE(DestroyAcceleratorTable(oldTable));
    ASSERT_TRUE(ImageList_Destroy(oldList));
    HACCEL table = Table();
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
    EXPECT_FALSE(DestroyAcceleratorTable(oldTable));
    EXPECT_FALSE(ImageList_Destroy(oldList));
    int cx = 0, cy = 0;
    EXPECT_FALSE(ImageList_GetIconSize(oldList, &cx, &cy));
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 8);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST_F(HandleTest, AHandleOfOneKindNamesNothingOfAnother)
{
    HWND window = Top(0, 0, 50, 50);
    HMENU menu = CreatePopupMenu();
    HACCEL table = Table();
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    // Each cast hands a live handle of one kind to a call for another kind, and each call must
    // fail; the checks after them show that those failed calls destroyed nothing.
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(menu)));
    EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(window)));
    EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(table)));
    EXPECT_FALSE(ImageList_Destroy(reinterpret_cast<HIMAGELIST>(menu)));
    EXPECT_FALSE(DestroyAcceleratorTable(reinterpret_cast<HACCEL>(list)));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsMenu(menu));
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_TRUE(ImageList_Destroy(list));
    DestroyMenu(menu);
}

TEST_F(HandleTest, ResetFreesEverythingTheLayerKept)
{
    HWND window = Top(0, 0, 50, 50);
    HMENU menu = CreatePopupMenu();
    HACCEL table = Table();
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
    ASSERT_TRUE(window && menu && table && list);

    // Reset runs while all four objects are still alive, so it alone must free them.
    user::Reset();

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(ImageList_Destroy(list));
    for (auto kind :
         {handles::Kind::Window, handles::Kind::Menu, handles::Kind::AcceleratorTable, handles::Kind::ImageList})
        EXPECT_TRUE(handles::Live(kind).empty()) << "handles of kind " << int(kind) << " left in the table";
}

TEST_F(HandleTest, ResetStartsTheDefaultCascadeAfresh)
{
    auto placed = [] {
        HWND w = CreateWindowEx(0, "Rec", "cascade", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        RECT r{};
        GetWindowRect(w, &r);
        return r.left;
    };
    // Each window made with CW_USEDEFAULT lands 26 pixels right of the one before; after Reset the
    // class has to be registered again, and the next window starts back at the first position.
    int first = placed();
    EXPECT_EQ(placed(), first + 26);
    user::Reset();
    Register("Rec", CS_DBLCLKS);
    EXPECT_EQ(placed(), first);
}

} // namespace
} // namespace wmtest
