/*
 * Runs RunDialogMessageBox with a modal-dialog hook that receives the box's window once it is up.
 * The hook presses keys or samples screen pixels, so each call returns without user input. The
 * first test checks the button, default and Escape rules for each MB_ type, and that the caption
 * is set and the parent is enabled again afterwards. The second checks that the stop icon and the
 * text are drawn.
 */
#include "ctl_fixture.h"

namespace wmtest {
namespace {

class DialogMessageBoxTest : public CtlTest {
protected:
    void TearDown() override
    {
        // Clears the hook, which refers to locals of the finished test, before the fixture's own
        // teardown.
        user::SetModalDialogHook({});
        CtlTest::TearDown();
    }
    static void Press(int vk)
    {
        user::headless::KeyDown(vk);
        user::headless::KeyUp(vk);
    }
};

TEST_F(DialogMessageBoxTest, ButtonsDefaultsAndEscapeFollowTheType)
{
    struct Case {
        const char* what;
        UINT type;
        std::vector<int> keys;
        int answer;
    } cases[] = {
        {"OK answers Enter", MB_OK, {VK_RETURN}, IDOK},
        {"a lone OK answers Escape too", MB_OK | MB_ICONHAND, {VK_ESCAPE}, IDOK},
        {"Escape cancels", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {"Yes/No ignores Escape; Tab to No", MB_YESNO, {VK_ESCAPE, VK_TAB, VK_RETURN}, IDNO},
        {"second button as default", MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {"third button as default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_SPACE}, IDIGNORE},
    };
    for (const Case& c : cases) {
        std::string caption;
        // Runs after the box is shown. It reads the caption and then queues this case's keys,
        // which the box's modal loop handles before returning its answer.
        user::SetModalDialogHook([&](HWND dlg) {
            char buf[64];
            GetWindowText(dlg, buf, sizeof buf);
            caption = buf;
            for (int k : c.keys)
                Press(k);
        });
        EXPECT_EQ(user::RunDialogMessageBox(parent, "Printer cannot display bitmaps.", "Device Error", c.type),
                  c.answer)
            << c.what;
        EXPECT_EQ(caption, "Device Error") << c.what;
        EXPECT_TRUE(IsWindowEnabled(parent)) << c.what;
    }
    EXPECT_EQ(user::headless::DryRuns(), 0);
}

TEST_F(DialogMessageBoxTest, DrawsTheStopIconAndTheText)
{
    bool red = false, ink = false;
    user::SetModalDialogHook([&](HWND dlg) {
        POINT o{0, 0};
        ClientToScreen(dlg, &o);
        // The icon's disc lies inside the top-left margin; the text to its right.
        red = user::headless::ScreenPixel(o.x + 12 + 6, o.y + 12 + 16) == RGB(200, 0, 0);
        // Searches x 56 to 119 and y 12 to 43 of the client area for any pixel in the window-text
        // colour, stopping at the first one found.
        for (int x = o.x + 56; x < o.x + 120 && !ink; ++x)
            for (int y = o.y + 12; y < o.y + 44 && !ink; ++y)
                ink = user::headless::ScreenPixel(x, y) == GetSysColor(COLOR_WINDOWTEXT);
        Press(VK_RETURN);
    });
    EXPECT_EQ(user::RunDialogMessageBox(parent, "Layout error", "", MB_OK | MB_ICONHAND), IDOK);
    EXPECT_TRUE(red);
    EXPECT_TRUE(ink);
}

} // namespace
} // namespace wmtest
