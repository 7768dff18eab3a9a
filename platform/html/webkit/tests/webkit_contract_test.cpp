// The host contract on Qt WebKit (offscreen), with real pages, plus what only the real engine
// shows: pixels in the view's window, typing into a page field, the loader's refusals, new
// windows, and the number format after Qt started.
#include "html_contract.h"

#include "network_access.h"
#include "platform/gdi.h"
#include "platform/html_url.h"
#include "platform/html_webkit.h"
#include "platform/print.h"
#include "platform/user_backend.h"
#include "platform/user_qt.h"

#include <QWebFrame>
#include <QWebPage>

#include <chrono>
#include <clocale>
#include <sys/stat.h>
#include <unistd.h>

namespace htmltest {

void StartRecordingOpens();
std::vector<std::string> StopRecordingOpens();

namespace {

bool g_commaLocale = false;

// Starts Qt once for the whole program, under a decimal-comma locale when one can be made.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef HTML_TEST_LOCALE_DIR
        struct stat st {};
        if (stat(HTML_TEST_LOCALE_DIR "/de_DE.UTF-8/LC_NUMERIC", &st) == 0) {
            setenv("LOCPATH", HTML_TEST_LOCALE_DIR, 1);
            setenv("LC_ALL", "de_DE.UTF-8", 1);
            char probe[16];
            std::setlocale(LC_ALL, "");
            std::snprintf(probe, sizeof probe, "%3.1f", 1.5);
            g_commaLocale = std::string(probe) == "1,5";
        }
#endif
        static int argc = 1;
        static char name[] = "platform_html_webkit_tests";
        static char* argv[] = {name, nullptr};
        user::qt::Start(argc, argv);
        html::webkit::Install();
    }
    void TearDown() override { user::qt::Stop(); }
};
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs our queue and Qt's until `done` or the time is up.
template <class Done> bool PumpUntil(Done done, int ms = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        user::qt::ProcessEvents();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (done())
            return true;
        usleep(1000);
    }
    return false;
}

void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

bool Alive(html::HtmlHost* host, HWND window) { return html::HostFromWindow(window) == host; }

std::string Evaluate(QWebFrame* frame, const std::string& script)
{
    return frame->evaluateJavaScript(QString::fromStdString(script)).toString().toStdString();
}

QWebFrame* FrameNamed(html::HtmlHost* host, const std::string& name)
{
    QWebFrame* main = html::webkit::PageOf(host)->mainFrame();
    if (name.empty())
        return main;
    for (QWebFrame* f : main->childFrames())
        if (f->frameName().toStdString() == name)
            return f;
    return main;
}

struct WebKitDriver {
    static void Start() {}
    static void Stop() {}
    static html::HtmlHostPtr Create(HWND parent, html::HtmlHostEvents* events)
    {
        return html::CreateHtmlHost(html::HostKind::WebKit, parent, RECT{0, 0, 320, 240}, 0xE900, events);
    }
    static void Settle(html::HtmlHost* host)
    {
        if (host) {
            HWND w = host->Window();
            PumpUntil([&] { return !Alive(host, w) || !host->Busy(); });
        }
        PumpFor(40); // the posted completions
    }
    static void Click(html::HtmlHost* host, const std::string& href, const std::string& frame)
    {
        std::string js = "var a = document.createElement('a'); a.setAttribute('href', " +
                         QString::fromStdString(href).toHtmlEscaped().prepend('"').append('"').toStdString() +
                         "); document.body.appendChild(a); a.click(); a.parentNode.removeChild(a);";
        Evaluate(FrameNamed(host, frame), js);
        PumpFor(30);
    }
    static std::string CallExternal(html::HtmlHost* host, const std::string& member, const std::string& jsArgs)
    {
        QWebFrame* frame = html::webkit::PageOf(host)->mainFrame();
        return Evaluate(frame, "(function(){ try { return String(window.external." + member + "(" + jsArgs +
                                   ")); } catch (e) { return 'error:' + e.message; } })()");
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(WebKit, HostContract, WebKitDriver);

class WebKitHostTest : public HostContract<WebKitDriver> {};

TEST_F(WebKitHostTest, ThePageIsDrawnIntoTheViewWindowsPixels)
{
    std::ofstream(root_ + "/HTML/colour.htm")
        << "<html><body style='margin:0'><div style='width:100px;height:50px;background:#ff0000'></div>"
           "<div style='width:100px;height:50px;background:#0000ff'></div></body></html>";
    Load("Q:\\HTML\\colour.htm");
    UpdateWindow(host_->Window());
    user::PaintAll();
    HBITMAP backing = user::BackingBitmap(frame_);
    EXPECT_EQ(gdi::BitmapPixel(backing, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(gdi::BitmapPixel(backing, 10, 60), RGB(0, 0, 255));
    EXPECT_EQ(gdi::BitmapPixel(backing, 200, 10), RGB(255, 255, 255));
}

TEST_F(WebKitHostTest, KeysTypedInTheViewReachAFocusedField)
{
    std::ofstream(root_ + "/HTML/field.htm")
        << "<html><body style='margin:0'><input id=f style='position:absolute;left:0;top:0;width:200px;height:30px'>"
           "</body></html>";
    Load("Q:\\HTML\\field.htm");
    POINT p{20, 15};
    ClientToScreen(host_->Window(), &p);
    user::QueueMouseButton(user::MouseButton::Left, true, p);
    user::QueueMouseButton(user::MouseButton::Left, false, p);
    PumpFor(30);
    EXPECT_EQ(GetFocus(), host_->Window());
    for (char c : std::string("Ab1"))
        user::QueueChar(static_cast<unsigned char>(c));
    user::QueueKey(VK_BACK, true);
    user::QueueKey(VK_BACK, false);
    user::QueueChar('\xE9');
    PumpFor(50);
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    EXPECT_EQ(Evaluate(main, "document.getElementById('f').value"), "Ab\xC3\xA9");
}

TEST_F(WebKitHostTest, TheLoaderServesOnlyRegularFilesUnderTheCap)
{
    std::string dir = root_ + "/HTML";
    std::ofstream(dir + "/small.htm") << "0123456789";
    ASSERT_EQ(mkfifo((dir + "/pipe.htm").c_str(), 0600), 0);
    struct Case {
        std::string url;
        size_t cap;
        bool served;
    } cases[] = {
        {"file:///Q:/HTML/small.htm", 10, true},
        {"file:///Q:/html/SMALL.HTM", 10, true},
        {"file:///Q:/HTML/small.htm", 9, false},
        {"file:///Q:/HTML", 100, false},
        {"file:///Q:/HTML/pipe.htm", 100, false},
        {"file:///dev/zero", 100, false},
        {"file:///Q:/HTML/missing.htm", 100, false},
        {"file:///Q:/HTML/small%zz.htm", 100, false},
        {"file:///Q:/HTML/small.htm%00", 100, false},
        {"file:///Q:/HTML/small.htm%", 100, false},
        {"file:///Q:/" + std::string(html::kMaxUrlLength, 'a'), 100, false},
    };
    for (const Case& c : cases) {
        auto bytes = html::webkit::ReadLocalUrl(c.url, c.cap);
        EXPECT_EQ(bytes.has_value(), c.served) << c.url.substr(0, 60);
        if (c.served && bytes) {
            EXPECT_EQ(*bytes, "0123456789");
        }
    }
}

TEST_F(WebKitHostTest, OnlyWebAddressesAPageOpensInANewWindowReachTheDesktop)
{
    StartRecordingOpens();
    Load("Q:\\HTML\\index.htm");
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    Evaluate(main, "window.open('http://example.org/a'); window.open('file:///etc/passwd');"
                   "var a = document.createElement('a'); a.href = 'https://example.org/b'; a.target = '_blank';"
                   "document.body.appendChild(a); a.click();"
                   "var b = document.createElement('a'); b.href = 'other.htm'; b.target = '_blank';"
                   "document.body.appendChild(b); b.click();");
    PumpFor(100);
    EXPECT_EQ(StopRecordingOpens(), (std::vector<std::string>{"http://example.org/a", "https://example.org/b"}));
    EXPECT_EQ(host_->LocationUrl(), "Q:\\HTML\\index.htm");
}

TEST_F(WebKitHostTest, NumbersKeepTheirPointAfterQtStarted)
{
    if (!g_commaLocale)
        GTEST_SKIP() << "no decimal-comma locale could be made here";
    char text[16];
    std::snprintf(text, sizeof text, "%5.4f", 1.5);
    EXPECT_STREQ(text, "1.5000");
    // Page functions get their number whatever the locale.
    Load("Q:\\HTML\\index.htm");
    com::Variant r;
    ASSERT_EQ(host_->CallPageFunction("Twice", 0.25, &r), S_OK);
    EXPECT_EQ(r.dblVal, 0.5);
}

TEST_F(WebKitHostTest, ScriptAlertsAndConfirmationsAreOurMessageBoxes)
{
    Load("Q:\\HTML\\index.htm");
    struct Seen {
        std::string caption;
        std::string texts;
    };
    std::vector<Seen> seen;
    int answer = IDOK;
    user::SetModalDialogHook([&](HWND dialog) {
        Seen s;
        char buffer[256] = {};
        GetWindowText(dialog, buffer, sizeof buffer);
        s.caption = buffer;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            GetWindowText(c, buffer, sizeof buffer);
            s.texts += std::string(buffer) + "|";
        }
        seen.push_back(s);
        EndDialog(dialog, answer);
    });
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    Evaluate(main, "alert('Caf\\u00e9 closed')");
    answer = IDCANCEL;
    EXPECT_EQ(Evaluate(main, "String(confirm('Go on?'))"), "false");
    answer = IDOK;
    EXPECT_EQ(Evaluate(main, "String(confirm('Go on?'))"), "true");
    user::SetModalDialogHook({});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, "contract"); // the view's top-level window names the box
    EXPECT_NE(seen[0].texts.find("Caf\xE9 closed"), std::string::npos) << seen[0].texts;
    EXPECT_NE(seen[1].texts.find("Go on?"), std::string::npos);
}

TEST_F(WebKitHostTest, AHostDestroyedBeforeItsLoadsStartedLeavesNothingBehindToRun)
{
    ASSERT_TRUE(host_->Navigate("Q:\\HTML\\index.htm"));
    host_->LoadText("<html><body>x</body></html>");
    host_.reset();
    PumpFor(80);
    EXPECT_TRUE(events_.complete.empty());
}

TEST_F(WebKitHostTest, OverALinkTheViewShowsAHandAndTheLinkAsStatusText)
{
    std::ofstream(root_ + "/HTML/link.htm")
        << "<html><body style='margin:0'><a href='next%20page.htm' style='display:block;width:200px;height:40px'>"
           "next</a><input style='position:absolute;left:0;top:100px;width:200px;height:30px'></body></html>";
    Load("Q:\\HTML\\link.htm");
    auto moveTo = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(host_->Window(), &p);
        user::QueueMouseMove(p);
        PumpFor(40);
    };
    moveTo(20, 20);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    ASSERT_FALSE(events_.statusTexts.empty());
    EXPECT_EQ(events_.statusTexts.back(), "Q:\\HTML\\next page.htm");
    moveTo(20, 115);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
    EXPECT_EQ(host_->StatusText(), "");
    moveTo(250, 200);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(WebKitHostTest, RemotePagesGetNoWindowExternal)
{
    // A text document is local; a page whose address is remote sees no external object.
    host_->LoadText("<html><body></body></html>");
    WebKitDriver::Settle(host_.get());
    EXPECT_EQ(WebKitDriver::CallExternal(host_.get(), "Add", "1, 2"), "3");
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    main->setHtml("<html><body></body></html>", QUrl("http://example.invalid/"));
    PumpFor(50);
    EXPECT_EQ(Evaluate(main, "String(window.external && window.external.Add)"), "undefined");
}

TEST_F(WebKitHostTest, APagePrintsOnThePrinterTheProgramsDialogChose)
{
    print::RouteHtmlPrinting();
    const std::string pdf = root_ + "/page.pdf";
    print::SetScriptedAnswers({{false, pdf, print::Paper::A4, 150}});
    Load("Q:\\HTML\\index.htm");
    EXPECT_EQ(host_->Exec(html::BrowserCommand::Print), S_OK);
    print::ClearScript();
    print::ClearDialogRequests();
    html::SetPrintDialogHook(nullptr, nullptr);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // One A4 page (595 x 842 points) holding the page's text.
    std::string info;
    if (FILE* p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            info.append(buffer, n);
        pclose(p);
    }
    if (info.empty())
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("595"), std::string::npos) << info;
    EXPECT_NE(info.find("842"), std::string::npos) << info;
}

} // namespace
} // namespace htmltest
