// The layer's context: the application object's when it is one, else the standalone one; Reset.
#include "globeview/globe_view_context.h"

#include "platform/mfc/app.h"

#include <gtest/gtest.h>

namespace {

// An application object that owns a globe view context, as the atlas's does.
class ContextApp : public GlobeViewContext, public CWinApp {};

TEST(GlobeViewContext, TheApplicationsContextServesWhileItLivesAndTheStandaloneOneOtherwise)
{
    GlobeViewContext& standalone = TheGlobeViewContext();
    GlobeViewHost host;
    {
        ContextApp app;
        EXPECT_EQ(&TheGlobeViewContext(), static_cast<GlobeViewContext*>(&app));
        SetGlobeViewHost(&host);
        EXPECT_EQ(&GetGlobeViewHost(), &host);
        EXPECT_EQ(app.installedHost, &host);
        EXPECT_EQ(standalone.installedHost, nullptr) << "the application's host is its own";
    }
    EXPECT_EQ(&TheGlobeViewContext(), &standalone);
    EXPECT_EQ(&GetGlobeViewHost(), &standalone.plainHost);
}

TEST(GlobeViewContext, ResetPutsThePlainHostBack)
{
    GlobeViewHost host;
    SetGlobeViewHost(&host);
    TheGlobeViewContext().Reset();
    EXPECT_EQ(&GetGlobeViewHost(), &TheGlobeViewContext().plainHost);
}

} // namespace
