// The program's process-wide state: owned by the application object, reset as a whole.
#include "atlas/atlas_context.h"

#include "atlas/atlas_app.h"
#include "atlas/host_callback.h"
#include "atlas/main_frame.h"
#include "globeview/globe_preferences.h"
#include "globeview/print_cancel_dlg.h"

#include <gtest/gtest.h>

namespace {

// While the application object lives, it is itself the atlas, globe-view and data-paths contexts
// and owns the preferences and print-cancel dialog. Once it is destroyed, the accessors fall back
// to standalone objects.
TEST(AtlasContext, TheApplicationObjectOwnsTheProgramsStateForItsLifetime)
{
    // Taken before any application exists, to compare with what the accessor returns after the
    // application is gone.
    AtlasContext& standalone = TheAtlasContext();
    {
        CAtlasApp app;
        EXPECT_EQ(&TheAtlasContext(), static_cast<AtlasContext*>(&app));
        EXPECT_EQ(&TheGlobeViewContext(), static_cast<GlobeViewContext*>(&app));
        EXPECT_EQ(&CurrentDataPaths(), static_cast<const DataPaths*>(&app));
        EXPECT_EQ(&GlobePreferences::Instance(), &app.preferences);
        EXPECT_EQ(&PrintCancelDlgInstance(), &app.printCancelDlg);
    }
    EXPECT_EQ(&TheAtlasContext(), &standalone);
    // The globe-view context does not fall back to the standalone atlas context.
    EXPECT_NE(&TheGlobeViewContext(), static_cast<GlobeViewContext*>(&standalone))
        << "without an application each layer keeps its own";
}

// Each piece of state is moved off its starting value first, so the checks after Reset show each
// one restored.
TEST(AtlasContext, ResetPutsTheProgramsStateBackAsNew)
{
    CAtlasApp app;
    DataPaths other;
    SetCurrentDataPaths(&other);
    // Points the host elsewhere, so the reset can be seen switching it back to plainHost.
    SetGlobeViewHost(&app.globeHost);
    GlobePreferences::Instance().grid = 1;
    app.hostCallbackDepth = 2;
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(CMainFrame::IsLive(frame.get()));

    app.Reset();
    EXPECT_EQ(&CurrentDataPaths(), static_cast<const DataPaths*>(&app)) << "the application's own paths again";
    EXPECT_EQ(&GetGlobeViewHost(), &app.plainHost);
    EXPECT_EQ(GlobePreferences::Instance().grid, 0);
    EXPECT_EQ(HostCallbackDepth(), 0);
    // The frame object still exists, but Reset has dropped it from the live set.
    EXPECT_FALSE(CMainFrame::IsLive(frame.get()));
}

} // namespace
