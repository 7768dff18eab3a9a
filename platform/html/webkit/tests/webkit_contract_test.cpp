// The host contract on Qt WebKit (offscreen), with real pages, plus what only the real engine
// shows: pixels in the view's window, typing into a page field, the loader's refusals, new
// windows, and the number format after Qt started.
#include "html_contract.h"

#include "network_access.h"
#include "platform/gdi.h"
#include "platform/html_reach.h"
#include "platform/html_url.h"
#include "platform/html_webkit.h"
#include "platform/print.h"
#include "platform/run_mode.h"
#include "platform/testing/dialog_answers.h"
#include "platform/testing/pump.h"
#include "platform/user_backend.h"
#include "platform/user_qt.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebFrame>
#include <QWebPage>

#include <chrono>
#include <clocale>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace htmltest {

// Defined alongside this file: empties the recorded list and installs a recording executor through
// shell::SetExecutor, so each open request's file is appended to that list and reported as
// started.
void StartRecordingOpens();
// Installs a null executor and returns what was recorded since the last StartRecordingOpens; the
// tests call the two in pairs around the actions they check.
std::vector<std::string> StopRecordingOpens();

namespace {

using testing_support::PumpUntil;

// Set only when the locale probe below printed "1,5"; the number-format test skips when it stays
// false.
bool g_commaLocale = false;

// Starts Qt once for the whole program, under a decimal-comma locale when one can be made.
class QtEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test. The order matters: the environment variables and setlocale
    // come before user::qt::Start, so Qt starts under the comma locale, and html::webkit::Install
    // follows Start.
    void SetUp() override
    {
        // The final 0 keeps a platform the caller already chose; otherwise Qt runs offscreen and
        // needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef HTML_TEST_LOCALE_DIR
        struct stat st {};
        // LOCPATH and LC_ALL are pointed at the test locale only when its numeric data is actually
        // present in that directory.
        if (stat(HTML_TEST_LOCALE_DIR "/de_DE.UTF-8/LC_NUMERIC", &st) == 0) {
            setenv("LOCPATH", HTML_TEST_LOCALE_DIR, 1);
            setenv("LC_ALL", "de_DE.UTF-8", 1);
            char probe[16];
            // An empty name makes setlocale adopt the LC_ALL just set; formatting 1.5 with one
            // decimal then gives "1,5" only if the comma locale really took effect.
            std::setlocale(LC_ALL, "");
            std::snprintf(probe, sizeof probe, "%3.1f", 1.5);
            g_commaLocale = std::string(probe) == "1,5";
        }
#endif
        // Static, so the count and argument array handed to Start stay valid for the whole program
        // and not just this call.
        static int argc = 1;
        static char name[] = "platform_html_webkit_tests";
        static char* argv[] = {name, nullptr};
        user::qt::Start(argc, argv);
        html::webkit::Install();
    }
    // Stops Qt once, after the last test.
    void TearDown() override { user::qt::Stop(); }
};
// Registered during static initialisation; gtest owns the environment and runs its SetUp before
// any test. The pointer is kept only to make the call happen.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void PumpFor(int ms)
{
    // The predicate never turns true, so PumpUntil processes events until its timeout of ms
    // milliseconds.
    PumpUntil([] { return false; }, std::chrono::milliseconds(ms));
}

// True while the window still maps back to this host; Settle uses it to stop waiting on a host
// that went away during pumping.
bool Alive(html::HtmlHost* host, HWND window) { return html::HostFromWindow(window) == host; }

std::string Evaluate(QWebFrame* frame, const std::string& script)
{
    // Results that QVariant cannot turn into a string come back empty; the reach test counts an
    // empty result as refused.
    return frame->evaluateJavaScript(QString::fromStdString(script)).toString().toStdString();
}

// An empty name gives the main frame. Only direct children are searched, and a name that matches
// none also falls back to the main frame.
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

// Driver for the typed HostContract suite, which calls these statics to create, settle and drive a
// WebKit host. Start and Stop do nothing because the global environment already started Qt.
struct WebKitDriver {
    static void Start() {}
    static void Stop() {}
    static html::HtmlHostPtr Create(HWND parent, html::HtmlHostEvents* events)
    {
        // Each host is 320 by 240 at the parent's client origin; every mouse point the tests use,
        // up to (250, 200), lies inside it.
        return html::CreateHtmlHost(html::HostKind::WebKit, parent, RECT{0, 0, 320, 240}, 0xE900, events);
    }
    static void Settle(html::HtmlHost* host)
    {
        if (host) {
            HWND w = host->Window();
            // Alive is checked first, so Busy is never asked of a host that was destroyed while
            // events were pumped. A null host gets only the fixed pump below.
            PumpUntil([&] { return !Alive(host, w) || !host->Busy(); });
        }
        PumpFor(40); // the posted completions
    }
    static void Click(html::HtmlHost* host, const std::string& href, const std::string& frame)
    {
        // The anchor is created, clicked and removed within one script, leaving the document
        // unchanged; the href is HTML-escaped and wrapped in double quotes to form the script's
        // string argument.
        std::string js = "var a = document.createElement('a'); a.setAttribute('href', " +
                         QString::fromStdString(href).toHtmlEscaped().prepend('"').append('"').toStdString() +
                         "); document.body.appendChild(a); a.click(); a.parentNode.removeChild(a);";
        Evaluate(FrameNamed(host, frame), js);
        // A short pump lets a navigation started by the click begin before the caller checks.
        PumpFor(30);
    }
    static std::string CallExternal(html::HtmlHost* host, const std::string& member, const std::string& jsArgs)
    {
        QWebFrame* frame = html::webkit::PageOf(host)->mainFrame();
        // A thrown error comes back as "error:" plus its message instead of an empty result, and
        // String() turns a result such as 3 into "3". Member and arguments go into the script as
        // given.
        return Evaluate(frame, "(function(){ try { return String(window.external." + member + "(" + jsArgs +
                                   ")); } catch (e) { return 'error:' + e.message; } })()");
    }
};

// Runs every HostContract test for WebKitDriver under the prefix WebKit.
INSTANTIATE_TYPED_TEST_SUITE_P(WebKit, HostContract, WebKitDriver);

// Reuses the contract fixture (root_, frame_, host_, events_, Load) for the tests only the real
// engine can answer.
class WebKitHostTest : public HostContract<WebKitDriver> {};

TEST_F(WebKitHostTest, ThePageIsDrawnIntoTheViewWindowsPixels)
{
    // Two 100x50 blocks stacked with no margin: red covers y 0 to 49 and blue y 50 to 99, both for
    // x 0 to 99. x 200 lies beyond them on the white page.
    std::ofstream(root_ + "/HTML/colour.htm")
        << "<html><body style='margin:0'><div style='width:100px;height:50px;background:#ff0000'></div>"
           "<div style='width:100px;height:50px;background:#0000ff'></div></body></html>";
    Load("Q:\\HTML\\colour.htm");
    // The window is updated and then everything is painted, so the view's drawing is in the
    // frame's backing bitmap before pixels are read.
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
    // (20, 15) lies inside the 200x30 input. The button down and up are queued in screen
    // coordinates, as a real click arrives.
    POINT p{20, 15};
    ClientToScreen(host_->Window(), &p);
    user::QueueMouseButton(user::MouseButton::Left, true, p);
    user::QueueMouseButton(user::MouseButton::Left, false, p);
    PumpFor(30);
    // The click must have moved focus to the view window, or the queued characters would go
    // elsewhere.
    EXPECT_EQ(GetFocus(), host_->Window());
    // Types A, b and 1. The backspace removes the 1 and 0xE9 is é in Latin-1, so the field ends as
    // "Ab" plus é, which the page reports as UTF-8 bytes C3 A9.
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
    // Exactly ten bytes, so a cap of 10 serves the file and a cap of 9 refuses it.
    std::ofstream(dir + "/small.htm") << "0123456789";
    // Opening a FIFO for reading blocks until a writer appears, so the loader has to refuse it
    // without reading.
    ASSERT_EQ(mkfifo((dir + "/pipe.htm").c_str(), 0600), 0);
    // Only the first two cases are served, the second showing that the path is matched regardless
    // of case. A directory, the pipe, a device, a missing file, a bad or lone percent escape, an
    // encoded NUL and an address longer than kMaxUrlLength are all refused.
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
        // Only the first 60 characters are printed, so the overlong address does not flood the
        // output.
        EXPECT_EQ(bytes.has_value(), c.served) << c.url.substr(0, 60);
        if (c.served && bytes) {
            EXPECT_EQ(*bytes, "0123456789");
        }
    }
}

// Clicks the view at a point of its client area, as the user does.
void ClickAt(html::HtmlHost* host, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(host->Window(), &p);
    user::QueueMouseButton(user::MouseButton::Left, true, p);
    user::QueueMouseButton(user::MouseButton::Left, false, p);
    // 60 ms gives the click's handlers, and any open request they make, time to run.
    PumpFor(60);
}

TEST_F(WebKitHostTest, OnlyAUsersClickOpensOneWebAddressInTheDesktopBrowser)
{
    std::ofstream(root_ + "/HTML/open.htm")
        << "<html><body style='margin:0'>"
           "<button id=b style='position:absolute;left:0;top:0;width:100px;height:30px' onclick=\""
           "window.open('http://example.org/a'); window.open('http://example.org/again')\">b</button>"
           "<button id=f style='position:absolute;left:0;top:40px;width:100px;height:30px' "
           "onclick=\"window.open('file:///etc/passwd')\">f</button>"
           "<a href='https://example.org/b' target=_blank style='position:absolute;left:0;top:80px'>link</a>"
           "<a href='other.htm' target=_blank style='position:absolute;left:0;top:120px'>local</a>"
           "</body></html>";
    // Recording starts before the load, so anything the page opens while loading would also be
    // seen.
    StartRecordingOpens();
    Load("Q:\\HTML\\open.htm");
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    // Without the user nothing opens, however often a script asks.
    Evaluate(main, "for (var i = 0; i < 30; i++) window.open('http://example.org/' + i);"
                   "document.getElementById('b').click();");
    // The 30 script opens and the scripted button click come without user input, so none of them
    // may reach the desktop.
    PumpFor(100);
    EXPECT_TRUE(StopRecordingOpens().empty());
    StartRecordingOpens();
    ClickAt(host_.get(), 20, 15);  // two windows asked for in one click: the first opens
    ClickAt(host_.get(), 20, 55);  // a local file never goes to the desktop
    ClickAt(host_.get(), 10, 88);  // a link to a new window
    ClickAt(host_.get(), 10, 128); // a local one
    PumpFor(100);
    // Only the first of the button's two opens and the https link are passed on; the file: open
    // and the relative local link are not.
    EXPECT_EQ(StopRecordingOpens(), (std::vector<std::string>{"http://example.org/a", "https://example.org/b"}));
    // The view itself stays on the page: no click navigated it.
    EXPECT_EQ(host_->LocationUrl(), "Q:\\HTML\\open.htm");
}

TEST_F(WebKitHostTest, AScriptAddressForANewWindowRunsNothingAndShowsNothing)
{
    Load("Q:\\HTML\\index.htm");
    int dialogs = 0;
    // Counts any modal dialog and closes it with OK, so a stray alert could not block the test.
    user::SetModalDialogHook([&](HWND dialog) {
        ++dialogs;
        EndDialog(dialog, IDOK);
    });
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    // window.open still returns a window (String(!!w) is "true"), but its javascript: address must
    // not run: no alert appears and the opener's title stays unchanged.
    EXPECT_EQ(Evaluate(main, "var w = window.open('javascript:alert(1); opener.document.title = \\'ran\\''); "
                             "String(!!w)"),
              "true");
    PumpFor(200);
    // The hook is removed before the checks, so later code gets real dialogs again.
    user::SetModalDialogHook({});
    EXPECT_EQ(dialogs, 0);
    EXPECT_NE(Evaluate(main, "document.title"), "ran");
    // The page goes on answering.
    EXPECT_EQ(Evaluate(main, "String(6 * 7)"), "42");
}

TEST_F(WebKitHostTest, NumbersKeepTheirPointAfterQtStarted)
{
    // Without a comma locale the check below proves nothing.
    if (!g_commaLocale)
        GTEST_SKIP() << "no decimal-comma locale could be made here";
    char text[16];
    // LC_ALL named the comma locale before Qt started; the expected "1.5000" holds that starting
    // Qt left the C library's numeric format with a point.
    std::snprintf(text, sizeof text, "%5.4f", 1.5);
    EXPECT_STREQ(text, "1.5000");
    // Page functions get their number whatever the locale.
    Load("Q:\\HTML\\index.htm");
    com::Variant r;
    // Twice from index.htm should double its argument: 0.25 in, 0.5 out, as a double in both
    // directions.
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
    // Records the box's caption and the text of every child window, each followed by "|", then
    // ends the box with the current answer, which the test switches between calls.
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
    // Cancel makes confirm return false; OK makes it true.
    EXPECT_EQ(Evaluate(main, "String(confirm('Go on?'))"), "false");
    answer = IDOK;
    EXPECT_EQ(Evaluate(main, "String(confirm('Go on?'))"), "true");
    user::SetModalDialogHook({});
    // Three boxes: the alert and two confirms.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, "contract"); // the view's top-level window names the box
    EXPECT_NE(seen[0].texts.find("Caf\xE9 closed"), std::string::npos) << seen[0].texts;
    EXPECT_NE(seen[1].texts.find("Go on?"), std::string::npos);
}

TEST_F(WebKitHostTest, AHostDestroyedBeforeItsLoadsStartedLeavesNothingBehindToRun)
{
    // A navigation and a text load are both requested; resetting the host before any pumping must
    // drop them, so no completion is ever reported.
    ASSERT_TRUE(host_->Navigate("Q:\\HTML\\index.htm"));
    host_->LoadText("<html><body>x</body></html>");
    host_.reset();
    PumpFor(80);
    EXPECT_TRUE(events_.complete.empty());
}

TEST_F(WebKitHostTest, OverALinkTheViewShowsAHandAndTheLinkAsStatusText)
{
    // The link's %20 must come back decoded in the status text, resolved against the page's folder
    // as a Q: path.
    std::ofstream(root_ + "/HTML/link.htm")
        << "<html><body style='margin:0'><a href='next%20page.htm' style='display:block;width:200px;height:40px'>"
           "next</a><input style='position:absolute;left:0;top:100px;width:200px;height:30px'></body></html>";
    Load("Q:\\HTML\\link.htm");
    // Moves the pointer in view coordinates and pumps, so the cursor and status text can follow.
    auto moveTo = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(host_->Window(), &p);
        user::QueueMouseMove(p);
        PumpFor(40);
    };
    moveTo(20, 20);
    // Hand over the link, I-beam over the field, arrow over empty page; the status text empties
    // once the pointer leaves the link.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    ASSERT_FALSE(events_.statusTexts.empty());
    EXPECT_EQ(events_.statusTexts.back(), "Q:\\HTML\\next page.htm");
    moveTo(20, 115);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
    EXPECT_EQ(host_->StatusText(), "");
    moveTo(250, 200);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

// Puts a document with a remote address into a frame, as a page from the web would be (a page
// moves no frame from a local document to the web, so the frame is blanked first).
void ShowRemoteDocument(QWebFrame* frame, const std::string& html)
{
    frame->setUrl(QUrl("about:blank"));
    PumpFor(30);
    frame->setHtml(QString::fromStdString(html), QUrl("http://example.invalid/"));
    PumpFor(50);
}

TEST_F(WebKitHostTest, RemotePagesGetNoWindowExternal)
{
    // A text document is local; a page whose address is remote sees no external object.
    host_->LoadText("<html><body></body></html>");
    // Waits for the text load to finish before window.external is used.
    WebKitDriver::Settle(host_.get());
    EXPECT_EQ(WebKitDriver::CallExternal(host_.get(), "Add", "1, 2"), "3");
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    ShowRemoteDocument(main, "<html><body>remote</body></html>");
    ASSERT_EQ(Evaluate(main, "document.body.textContent"), "remote");
    // "undefined" covers both no external object and an object without Add.
    EXPECT_EQ(Evaluate(main, "String(window.external && window.external.Add)"), "undefined");
}

TEST_F(WebKitHostTest, AFrameARemotePageMakesGetsNoWindowExternal)
{
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    // Both the iframe without src and the one created by script below inherit the remote origin.
    ShowRemoteDocument(main, "<html><body><iframe id=f></iframe></body></html>");
    // The blank frame takes the remote page's origin, whatever its address says.
    EXPECT_EQ(Evaluate(main, "var w = document.getElementById('f').contentWindow;"
                             "String(w.external && w.external.Add)"),
              "undefined");
    EXPECT_EQ(Evaluate(main, "var d = document.createElement('iframe'); document.body.appendChild(d);"
                             "String(d.contentWindow.external && d.contentWindow.external.Add)"),
              "undefined");
}

// A web server on this machine that answers every request with one page and counts them.
class LocalWebServer {
public:
    // Listens on a free loopback port. Every connection counts as one request; its first readable
    // data is discarded and answered with the same HTTP/1.0 page, then the socket closes.
    explicit LocalWebServer(std::string page) : page_(std::move(page))
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // Drains every connection pending when the signal fires, not just one.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++requests_;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    s->write(QByteArray::fromStdString("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page_));
                    s->disconnectFromHost();
                });
                // Each socket deletes itself once disconnected.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool Listening() const { return server_.isListening(); }
    // serverPort is meaningful only after listen succeeded, which the tests check with Listening
    // first.
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    // Counts connections, not individual HTTP requests.
    int Requests() const { return requests_; }

private:
    QTcpServer server_;
    std::string page_;
    int requests_ = 0;
};

TEST_F(WebKitHostTest, AKeptWindowExternalAnswersOnlyWhileItsFrameShowsALocalDocument)
{
    LocalWebServer web("<html><body>remote</body></html>");
    ASSERT_TRUE(web.Listening());
    std::ofstream(root_ + "/HTML/keeper.htm") << "<html><body><iframe name=inner src='inner.htm'></iframe></body></html>";
    std::ofstream(root_ + "/HTML/inner.htm") << "<html><body>inner</body></html>";
    Load("Q:\\HTML\\keeper.htm");
    PumpFor(100);
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    // keeper.htm holds exactly one frame, named inner, showing inner.htm.
    ASSERT_EQ(main->childFrames().size(), 1);
    // The local page keeps its frame's object; then the program shows a web page in that frame.
    EXPECT_EQ(Evaluate(main, "window.kept = frames[0].external; String(window.kept.Add(1, 2))"), "3");
    html::NavigateRequest request;
    request.url = web.Address() + "/page.htm";
    request.targetFrame = "inner";
    // Targeting the frame named inner moves only that frame to the local server's page.
    ASSERT_TRUE(host_->Navigate(request));
    // Waits until the frame's body reads "remote", meaning the web page has replaced the local
    // one.
    ASSERT_TRUE(PumpUntil([&] { return Evaluate(main->childFrames()[0], "document.body && document.body.textContent") == "remote"; }));
    // rfind with position 0 is a prefix test: the kept object must now throw.
    EXPECT_EQ(Evaluate(main, "(function(){ try { return String(window.kept.Add(1, 2)); }"
                             " catch (e) { return 'error:' + e.message; } })()")
                  .rfind("error:", 0),
              0u);
    // The page's own object still answers.
    EXPECT_EQ(WebKitDriver::CallExternal(host_.get(), "Add", "2, 2"), "4");
}

TEST_F(WebKitHostTest, AScriptThatNeverEndsIsStoppedAndThePageGoesOn)
{
    Load("Q:\\HTML\\index.htm");
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    // evaluateJavaScript returns only once the engine has stopped the endless loop, so the elapsed
    // time bounds that stop.
    auto start = std::chrono::steady_clock::now();
    Evaluate(main, "document.title = 'looping'; for (;;) {}");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(60)) << "the engine's time limit stopped it";
    // Effects from before the loop remain: the title was set.
    EXPECT_EQ(Evaluate(main, "document.title"), "looping");
    EXPECT_EQ(WebKitDriver::CallExternal(host_.get(), "Add", "2, 3"), "5");
}

TEST_F(WebKitHostTest, ScriptDialogsGoThroughTheRunModesLogAndAnswers)
{
    Load("Q:\\HTML\\index.htm");
    user::runmode::Settings settings;
    settings.program = "contract";
    settings.dialogLog = root_ + "/dialogs.log";
    // alert takes OK, confirm Cancel (false), the first prompt Cancel (null); the second prompt
    // finds the answers used up, gets OK and returns its default "Ann".
    settings.answers = {"OK", "Cancel", "Cancel"};
    settings.answersGiven = true;
    std::string error;
    // Begin returns 0 on success and fills error otherwise.
    ASSERT_EQ(user::runmode::Begin(settings, &error), 0) << error;
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    Evaluate(main, "alert('hi')");
    EXPECT_EQ(Evaluate(main, "String(confirm('Go on?'))"), "false");
    EXPECT_EQ(Evaluate(main, "String(prompt('Name?', 'Ann'))"), "null");
    EXPECT_EQ(Evaluate(main, "String(prompt('Name?', 'Ann'))"), "Ann"); // answers used up: OK
    user::runmode::End();
    std::ifstream in(root_ + "/dialogs.log");
    std::string log((std::istreambuf_iterator<char>(in)), {});
    // One JSON line per box: alert logged as a warning, confirm as a question, prompt as a dialog
    // whose text joins the message and the default with a newline.
    EXPECT_EQ(log, "{\"program\":\"contract\",\"kind\":\"warning\",\"caption\":\"contract\",\"text\":\"hi\","
                   "\"answer\":\"OK\"}\n"
                   "{\"program\":\"contract\",\"kind\":\"question\",\"caption\":\"contract\",\"text\":\"Go on?\","
                   "\"answer\":\"Cancel\"}\n"
                   "{\"program\":\"contract\",\"kind\":\"dialog\",\"caption\":\"contract\",\"text\":\"Name?\\nAnn\","
                   "\"answer\":\"Cancel\"}\n"
                   "{\"program\":\"contract\",\"kind\":\"dialog\",\"caption\":\"contract\",\"text\":\"Name?\\nAnn\","
                   "\"answer\":\"OK\"}\n");
}

TEST_F(WebKitHostTest, ALocalDocumentReadsOnlyBelowItsFoldersAndMakesNoNetworkRequest)
{
    // Any connection this loopback server sees means the local page reached the network; each one
    // is closed at once.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++connections;
            s->close();
        }
    });
    std::string web = "http://127.0.0.1:" + std::to_string(server.serverPort());
    std::ofstream(root_ + "/secret.txt") << "secret";
    std::ofstream(root_ + "/HTML/inside.txt") << "inside";
    std::ofstream(root_ + "/HTML/reach.htm")
        << "<html><head><link rel=prefetch href='" << web << "/prefetch'>"
        << "<link rel=stylesheet href='" << web << "/style.css'><script src='" << web << "/script.js'></script>"
        << "</head><body><img src='" << web << "/image.png'><iframe src='" << web << "/frame.htm'></iframe>"
        << "<form id=f action='" << web << "/form' method=post><input name=q value=1></form>"
        << "<script>function read(u) { try { var x = new XMLHttpRequest(); x.open('GET', u, false); x.send();"
           " return x.responseText; } catch (e) { return 'refused'; } }</script></body></html>";
    // Local documents may read only below root_/HTML; the list is emptied again before the checks
    // at the end.
    html::SetLocalDocumentFolders({root_ + "/HTML"});
    Load("Q:\\HTML\\reach.htm");
    QWebFrame* main = html::webkit::PageOf(host_.get())->mainFrame();
    // The secret file addressed absolutely, outside the allowed folder.
    std::string secret = "file://" + root_ + "/secret.txt";
    struct Case {
        std::string url;
        std::string read;
    } cases[] = {
        {"inside.txt", "inside"},
        {"../secret.txt", "refused"},
        {secret, "refused"},
        {"file:///etc/passwd", "refused"},
        {web + "/xhr", "refused"},
    };
    for (const Case& c : cases) {
        std::string got = Evaluate(main, "read('" + c.url + "')");
        // An empty response counts as refused, just as the catch block's answer does.
        EXPECT_EQ(got.empty() ? "refused" : got, c.read) << c.url;
    }
    // Submitting the form and loading another image must also stay off the network, and the form
    // must not move the view away from reach.htm.
    Evaluate(main, "document.getElementById('f').submit(); new Image().src = '" + web + "/later.png';");
    PumpFor(300);
    html::SetLocalDocumentFolders({});
    EXPECT_EQ(connections, 0);
    EXPECT_EQ(host_->LocationUrl(), "Q:\\HTML\\reach.htm");
}

TEST_F(WebKitHostTest, APagePrintsOnThePrinterTheProgramsDialogChose)
{
    // Sends HTML printing through the program's print path, with the offered printer writing a PDF
    // to a file.
    print::RouteHtmlPrinting();
    const std::string pdf = root_ + "/page.pdf";
    print::SetOfferedPrinter({pdf, print::Paper::A4, 150});
    Load("Q:\\HTML\\index.htm");
    {
        // DialogAnswers answers the print dialog with "Print" for its scope only; the braces end
        // it before the cleanup.
        testing_support::DialogAnswers answers({"Print"});
        EXPECT_EQ(host_->Exec(html::BrowserCommand::Print), S_OK);
    }
    // Printing state and hooks are reset before the asserts, so a failure leaves nothing routed
    // for later tests.
    print::Reset();
    print::ClearDialogRequests();
    html::SetPrintDialogHook(nullptr, nullptr);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // One A4 page (595 x 842 points) holding the page's text.
    std::string info;
    // pdfinfo's output is read through a pipe with its errors discarded; empty output is taken to
    // mean the tool is missing.
    if (FILE* p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            info.append(buffer, n);
        pclose(p);
    }
    if (info.empty())
        GTEST_SKIP() << "pdfinfo is not installed";
    // pdfinfo pads "Pages:" with spaces to line up its values; 595 by 842 points is A4.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("595"), std::string::npos) << info;
    EXPECT_NE(info.find("842"), std::string::npos) << info;
}

} // namespace
} // namespace htmltest
