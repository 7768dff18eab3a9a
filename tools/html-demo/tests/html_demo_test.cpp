// The demo on Qt WebKit offscreen: the page's state after the program called its function, the
// view's pixels, typing into the page's field and pressing its button (window.external answers),
// and the link the program catches and re-navigates.
#include "../demo.h"

#include "platform/gdi.h"
#include "platform/html_webkit.h"
#include "platform/testing/pump.h"
#include "platform/user_backend.h"
#include "platform/user_qt.h"

#include <QImage>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testing_support::PumpUntil;

int g_argc = 1;
char g_name[] = "html_demo_tests";
char* g_argv[] = {g_name, nullptr};

class HtmlDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        user::qt::Start(g_argc, g_argv);
        html::webkit::Install();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/html-demo-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_TRUE(mkdtemp(buffer.data()));
        folder_ = buffer.data();
        demo_ = htmldemo::Create(folder_, 0, 0, 480, 360);
        ASSERT_NE(demo_, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Text("number") != "none" && !Text("number").empty(); }));
    }
    void TearDown() override
    {
        htmldemo::Destroy(demo_);
        user::qt::Stop();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    QWebFrame* Main() { return html::webkit::PageOf(htmldemo::Host(demo_))->mainFrame(); }
    std::string Text(const char* id) { return Main()->findFirstElement(QString("#") + id).toPlainText().toStdString(); }
    // The screen point at the middle of an element of the page.
    POINT Centre(const char* id)
    {
        QRect r = Main()->findFirstElement(QString("#") + id).geometry();
        POINT p{r.center().x(), r.center().y()};
        ClientToScreen(htmldemo::Host(demo_)->Window(), &p);
        return p;
    }
    void Click(POINT p)
    {
        user::QueueMouseMove(p);
        user::QueueMouseButton(user::MouseButton::Left, true, p);
        user::QueueMouseButton(user::MouseButton::Left, false, p);
        PumpUntil([] { return false; }, 60ms);
    }

    std::string folder_;
    htmldemo::Demo* demo_ = nullptr;
};

TEST_F(HtmlDemo, TheProgramsCallOfThePageFunctionShowsInThePageAndItsPixels)
{
    EXPECT_EQ(Text("number"), "42.5");
    HWND view = htmldemo::Host(demo_)->Window();
    UpdateWindow(view);
    user::PaintAll();
    QRect band = Main()->findFirstElement("#band").geometry();
    POINT p{band.center().x(), band.center().y()};
    MapWindowPoints(view, htmldemo::Frame(demo_), &p, 1);
    RECT frameRect;
    GetWindowRect(htmldemo::Frame(demo_), &frameRect);
    POINT origin{0, 0};
    ClientToScreen(htmldemo::Frame(demo_), &origin);
    int x = p.x + (origin.x - frameRect.left), y = p.y + (origin.y - frameRect.top);
    EXPECT_EQ(gdi::BitmapPixel(user::BackingBitmap(htmldemo::Frame(demo_)), x, y), RGB(0, 0xA0, 0));
}

TEST_F(HtmlDemo, TextTypedIntoTheFieldGoesThroughWindowExternalAndTheAnswerShows)
{
    Click(Centre("name"));
    EXPECT_EQ(GetFocus(), htmldemo::Host(demo_)->Window());
    for (char c : std::string("Ann"))
        user::QueueChar(static_cast<unsigned char>(c));
    PumpUntil([] { return false; }, 40ms);
    Click(Centre("ask"));
    EXPECT_TRUE(PumpUntil([&] { return Text("answer") == "Hello, Ann!"; }, 2000ms)) << Text("answer");
}

TEST_F(HtmlDemo, TheGoLinkIsCaughtAndTheOtherPageShownInstead)
{
    Click(Centre("link"));
    ASSERT_TRUE(PumpUntil([&] { return !Main()->findFirstElement("#other").isNull(); }));
    std::string folder = htmldemo::SeenUrls(demo_).front();
    folder = folder.substr(0, folder.find_last_of('\\'));
    EXPECT_EQ(htmldemo::CaughtLinks(demo_), (std::vector<std::string>{"_GO_(other.htm)"}));
    EXPECT_EQ(htmldemo::Host(demo_)->LocationUrl(), folder + "\\other.htm");
    const auto& seen = htmldemo::SeenUrls(demo_);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 2], folder + "\\_GO_(other.htm)");
    EXPECT_EQ(seen.back(), folder + "\\other.htm");
}

// The program itself, offscreen: its start-up screenshot waits until the page is complete and the
// program's call of the page function has shown (the band is green, not the page's own blue).
TEST(HtmlDemoProgram, TheStartUpScreenshotShowsTheCompletedPage)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string shot = std::string(tmp && *tmp ? tmp : "/tmp") + "/html-demo-shot-" + std::to_string(getpid()) + ".png";
    std::string command = std::string("QT_QPA_PLATFORM=offscreen ATLAS_SCREEN=1024x768 '") + HTML_DEMO_PATH +
                          "' --display offscreen --screenshot '" + shot + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImage image(QString::fromStdString(shot));
    std::remove(shot.c_str());
    ASSERT_FALSE(image.isNull());
    // Green, not blue (the reader may apply the file's gamma, so the exact level is not compared).
    QRgb band = image.pixel(200, 80);
    EXPECT_EQ(qRed(band), 0);
    EXPECT_EQ(qBlue(band), 0);
    EXPECT_GT(qGreen(band), 0x60);
}

} // namespace
