// The status bar's coordinates pane, through the idle pass: in process on the headless screen, and
// end to end in the Orvisto program on Qt's offscreen display driven by an input script, whose
// screenshots must show the same pane as the in-process atlas at the same pixel.
#include "frame_fixture.h"

#include "atlas/resource_ids.h"
#include "globeview/c3d_view.h"
#include "platform/gdi.h"
#include "sample/sample_atlas.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

// The text the status control shows in a part (a disabled pane shows none, whatever it holds).
std::string ShownText(CStatusBar& bar, int part)
{
    char text[256] = {};
    bar.SendMessage(SB_GETTEXT, WPARAM(part), reinterpret_cast<LPARAM>(text));
    return text;
}

struct Png {
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> rgb;
    COLORREF At(int x, int y) const
    {
        const uint8_t* p = rgb.data() + (size_t(y) * width + size_t(x)) * 3;
        return RGB(p[0], p[1], p[2]);
    }
};

bool ReadPng(const std::string& path, Png* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    return true;
}

// Where the title page puts the sample's Earth at start.
const char kStartRequest[] = "GLOBE=1,LAT=20,LON=10,DIST=20000";

class CoordinatesPaneTest : public AtlasFrameTest {
protected:
    void SetUp() override
    {
        AtlasFrameTest::SetUp();
        atlas_ = machine_.machine().root() + "/atlas";
        sample::Result made = sample::MakeTinyAtlas(atlas_);
        ASSERT_TRUE(made.ok) << made.error;
    }
    // The atlas in process, on the globe the title page loads.
    C3dView* StartInProcess()
    {
        std::filesystem::current_path(atlas_);
        app_.dataFolder = atlas_;
        if (!app_.InitInstance())
            return nullptr;
        std::vector<PGParam> params;
        EXPECT_EQ(ReadPGParamText(params, kStartRequest), 0);
        Frame()->LoadGlobeInPane(0, params);
        Idle();
        return Frame()->GlobePane();
    }
    // Moves the mouse and lets the program go idle, as the message loop would.
    void MoveTo(CPoint p)
    {
        user::headless::MouseMove(p.x, p.y);
        Idle();
    }
    // The coordinates pane's rectangle on the screen.
    CRect PaneRect()
    {
        CStatusBar& bar = Frame()->statusBar;
        CRect r;
        bar.GetItemRect(1, &r);
        bar.ClientToScreen(&r);
        return r;
    }
    // How many pixels of the rectangle differ between the screenshot and the headless screen now.
    int Differences(const Png& shot, const CRect& r)
    {
        HBITMAP screen = user::headless::ComposeScreen();
        int differ = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                differ += shot.At(x, y) != gdi::BitmapPixel(screen, x, y) ? 1 : 0;
        ::DeleteObject(screen);
        return differ;
    }
    // Runs the program on the same atlas with an input script; its exit status, or -1.
    int RunProgram(const std::string& script)
    {
        std::string root = machine_.machine().root();
        AtlasMachine::Write(root, "script.txt", script);
        std::filesystem::create_directories(root + "/child-xdg");
        std::string command = "cd '" + atlas_ + "' && ATLAS_MACHINE_DIR='" + machine_.machine().machineDir() +
                              "' XDG_DATA_HOME='" + root + "/child-xdg' ATLAS_DIALOG_LOG='" + root +
                              "/dialogs.log' XDG_RUNTIME_DIR='" + root + "' QT_QPA_PLATFORM=offscreen ATLAS_SCREEN=1024x768 "
                              "ATLAS_INPUT_SCRIPT='" + root + "/script.txt' '" + ORVISTO_PATH +
                              "' --display offscreen --data '" + atlas_ + "' >/dev/null 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string atlas_;
};

TEST_F(CoordinatesPaneTest, TheIdlePassShowsTheCursorsPlaceOverTheGlobeAndNothingOffIt)
{
    C3dView* globe = StartInProcess();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_NE(globe->scene.model.get(), nullptr);
    CStatusBar& bar = Frame()->statusBar;
    CRect view;
    globe->GetWindowRect(&view);
    CPoint centre = view.CenterPoint();
    MoveTo(centre);
    CPoint client = centre;
    globe->ScreenToClient(&client);
    std::string expected = globe->FormatCursorPosition(client.x, client.y, FALSE);
    ASSERT_NE(expected.find(" N"), std::string::npos) << expected;
    // What the control shows, not only what the pane holds.
    EXPECT_EQ(ShownText(bar, 1), expected);

    CRect title;
    Frame()->PaneMap.at(1)->GetWindowRect(&title);
    MoveTo(title.CenterPoint());
    EXPECT_EQ(ShownText(bar, 1), "");
    MoveTo(CPoint(centre.x + 20, centre.y - 10));
    EXPECT_NE(ShownText(bar, 1), "");
    EXPECT_NE(ShownText(bar, 1), expected) << "another pixel, another place";
}

TEST_F(CoordinatesPaneTest, TheProgramShowsThePlaceUnderTheScriptedCursorAndEmptiesThePaneOffTheGlobe)
{
    // The reference: the same atlas in process, photographed after the same moves.
    C3dView* globe = StartInProcess();
    ASSERT_NE(globe, nullptr) << (Messages().empty() ? "" : Messages()[0]);
    CRect view;
    globe->GetWindowRect(&view);
    CPoint over(view.CenterPoint().x - 30, view.CenterPoint().y + 25);
    CRect title;
    Frame()->PaneMap.at(1)->GetWindowRect(&title);
    CPoint off = title.CenterPoint();
    CRect pane = PaneRect();
    ASSERT_GT(pane.Width(), 20);

    // The program loads the same globe from its title page at start; the script's times leave a
    // slow start (sanitizers, the HTML engine, a loaded machine) time to finish.
    std::string root = machine_.machine().root();
    std::string overShot = root + "/over.png", offShot = root + "/off.png";
    ASSERT_EQ(RunProgram("8000 move " + std::to_string(over.x) + " " + std::to_string(over.y) + "\n" +
                         "8600 screenshot " + overShot + "\n" +
                         "8800 move " + std::to_string(off.x) + " " + std::to_string(off.y) + "\n" +
                         "9400 screenshot " + offShot + "\n9600 close\n"),
              0);
    Png overPng, offPng;
    ASSERT_TRUE(ReadPng(overShot, &overPng));
    ASSERT_TRUE(ReadPng(offShot, &offPng));
    ASSERT_EQ(overPng.width, 1024u);
    ASSERT_EQ(overPng.height, 768u);

    MoveTo(over);
    CPoint client = over;
    globe->ScreenToClient(&client);
    std::string place = globe->FormatCursorPosition(client.x, client.y, FALSE);
    ASSERT_EQ(ShownText(Frame()->statusBar, 1), place);
    ASSERT_NE(place.find(" N"), std::string::npos) << place;
    EXPECT_EQ(Differences(overPng, pane), 0) << "the program's pane shows \"" << place << "\"";

    MoveTo(off);
    ASSERT_EQ(ShownText(Frame()->statusBar, 1), "");
    EXPECT_EQ(Differences(offPng, pane), 0) << "the program's pane is empty";
    // The two shots differ there: the comparison can tell text from none.
    int changed = 0;
    for (int y = pane.top; y < pane.bottom; ++y)
        for (int x = pane.left; x < pane.right; ++x)
            changed += overPng.At(x, y) != offPng.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 20);
}

} // namespace
