// The layer's context: the application object's when it is one, else the standalone one; Reset.
#include "globeview/globe_view_context.h"

#include "globeview_fixture.h"
#include "platform/mfc/app.h"

#include <gtest/gtest.h>

namespace {

// An application object that owns a globe view context, as the atlas's does.
class ContextApp : public GlobeViewContext, public CWinApp {};

// While a ContextApp lives, TheGlobeViewContext returns it, and the host and preferences calls
// land in its fields. Once it is destroyed, the standalone context and its plainHost come back.
TEST(GlobeViewContext, TheApplicationsContextServesWhileItLivesAndTheStandaloneOneOtherwise)
{
    GlobeViewContext& standalone = TheGlobeViewContext();
    GlobeViewHost host;
    {
        ContextApp app;
        EXPECT_EQ(&TheGlobeViewContext(), static_cast<GlobeViewContext*>(&app));
        // This records the host in the application's installedHost and leaves the standalone
        // context untouched.
        SetGlobeViewHost(&host);
        EXPECT_EQ(&GetGlobeViewHost(), &host);
        EXPECT_EQ(app.installedHost, &host);
        EXPECT_EQ(standalone.installedHost, nullptr) << "the application's host is its own";
        GlobePreferences::Instance().grid = 1;
        EXPECT_EQ(app.preferences.grid, 1);
        EXPECT_EQ(standalone.preferences.grid, 0) << "and so is its preferences record";
    }
    EXPECT_EQ(&TheGlobeViewContext(), &standalone);
    EXPECT_EQ(&GetGlobeViewHost(), &standalone.plainHost);
}

TEST(GlobeViewContext, ResetPutsTheContextBackAsNew)
{
    GlobeViewHost host;
    SetGlobeViewHost(&host);
    GlobePreferences& preferences = GlobePreferences::Instance();
    TheGlobeViewContext().plainHostSaveFolder = "/somewhere/";
    preferences.shadow = 1;
    preferences.layerSetOn[31] = 1;
    // The headless screen is started so the progress dialog can create a real window.
    globeview_test::HeadlessScreen screen;
    PrintCancelDlg& progress = PrintCancelDlgInstance();
    ASSERT_TRUE(progress.CreateWindowFor(nullptr));
    HWND left = progress.m_hWnd;
    progress.abortFlag = 1;

    // Reset destroys the progress window, clears abortFlag and reinstalls plainHost. It also
    // restores default preferences in the same record and empties the save folder, so MakeSavePath
    // returns the bare name.
    TheGlobeViewContext().Reset();
    EXPECT_FALSE(::IsWindow(left)) << "a progress window left by a test is gone";
    EXPECT_EQ(progress.m_hWnd, nullptr);
    EXPECT_EQ(progress.abortFlag, 0);
    EXPECT_EQ(&GetGlobeViewHost(), &TheGlobeViewContext().plainHost);
    EXPECT_EQ(&GlobePreferences::Instance(), &preferences) << "the record stays where it is";
    EXPECT_EQ(preferences.ToBytes(), GlobePreferences().ToBytes());
    EXPECT_EQ(GetGlobeViewHost().MakeSavePath("u1.lbv"), "u1.lbv") << "no save folder";
}

} // namespace
