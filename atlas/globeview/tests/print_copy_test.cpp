// Printing and copying the globe: the tiny sample globe printed headless to a PDF and read back
// with poppler, the print flow with the dialog answered by the run mode, the "Moreinfo" routes and the copy.
#include "globeview_fixture.h"

#include "globeview/c3d_view.h"
#include "globeview/print_cancel_dlg.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/mfc.h"
#include "platform/print.h"
#include "platform/testing/dialog_answers.h"
#include "platform/testing/pump.h"
#include "platform/user_qt.h"

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp so that the spawned program runs with this process's environment, display
// settings included.
extern char** environ;

namespace globeview_test {
namespace {

namespace fs = std::filesystem;

// The view's size in pixels; the render surface the tests read back is two pixels larger in each
// direction.
constexpr int kViewW = 400;
constexpr int kViewH = 300;

// Runs the command through the shell and returns everything it wrote to standard output, read in
// 512-byte chunks until fread returns 0. If the pipe cannot be opened, the result is empty.
std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A binary PPM read back from pdftoppm.
struct Ppm {
    int width = 0, height = 0;
    std::string pixels;
    COLORREF At(int x, int y) const
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * width + x) * 3;
        return RGB(p[0], p[1], p[2]);
    }
};

// %n records how many bytes the header took. The +1 then skips the single whitespace byte that
// separates the header from the binary data. Reading fails if the header does not parse or the
// data is shorter than width × height × 3 bytes.
bool ReadPpm(const fs::path& path, Ppm* ppm)
{
    std::string data = Slurp(path);
    int maxval = 0, consumed = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &ppm->width, &ppm->height, &maxval, &consumed) != 3)
        return false;
    ppm->pixels = data.substr(size_t(consumed) + 1);
    return ppm->pixels.size() >= size_t(ppm->width) * ppm->height * 3;
}

bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }
bool IsDark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

// When moreInfo is set, the view hands print and copy to the host, and these counters record each
// call.
class MoreInfoHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    bool MoreInfoVisible() override { return moreInfo; }
    void PrintMoreInfo() override { ++prints; }
    void CopyMoreInfo() override { ++copies; }
    bool moreInfo = false;
    int prints = 0;
    int copies = 0;
};

class PrintCopyTest : public ::testing::Test {
protected:
    // `made` records whether the sample atlas was built, and each test asserts it first. The frame
    // and the C3dView are created as the application's main window and active view. A pump then
    // processes pending messages so the windows are ready before a test starts.
    PrintCopyTest()
    {
        folder = machine.dataDir() + "/tiny";
        made = MakeTinySampleAtlas(folder);
        TheGlobeViewContext().plainHostSaveFolder = machine.dataDir() + "/";
        out = machine.dataDir() + "/out";
        fs::create_directories(out);
        host = std::make_unique<MoreInfoHost>(folder);
        frame = new CFrameWnd;
        frame->Create(nullptr, "Globe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kViewW + 40, kViewH + 60));
        app.m_pMainWnd = frame;
        view = new C3dView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kViewW, kViewH), frame, AFX_IDW_PANE_FIRST);
        frame->SetActiveView(view);
        user::headless::Pump();
    }
    // Teardown clears the print and fault settings first, then destroys the frame if it is still a
    // window. Only after that are the MFC state, the host and the shared globe-view context reset.
    ~PrintCopyTest() override
    {
        print::Reset();
        faults::DisarmAll();
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        mfc::ResetState();
        host.reset();
        TheGlobeViewContext().Reset();
    }

    void Load(const char* text) { LoadRequest(view, text); }
    // File Print, the print dialog answered `answer` (and logged into `log` when one is given).
    void Print(const std::string& answer = "Print", const std::string& log = {})
    {
        // The answers last until the end of this call. ID_FILE_PRINT is sent synchronously, so the
        // dialog is answered before Print returns.
        testing_support::DialogAnswers answers({answer}, log);
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    }
    int FilesIn(const fs::path& dir)
    {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
            ++n;
        return n;
    }
    // Nothing of a job is left: no job, no printer DC, no progress window, the main window usable.
    void ExpectCleanedUp()
    {
        // These four checks cover each place a job could leave something behind after success,
        // cancel or failure.
        EXPECT_EQ(print::OpenJobCount(), 0);
        EXPECT_EQ(print::LiveDeviceCount(), 0);
        EXPECT_EQ(PrintCancelDlgInstance().m_hWnd, nullptr);
        EXPECT_TRUE(::IsWindowEnabled(frame->m_hWnd));
    }

    HeadlessScreen screen;
    TestMachine machine;
    // The application object that the frame is installed into as main window.
    CWinApp app{nullptr};
    std::string folder;
    fs::path out;
    bool made = false;
    std::unique_ptr<MoreInfoHost> host;
    CFrameWnd* frame = nullptr;
    C3dView* view = nullptr;
};

TEST_F(PrintCopyTest, TheTinyGlobePrintsToALetterPdf)
{
    ASSERT_TRUE(made);
    // Far enough for space around the whole globe.
    Load("GLOBE=1, LAT=0, LON=0, DIST=40000");
    // At 40,000 km the whole globe is in view, with space around it.
    ASSERT_NE(view->scene.model.get(), nullptr);
    const fs::path pdf = out / "globe.pdf";
    // The offered printer writes to this PDF path on letter paper. Letter is 8.5 by 11 inches, so
    // pdftoppm at 100 dpi gives an 850 by 1100 page.
    print::SetOfferedPrinter({pdf.string(), print::Paper::Letter, 100});
    Print();
    ExpectCleanedUp();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(FilesIn(out), 1) << "no temporary file left";
    // Exactly one print dialog was requested. It is owned by the frame, asks for a printer DC, and
    // starts at one copy.
    auto requests = print::DialogRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, frame->m_hWnd);
    EXPECT_TRUE(requests[0].flags & PD_RETURNDC);
    EXPECT_EQ(requests[0].copies, 1);

    std::string info = Capture("pdfinfo '" + pdf.string() + "'");
    // Checks pdfinfo's report for a single page, letter size and the creator name the test
    // expects.
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("(letter)"), std::string::npos) << info;
    EXPECT_NE(info.find("Orbalith"), std::string::npos) << info;
    Capture("pdftoppm -r 100 -singlefile '" + pdf.string() + "' '" + (out / "page").string() + "'");
    Ppm page;
    ASSERT_TRUE(ReadPpm(out / "page.ppm", &page));
    ASSERT_EQ(page.width, 850);
    ASSERT_EQ(page.height, 1100);

    // Printing changes the clear colour for the job and must restore it afterwards.
    EXPECT_EQ(view->clearColor, RGB(0, 0, 16)) << "the configured colour is put back";

    // The picture fills (75, 262)-(775, 787): compare it with a fresh frame on black, scaled the
    // same way (the PDF may compress it, so within a tolerance).
    view->clearColor = 0;
    // A fresh frame on black gives the reference pixels. Each page sample at (x, y) maps into the
    // surface as ((x - 75) × 402 / 700, (y - 262) × 302 / 525), so x = 425 reads surface column
    // 201.
    view->Render(view->scene.surface.get());
    HDC surfaceDC = zeqlibGetDC(view->scene.surface.get());
    HBITMAP surfaceBitmap = gdi::DCBitmap(surfaceDC);
    zeqlibReleaseDC(view->scene.surface.get());
    const int W = kViewW + 2, H = kViewH + 2;
    int compared = 0, matching = 0, dark = 0;
    for (int y = 262; y < 787; y += 7) {
        for (int x = 75; x < 775; x += 7) {
            COLORREF want = gdi::BitmapPixel(surfaceBitmap, (x - 75) * W / 700, (y - 262) * H / 525);
            COLORREF got = page.At(x, y);
            ++compared;
            if (std::abs(int(GetRValue(want)) - int(GetRValue(got))) < 40 &&
                std::abs(int(GetGValue(want)) - int(GetGValue(got))) < 40 &&
                std::abs(int(GetBValue(want)) - int(GetBValue(got))) < 40)
                ++matching;
            dark += IsDark(got) ? 1 : 0;
        }
    }
    // Compression is tolerated: a sample matches if each channel is within 40, and more than nine
    // in ten samples must match.
    EXPECT_GT(matching, compared * 9 / 10) << matching << " of " << compared;
    EXPECT_GT(dark, compared / 10) << "the whole globe prints on black";
    EXPECT_TRUE(IsDark(page.At(85, 272)));
    EXPECT_TRUE(IsDark(page.At(765, 777)));
    // Just outside the picture: white margins on every side.
    for (POINT p : {POINT{40, 500}, POINT{810, 500}, POINT{400, 30}, POINT{400, 240}, POINT{400, 800}, POINT{400, 1080},
                    POINT{72, 400}, POINT{778, 400}}) {
        // Each point lies just outside the picture or its caption band and must stay white paper.
        EXPECT_TRUE(IsWhite(page.At(p.x, p.y))) << p.x << "," << p.y;
    }
    // The caption band (75, 1000)-(775, 1050) holds dark text at its left only.
    int textLeft = 0, textRight = 0;
    // Counts dark pixels in the caption band, split at x = 400: text is expected on the left half
    // only.
    for (int y = 1000; y < 1050; ++y) {
        for (int x = 75; x < 775; ++x) {
            if (IsDark(page.At(x, y)))
                (x < 400 ? textLeft : textRight)++;
        }
    }
    EXPECT_GT(textLeft, 200);
    EXPECT_EQ(textRight, 0);
}

// Globe 3 is a fragment, so the background inside the picture's corners must be its clear colour,
// within 16 of RGB(24, 16, 40) per channel.
TEST_F(PrintCopyTest, AFragmentGlobePrintsOnItsClearColour)
{
    ASSERT_TRUE(made);
    Load("GLOBE=3, DIST=40000");
    ASSERT_NE(view->scene.model.get(), nullptr);
    ASSERT_TRUE(view->camera.fragmentOn);
    const fs::path pdf = out / "nova.pdf";
    print::SetOfferedPrinter({pdf.string(), print::Paper::Letter, 100});
    Print();
    Capture("pdftoppm -r 100 -singlefile '" + pdf.string() + "' '" + (out / "nova").string() + "'");
    Ppm page;
    ASSERT_TRUE(ReadPpm(out / "nova.ppm", &page));
    ASSERT_EQ(page.width, 850);
    // Inside the picture's corners, away from the border and the scale bar.
    for (POINT p : {POINT{85, 272}, POINT{765, 272}, POINT{85, 777}}) {
        COLORREF c = page.At(p.x, p.y);
        EXPECT_LT(std::abs(int(GetRValue(c)) - 24), 16) << p.x << "," << p.y;
        EXPECT_LT(std::abs(int(GetGValue(c)) - 16), 16) << p.x << "," << p.y;
        EXPECT_LT(std::abs(int(GetBValue(c)) - 40), 16) << p.x << "," << p.y;
    }
}

TEST_F(PrintCopyTest, CancelNoBitmapsAndAbortLeaveNothingBehind)
{
    ASSERT_TRUE(made);
    Load("GLOBE=1, LAT=0, LON=0, DIST=15000");
    const fs::path pdf = out / "globe.pdf";
    const std::string older = "an older file at the path";
    // Every failed or cancelled job below must leave this older content in place.
    std::ofstream(pdf) << older;
    // System colour brushes are made on first use and kept for the whole process: make them now, so
    // the count below sees only what printing makes and frees.
    for (int colour = 0; colour <= COLOR_INFOBK; ++colour)
        ::GetSysColorBrush(colour);
    // Taken after the system brushes exist, so that a difference at the end can only come from the
    // print jobs.
    const int objects = gdi::LiveObjectCount();

    // Cancel: nothing drawn, nothing written.
    const int frames = view->framesRendered;
    Print("Cancel");
    ExpectCleanedUp();
    // One frame is rendered for the print surface before the dialog appears; cancelling draws
    // nothing more.
    EXPECT_EQ(view->framesRendered, frames + 1); // the print surface's frame, before the dialog
    EXPECT_EQ(Slurp(pdf), older);

    // A printer without bitmaps: the device error box after the dialog, no file.
    const fs::path log = fs::path(machine.root()) / "dialogs.log";
    // The fourth field marks this printer as one that cannot display bitmaps.
    print::SetOfferedPrinter({pdf.string(), print::Paper::Letter, 100, true});
    Print("Print", log.string());
    ExpectCleanedUp();
    // The log holds one JSON line per box: the print dialog answered Print, then the device error
    // message answered OK.
    EXPECT_EQ(Slurp(log), "{\"program\":\"test\",\"kind\":\"dialog\",\"caption\":\"Print\",\"text\":\"" + pdf.string() +
                              "\",\"answer\":\"Print\"}\n"
                              "{\"program\":\"test\",\"kind\":\"message\",\"caption\":\"Device Error\","
                              "\"text\":\"Printer cannot display bitmaps.\",\"answer\":\"OK\"}\n");
    EXPECT_EQ(Slurp(pdf), older);

    // Cancel clicked while EndPage hands the page over: the abort procedure sees it.
    struct Clicker {
        // Shared with the band hook through its context pointer: the frame to check, and what the
        // hook saw.
        HWND frame;
        bool enabledDuringPrint = true;
        bool clicked = false;
    } clicker{frame->m_hWnd};
    // Called for each band. It records whether the frame was enabled during printing, and on band
    // 1, while the cancel dialog exists, it clicks the centre of its Cancel button.
    print::SetBandHook(
        [](HDC, int band, void* context) {
            auto* c = static_cast<Clicker*>(context);
            HWND dialog = PrintCancelDlgInstance().m_hWnd;
            c->enabledDuringPrint = ::IsWindowEnabled(c->frame);
            if (band != 1 || !dialog)
                return;
            RECT r{};
            ::GetWindowRect(::GetDlgItem(dialog, IDCANCEL), &r);
            user::headless::Click(user::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            c->clicked = true;
        },
        &clicker);
    print::SetOfferedPrinter({pdf.string(), print::Paper::Letter, 100});
    Print();
    // The hook points at a local, so it is removed before the local goes out of scope.
    print::SetBandHook(nullptr, nullptr);
    EXPECT_TRUE(clicker.clicked);
    EXPECT_FALSE(clicker.enabledDuringPrint);
    // The click reached the abort procedure: the dialog's abort flag is set and no file is
    // written.
    EXPECT_EQ(PrintCancelDlgInstance().abortFlag, 1);
    ExpectCleanedUp();
    EXPECT_EQ(Slurp(pdf), older);
    EXPECT_EQ(FilesIn(out), 1);

    // A fault at each step of the job: none left open, no temporary file, no object leaked.
    for (const char* site : {"StartDoc", "StartPage", "EndDoc"}) {
        SCOPED_TRACE(site);
        faults::Arm(site);
        print::SetOfferedPrinter({pdf.string(), print::Paper::Letter, 100});
        Print();
        faults::DisarmAll();
        ExpectCleanedUp();
        EXPECT_EQ(Slurp(pdf), older);
        EXPECT_EQ(FilesIn(out), 1);
    }
    // Across cancel, bitmap refusal, abort and every fault, no GDI object is left behind.
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
}

TEST_F(PrintCopyTest, MoreInfoTakesPrintAndCopy)
{
    ASSERT_TRUE(made);
    // With moreInfo set, printing and copying go to the host alone: no print dialog, no PDF, and
    // no bitmap on the clipboard.
    Load("GLOBE=1");
    host->moreInfo = true;
    print::SetOfferedPrinter({(out / "x.pdf").string(), print::Paper::Letter, 100});
    Print();
    frame->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(host->prints, 1);
    EXPECT_EQ(host->copies, 1);
    EXPECT_TRUE(print::DialogRequests().empty());
    EXPECT_FALSE(fs::exists(out / "x.pdf"));
    ::OpenClipboard(frame->m_hWnd);
    EXPECT_EQ(::GetClipboardData(CF_BITMAP), nullptr);
    ::CloseClipboard();
}

TEST_F(PrintCopyTest, CopyPutsTheLastFrameWithWhiteCaptionsOnTheClipboard)
{
    ASSERT_TRUE(made);
    Load("GLOBE=1, LAT=0, LON=0, DIST=15000");
    // Copy uses the last frame and renders no new one.
    const int frames = view->framesRendered;
    frame->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(view->framesRendered, frames) << "no new frame";
    ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
    HBITMAP copied = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    ASSERT_NE(copied, nullptr);
    HDC surfaceDC = zeqlibGetDC(view->scene.surface.get());
    HBITMAP surfaceBitmap = gdi::DCBitmap(surfaceDC);
    const int W = kViewW + 2, H = kViewH + 2;
    int caption = 0, differing = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            COLORREF want = gdi::BitmapPixel(surfaceBitmap, x, y);
            COLORREF got = gdi::BitmapPixel(copied, x, y);
            // Only caption pixels may differ from the surface: white, in the bottom 20 rows and
            // the left 8 × 28 = 224 columns.
            if (got == want)
                continue;
            // Only caption pixels differ: white, in the bottom-left text line.
            if (got == RGB(255, 255, 255) && y >= H - 20 && x < 8 * 28)
                ++caption;
            else
                ++differing;
        }
    }
    zeqlibReleaseDC(view->scene.surface.get());
    ::CloseClipboard();
    EXPECT_EQ(differing, 0);
    EXPECT_GT(caption, 30);

    // A clipboard held open by another window: nothing copied, the bitmap freed.
    HWND other = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // While another window holds the clipboard, the copy must free its bitmap, so the object count
    // does not change. The clipboard still holds the earlier bitmap.
    ASSERT_TRUE(::OpenClipboard(other));
    const int objects = gdi::LiveObjectCount();
    frame->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
    EXPECT_EQ(::GetClipboardData(CF_BITMAP), copied);
    ::CloseClipboard();
    ::DestroyWindow(other);
}

TEST_F(PrintCopyTest, CopyIsEnabledOnlyWithASurface)
{
    struct UI : CCmdUI {
        // Records what the view enables; the starting value of -1 shows if Enable was never
        // called.
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = -1;
    } ui;
    ui.m_nID = ID_EDIT_COPY;
    view->OnCmdMsg(ID_EDIT_COPY, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(ui.enabled, view->scene.surface.get() ? TRUE : FALSE);
    EXPECT_NE(view->scene.surface.get(), nullptr);
    // A view that was never created has no surface, so Copy is disabled.
    C3dView bare;
    UI none;
    none.m_nID = ID_EDIT_COPY;
    bare.OnCmdMsg(ID_EDIT_COPY, CN_UPDATE_COMMAND_UI, &none, nullptr);
    EXPECT_EQ(none.enabled, FALSE);
}

// ---- copy read back by another program, under Xvfb on the Qt backend ----

// The environment variable that makes this program the child that runs under Xvfb; its value is the
// file the child reports to.
constexpr const char* kReadBackReport = "ATLAS_COPY_READBACK_REPORT";

bool OnPath(const char* program)
{
    // Uses the shell's command -v, which succeeds only when the program can be found.
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `argv` with its standard output in `outFile`, answering the clipboard (Qt's event loop and
// ours) until it exits; its exit status, or -1.
int RunPumping(const std::vector<std::string>& argv, const fs::path& outFile)
{
    // The child's standard output (descriptor 1) is opened on outFile, and posix_spawnp searches
    // PATH for argv[0].
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // xclip asks this process, the clipboard owner, for the data, so the loop pumps messages while
    // polling. If the child has not exited within 20 seconds, it is killed and reaped, and the
    // result is -1; a child ended by a signal also gives -1.
    if (!testing_support::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::seconds(20))) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child: the tiny globe in a view on the Qt backend, copied, then read back with xclip.
void CopyAndReadBack(const fs::path& report)
{
    std::ofstream out(report);
    // Static so that they outlive this call, since user::qt::Start is handed pointers to them.
    static int argc = 1;
    static char name[] = "atlas_globeview_tests";
    static char* argv[] = {name, nullptr};
    user::qt::Start(argc, argv);
    {
        TestMachine machine;
        std::string folder = machine.dataDir() + "/tiny";
        // Builds the tiny sample atlas with the sample-atlas tool, discarding its output.
        std::string command = std::string("'") + MAKE_SAMPLE_ATLAS + "' --tiny '" + folder + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        RecordingHost host(folder);
        CWinApp app{nullptr};
        auto* frame = new CFrameWnd;
        frame->Create(nullptr, "Globe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kViewW + 40, kViewH + 60));
        app.m_pMainWnd = frame;
        auto* view = new C3dView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kViewW, kViewH), frame, AFX_IDW_PANE_FIRST);
        frame->SetActiveView(view);
        std::vector<PGParam> params;
        // Parses the request text into parameters; 0 means it parsed.
        ASSERT_EQ(ReadPGParamText(params, "GLOBE=1, LAT=0, LON=0, DIST=15000"), 0);
        view->LoadGlobeRequest(params);
        frame->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
        ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
        auto copied = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
        ::CloseClipboard();
        ASSERT_NE(copied, nullptr);

        fs::path dir = machine.dataDir();
        // TARGETS lists the formats the clipboard owner offers, and the PNG form must be among
        // them.
        ASSERT_EQ(RunPumping({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, dir / "targets"), 0);
        std::string targets = Slurp(dir / "targets");
        EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
        // The pasted PNG must match the copied bitmap in size and in every pixel.
        ASSERT_EQ(RunPumping({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, dir / "copy.png"), 0);
        QImage png;
        ASSERT_TRUE(png.load(QString::fromStdString((dir / "copy.png").string()), "PNG"));
        gdi::BitmapInfo info;
        ASSERT_TRUE(gdi::DescribeBitmap(copied, &info));
        ASSERT_EQ(png.width(), info.width);
        ASSERT_EQ(png.height(), info.height);
        int differing = 0;
        for (int y = 0; y < info.height; ++y) {
            for (int x = 0; x < info.width; ++x) {
                COLORREF want = gdi::BitmapPixel(copied, x, y);
                QRgb got = png.pixel(x, y);
                differing += RGB(qRed(got), qGreen(got), qBlue(got)) != want ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
        // The report line is written only when no check failed. The parent compares the report's
        // contents, because the child's own exit status is not checked.
        if (!::testing::Test::HasFailure())
            out << "pasted " << info.width << "x" << info.height << "\n";
        frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        mfc::ResetState();
    }
    user::qt::Stop();
}

TEST(CopyReadBackTest, AnotherProgramPastesTheCopiedPicturePixelForPixel)
{
    // The variable is set only in the copy of this program started below, so its presence makes
    // this run the child.
    if (const char* report = std::getenv(kReadBackReport)) {
        CopyAndReadBack(report);
        return;
    }
    if (!OnPath("xvfb-run") || !OnPath("xclip"))
        GTEST_SKIP() << "xvfb-run or xclip is not installed";
    TestMachine machine;
    fs::path report = fs::path(machine.dataDir()) / "report";
    char self[4096] = {};
    // Finds this program's own path, leaving room for the terminating zero.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // This program again, alone with this test, on a display of its own.
    std::string command = std::string(kReadBackReport) + "='" + report.string() +
                          "' QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1024x768x24' '" + self +
                          "' --gtest_filter=CopyReadBackTest.* 2>&1";
    // Runs this program again under xvfb-run on a free display, using the xcb Qt platform and only
    // this test. Its standard error is folded into the output, which is printed if the report is
    // wrong.
    std::string output = Capture(command);
    // The child reports the size of the surface it copied, which is 402 by 302.
    EXPECT_EQ(Slurp(report), "pasted " + std::to_string(kViewW + 2) + "x" + std::to_string(kViewH + 2) + "\n")
        << output;
}

} // namespace
} // namespace globeview_test
