// Printer DCs from the run mode's answers to the print dialog, written to PDF files and read back
// with poppler.
#include "platform/gdi.h"
#include "platform/html_printer.h"
#include "platform/html_recording.h"
#include "platform/memory.h"
#include "platform/print.h"
#include "platform/testing/dialog_answers.h"
#include "platform/user_headless.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Returns a command's standard output, or an empty string when popen fails; used to run the
// poppler tools.
std::string RunCapture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

// A missing file reads as empty, which the callers test for.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        user::headless::Start();
        const char* tmp = std::getenv("TMPDIR");
        // One folder per process under TMPDIR keeps concurrent test runs apart.
        dir_ = fs::path(tmp ? tmp : "/tmp") / ("print-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // The live GDI object count is noted, so TearDown catches fonts or bitmaps a test leaked.
        objects_ = gdi::LiveObjectCount();
    }
    void TearDown() override
    {
        faults::DisarmAll();
        // These are checked before Reset, which would otherwise delete left-over DCs and hide
        // them; the object count is compared after it.
        EXPECT_EQ(print::LiveDeviceCount(), 0);
        EXPECT_EQ(print::OpenJobCount(), 0);
        print::Reset();
        EXPECT_EQ(gdi::LiveObjectCount(), objects_);
        fs::remove_all(dir_);
        user::headless::Stop();
    }

    // The dialog offering `printer`, answered Print.
    HDC Choose(const print::OfferedPrinter& printer)
    {
        print::SetOfferedPrinter(printer);
        // The answer Print picks button 0 of the run mode's dialog.
        testing_support::DialogAnswers answers({"Print"});
        PRINTDLGA pd;
        // PD_RETURNDC makes PrintDlg hand back the DC instead of deleting it.
        pd.Flags = PD_RETURNDC;
        pd.nCopies = 1;
        pd.nFromPage = pd.nToPage = 1;
        EXPECT_TRUE(PrintDlg(&pd));
        return pd.hDC;
    }

    // Files in the folder besides `keep`: temporaries left behind.
    int OtherFiles(const fs::path& keep)
    {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            n += entry.path() != keep ? 1 : 0;
        }
        return n;
    }

    fs::path dir_;
    int objects_ = 0;
};

TEST_F(PrintJobTest, TheAnsweredDialogGivesAPrinterDcOfTheOfferedPage)
{
    struct Case {
        print::Paper paper;
        int dpi;
        bool noBitmaps;
        int width, height, dpiExpected;
    };
    // Pixel sizes are the page in points scaled by dpi/72: Letter 612x792 at 100 dpi is 850x1100,
    // and A4 595x842 at 300 dpi is 2479x3508. 1200 dpi is clamped to 600 (5100x6600) and 10 dpi to
    // 72 (612x792).
    const Case cases[] = {
        {print::Paper::Letter, 100, false, 850, 1100, 100},
        {print::Paper::A4, 300, false, 2479, 3508, 300},      // 595 x 842 points
        {print::Paper::Letter, 1200, false, 5100, 6600, 600}, // limited to 600
        {print::Paper::Letter, 10, true, 612, 792, 72},       // limited to 72
    };
    for (const Case& c : cases) {
        HDC dc = Choose({(dir_ / "x.pdf").string(), c.paper, c.dpi, c.noBitmaps});
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpiExpected);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpiExpected);
        EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT) != 0, !c.noBitmaps);
        EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
        // A 10-point face at the printer's resolution, not the 13-pixel built-in font.
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        // The face must be 10 to 13 points at the clamped resolution: 42 to 54 pixels at 300 dpi.
        EXPECT_GE(tm.tmHeight, MulDiv(10, c.dpiExpected, 72)) << c.dpiExpected;
        EXPECT_LE(tm.tmHeight, MulDiv(13, c.dpiExpected, 72)) << c.dpiExpected;
        EXPECT_TRUE(DeleteDC(dc));
    }
    // Each Choose records one request, taken from the PRINTDLGA fields.
    std::vector<print::DialogRequest> requests = print::DialogRequests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].flags, PD_RETURNDC);
    EXPECT_EQ(requests[0].copies, 1);
    EXPECT_EQ(requests[0].fromPage, 1);
    EXPECT_EQ(requests[0].toPage, 1);
}

// Between tests the layer goes back to new: a DC left alive is deleted with its job abandoned (no
// file), the offered printer, the requests and the band hook go, and jobs are counted from 1 again.
TEST_F(PrintJobTest, ResetPutsTheLayerBackAsNew)
{
    const fs::path pdf = dir_ / "left.pdf";
    HDC left = Choose({pdf.string()});
    ASSERT_NE(left, nullptr);
    ASSERT_GT(StartDoc(left, nullptr), 0);
    ASSERT_GT(StartPage(left), 0);
    // Static, so the capture-free lambda can count. Reset must drop the hook, which later leaves
    // bands at 0.
    static int bands = 0;
    print::SetBandHook([](HDC, int, void*) { ++bands; }, nullptr);

    print::Reset();
    EXPECT_EQ(print::LiveDeviceCount(), 0);
    EXPECT_EQ(print::OpenJobCount(), 0);
    EXPECT_TRUE(print::DialogRequests().empty());
    // The open job's temporary file is removed and the target is never created.
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(OtherFiles(pdf), 0);

    HDC dc = Choose({(dir_ / "again.pdf").string()});
    ASSERT_NE(dc, nullptr);
    // 1 because Reset restarted the job counter.
    EXPECT_EQ(StartDoc(dc, nullptr), 1);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(bands, 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
}

// The answered dialog is logged like every modal dialog, before its answer takes effect: Print,
// Cancel, and an answer naming neither (or none left) takes the default button, Print.
TEST_F(PrintJobTest, TheRunModeLogsAndAnswersTheDialog)
{
    const fs::path pdf = dir_ / "answered.pdf";
    const fs::path log = dir_ / "dialogs.log";
    print::SetOfferedPrinter({pdf.string()});
    // Each log line's text is the destination the dialog shows: here the PDF path.
    const std::string line = "{\"program\":\"test\",\"kind\":\"dialog\",\"caption\":\"Print\",\"text\":\"" +
                             pdf.string() + "\",\"answer\":\"";
    struct Case {
        const char* answer; // null: the answers are used up
        bool printed;
    };
    // The cases expect answers matched without regard to case. An answer naming neither button, or
    // none left after four are used, gets the default button, Print.
    const Case cases[] = {{"Print", true}, {"cancel", false}, {"PRINT", true}, {"Retry", true}, {nullptr, true}};
    std::vector<std::string> answers;
    for (const Case& c : cases)
        if (c.answer)
            answers.push_back(c.answer);
    std::string expected;
    {
        testing_support::DialogAnswers scope(answers, log.string());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.answer ? c.answer : "(none left)");
            PRINTDLGA pd;
            pd.Flags = PD_RETURNDC;
            EXPECT_EQ(PrintDlg(&pd), c.printed ? TRUE : FALSE);
            EXPECT_EQ(pd.hDC != nullptr, c.printed);
            if (pd.hDC)
                DeleteDC(pd.hDC);
            // Cancelled dialogs are logged too, with the Cancel answer.
            expected += line + (c.printed ? "Print" : "Cancel") + "\"}\n";
        }
    }
    EXPECT_EQ(ReadFile(log), expected);
    EXPECT_EQ(print::DialogRequests().size(), std::size(cases));
}

// Without the run mode's answers and without a Qt widget application nobody can answer the dialog:
// the request is recorded and cancelled.
TEST_F(PrintJobTest, WithNobodyToAnswerTheDialogIsCancelled)
{
    // No DialogAnswers object and no widget application here, so Ask records the request and
    // returns nothing.
    print::SetOfferedPrinter({(dir_ / "never.pdf").string()});
    PRINTDLGA pd;
    pd.Flags = PD_RETURNDC;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(print::DialogRequests().size(), 1u);
    PRINTDLGA wrongSize;
    // A wrong lStructSize fails before Ask, so nothing more is recorded.
    wrongSize.lStructSize = 0;
    EXPECT_FALSE(PrintDlg(&wrongSize));
    EXPECT_EQ(print::DialogRequests().size(), 1u) << "a malformed request asks nothing";
}

TEST_F(PrintJobTest, PagePrintsToAPdfReadBackByPoppler)
{
    const fs::path pdf = dir_ / "page.pdf";
    // Letter at 100 dpi gives an 850x1100 page.
    HDC dc = Choose({pdf.string(), print::Paper::Letter, 100});
    ASSERT_NE(dc, nullptr);
    DOCINFOA info;
    info.lpszDocName = "Orbalith";
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    // A black block in the page's top-left quarter and a red one lower right.
    RECT black{100, 100, 300, 400};
    RECT red{500, 700, 800, 1000};
    HBRUSH redBrush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &red, redBrush);
    DeleteObject(redBrush);
    ASSERT_GT(EndPage(dc), 0);
    // Until EndDoc the page goes to the temporary file beside the target.
    EXPECT_FALSE(fs::exists(pdf)); // written beside it until EndDoc
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(OtherFiles(pdf), 0);

    std::string pdfinfo = RunCapture("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(pdfinfo.find("Pages:           1\n"), std::string::npos) << pdfinfo;
    EXPECT_NE(pdfinfo.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << pdfinfo;
    // The title comes from lpszDocName through the writer's setTitle.
    EXPECT_NE(pdfinfo.find("Title:           Orbalith\n"), std::string::npos) << pdfinfo;

    const fs::path ppm = dir_ / "back";
    // Rasterized at the DC's own 100 dpi, so image pixels match DC pixels one for one.
    RunCapture("pdftoppm -r 100 -singlefile '" + pdf.string() + "' '" + ppm.string() + "'");
    std::string image = ReadFile(dir_ / "back.ppm");
    ASSERT_FALSE(image.empty());
    int w = 0, h = 0, maxval = 0, consumed = 0;
    // %n counts the header bytes read; the +1 below skips the single whitespace byte after maxval.
    ASSERT_EQ(std::sscanf(image.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed), 3);
    ASSERT_EQ(w, 850);
    ASSERT_EQ(h, 1100);
    const unsigned char* px = reinterpret_cast<const unsigned char*>(image.data()) + consumed + 1;
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (size_t(y) * w + x) * 3;
        return RGB(p[0], p[1], p[2]);
    };
    // Each channel may differ by less than 24, allowing for smoothing at rendering.
    auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 24;
    };
    EXPECT_TRUE(near(at(200, 250), RGB(0, 0, 0)));
    EXPECT_TRUE(near(at(650, 850), RGB(255, 0, 0)));
    EXPECT_TRUE(near(at(50, 50), RGB(255, 255, 255)));
    EXPECT_TRUE(near(at(800, 1050), RGB(255, 255, 255)));
    // Edges stay where they were drawn: one page pixel is one image pixel.
    EXPECT_TRUE(near(at(102, 102), RGB(0, 0, 0)));
    EXPECT_TRUE(near(at(97, 102), RGB(255, 255, 255)));
    EXPECT_TRUE(near(at(297, 397), RGB(0, 0, 0)));
    EXPECT_TRUE(near(at(302, 397), RGB(255, 255, 255)));
}

struct AbortState {
    int calls = 0;
    int stopAt = 0;
};
// CountingAbort is a plain function pointer without context, so it reaches its state through this
// global.
AbortState* theAbort = nullptr;
BOOL CountingAbort(HDC, int)
{
    ++theAbort->calls;
    // With stopAt 3, calls 1 and 2 return TRUE and call 3 returns FALSE, so EndPage stops before
    // drawing the third band.
    return theAbort->calls < theAbort->stopAt ? TRUE : FALSE;
}

TEST_F(PrintJobTest, AbortBetweenBandsAndFaultsLeaveNothingBehind)
{
    const fs::path pdf = dir_ / "kept.pdf";
    const std::string older = "older file, not a PDF";
    // The older file must survive every failed job, since only a successful EndDoc renames over
    // it.
    std::ofstream(pdf) << older;

    // The abort procedure runs between bands (1100 rows: 5 bands) and stops the page at the third.
    {
        AbortState state{0, 3};
        theAbort = &state;
        HDC dc = Choose({pdf.string(), print::Paper::Letter, 100});
        ASSERT_NE(dc, nullptr);
        SetAbortProc(dc, CountingAbort);
        ASSERT_GT(StartDoc(dc, nullptr), 0);
        ASSERT_GT(StartPage(dc), 0);
        EXPECT_EQ(EndPage(dc), SP_APPABORT);
        EXPECT_EQ(state.calls, 3);
        EXPECT_GT(AbortDoc(dc), 0);
        // AbortDoc already closed the job.
        EXPECT_EQ(EndDoc(dc), SP_ERROR); // no job any more
        DeleteDC(dc);
        theAbort = nullptr;
    }
    EXPECT_EQ(ReadFile(pdf), older);
    EXPECT_EQ(OtherFiles(pdf), 0);

    // A fault in each step: the job goes, its temporary file too, and nothing is reported before it
    // started; EndDoc's failure is reported as a device error.
    for (const char* site : {"StartDoc", "StartPage", "EndDoc"}) {
        SCOPED_TRACE(site);
        user::headless::ClearMessageBoxes();
        HDC dc = Choose({pdf.string(), print::Paper::Letter, 72});
        ASSERT_NE(dc, nullptr);
        faults::Arm(site);
        int doc = StartDoc(dc, nullptr);
        if (std::string(site) == "StartDoc") {
            EXPECT_EQ(doc, SP_ERROR);
        } else {
            ASSERT_GT(doc, 0);
            int page = StartPage(dc);
            if (std::string(site) == "StartPage") {
                EXPECT_EQ(page, SP_ERROR);
                EXPECT_EQ(print::OpenJobCount(), 1);
                AbortDoc(dc);
            } else {
                ASSERT_GT(page, 0);
                ASSERT_GT(EndPage(dc), 0);
                EXPECT_EQ(EndDoc(dc), SP_ERROR);
            }
        }
        EXPECT_EQ(print::OpenJobCount(), 0);
        const auto& boxes = user::headless::MessageBoxes();
        if (std::string(site) == "EndDoc") {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Device Error");
            EXPECT_FALSE(boxes[0].text.empty());
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        DeleteDC(dc);
        faults::DisarmAll();
        EXPECT_EQ(ReadFile(pdf), older);
        EXPECT_EQ(OtherFiles(pdf), 0);
    }

    // DeleteDC with a job still open aborts it.
    HDC dc = Choose({pdf.string(), print::Paper::Letter, 72});
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(print::OpenJobCount(), 1);
    DeleteDC(dc);
    EXPECT_EQ(ReadFile(pdf), older);
    EXPECT_EQ(OtherFiles(pdf), 0);
}

TEST_F(PrintJobTest, MissingFolderFailsStartDocAndCreatesNothing)
{
    const fs::path pdf = dir_ / "missing" / "page.pdf";
    HDC dc = Choose({pdf.string(), print::Paper::Letter, 72});
    ASSERT_NE(dc, nullptr);
    // mkstemp cannot create the file in a folder that does not exist. No box is shown, since only
    // EndDoc reports device errors.
    EXPECT_EQ(StartDoc(dc, nullptr), SP_ERROR);
    EXPECT_EQ(print::OpenJobCount(), 0);
    DeleteDC(dc);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_TRUE(user::headless::MessageBoxes().empty());
}

TEST_F(PrintJobTest, HtmlPagesPrintOnThePrinterThisDialogChose)
{
    // From here the HTML host's Print command asks this layer's dialog, with every page.
    print::RouteHtmlPrinting();
    HWND parent = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    html::HtmlHostEvents events;
    html::HtmlHostPtr host =
        html::CreateHtmlHost(html::HostKind::Recording, parent, RECT{0, 0, 200, 100}, 0xE900, &events);
    auto* recording = html::RecordingHost::From(host.get());
    ASSERT_NE(recording, nullptr);
    const std::string pdf = (dir_ / "page.pdf").string();
    // 1200 dpi is clamped to kMaxDpi when the answered dialog sets up its printer.
    print::SetOfferedPrinter({pdf, print::Paper::A4, 1200});
    // One answer for each of the two Print commands below.
    testing_support::DialogAnswers answers({"Print", "Cancel"});

    EXPECT_EQ(host->Exec(html::BrowserCommand::Print), S_OK);
    ASSERT_EQ(recording->Prints().size(), 1u);
    const html::PrintTarget& target = recording->Prints()[0];
    ASSERT_NE(target.printer, nullptr);
    EXPECT_EQ(target.pdfFile, pdf);
    EXPECT_EQ(target.printer->qt.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(target.printer->qt.outputFileName().toStdString(), pdf);
    EXPECT_EQ(target.printer->qt.resolution(), print::kMaxDpi) << "limited like a printer DC's";
    EXPECT_EQ(target.printer->qt.pageLayout().pageSize().id(), QPageSize::A4);

    // A cancelled dialog prints nothing; both requests were recorded, owned by the page's window.
    EXPECT_EQ(host->Exec(html::BrowserCommand::Print), S_FALSE);
    EXPECT_EQ(recording->Prints().size(), 1u);
    std::vector<print::DialogRequest> requests = print::DialogRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The request's owner is the host's own window, not the parent passed to the host.
    EXPECT_EQ(requests[0].owner, host->Window());
    // The hook is cleared so later tests do not route HTML printing here.
    html::SetPrintDialogHook(nullptr, nullptr);
    host.reset();
    DestroyWindow(parent);
}

} // namespace
