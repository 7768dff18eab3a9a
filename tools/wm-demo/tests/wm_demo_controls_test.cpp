// The demo's menus and dialog on the Qt backend, without a display: keys queued as the backend
// queues them, the dialog and the popups run their own loops.
#include "../demo.h"
#include "../demo_controls.h"

#include "platform/user_qt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int g_argc = 1;
char g_name[] = "wm_demo_tests";
char* g_argv[] = {g_name, nullptr};

class DemoControlsOnQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        user::qt::Start(g_argc, g_argv);
        state = wmdemo::Create(40, 30, 400, 300);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(wmdemo::AddMenusAndDialog(state->frame));
    }
    void TearDown() override
    {
        user::SetModalDialogHook({});
        user::qt::Stop();
    }
    static void Key(int vk, const std::string& text = {})
    {
        user::QueueKey(vk, true, text);
        user::QueueKey(vk, false);
    }
    static void Type(const std::string& s)
    {
        for (char c : s)
            Key(std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
    }
    wmdemo::State* state = nullptr;
};

TEST_F(DemoControlsOnQt, TheDialogTakesTypedValuesAndOkReadsThemBack)
{
    user::SetModalDialogHook([](HWND) {
        Key(VK_END);
        Type("s");      // "Harbours" in the edit
        Key(VK_TAB);    // the kind combo box
        Key(VK_DOWN);   // Mountain
        Key(VK_TAB);    // the sea list
        Key(VK_HOME);   // Adriatic (sorted)
        Key(VK_TAB);    // the check box
        Key(VK_SPACE);  // unmarked
        Key(VK_RETURN); // OK, the default button
    });
    wmdemo::Place place;
    EXPECT_EQ(wmdemo::RunPlaceDialog(state->frame, &place), IDOK);
    EXPECT_EQ(place.name, "Harbours");
    EXPECT_EQ(place.kind, 2);
    EXPECT_EQ(place.region, 0);
    EXPECT_FALSE(place.marked);
    EXPECT_TRUE(IsWindowEnabled(state->frame));
}

TEST_F(DemoControlsOnQt, TheSwatchPopupAnswersByKeysAcrossItsTwoColumns)
{
    Key(VK_DOWN); // the first swatch
    Key(VK_DOWN);
    Key(VK_RIGHT); // the second column, same row
    Key(VK_RETURN);
    RECT r;
    GetWindowRect(state->frame, &r);
    EXPECT_EQ(wmdemo::PickSwatch(state->frame, {r.left + 40, r.top + 60}), 7);
}

} // namespace
