// The program entry: start and end of the application object, the run mode's close action, and the
// framework's box for an exception that reached it in the dialog log.
#include "mfc_fixture.h"

#include "platform/mfc/entry.h"
#include "platform/mfc/file.h"
#include "platform/run_mode.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mfctest {
namespace {

class EntryTest : public MfcTest {
protected:
    // Ends any run mode a test began and removes that test's log before the base teardown.
    void TearDown() override
    {
        user::runmode::End();
        if (!logPath_.empty())
            std::filesystem::remove(logPath_);
        MfcTest::TearDown();
    }
    // Names the log after the process id so parallel runs do not share a file, deletes a stale
    // one, and keeps the path for TearDown.
    std::string LogPath()
    {
        const char* tmp = std::getenv("TMPDIR");
        logPath_ =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/mfc_entry_dialogs_" + std::to_string(::getpid()) + ".log";
        std::filesystem::remove(logPath_);
        return logPath_;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string logPath_;
};

// onInit posts ID_APP_EXIT, so the loop ends after its first messages and AfxWinMain returns 0.
// The executable name is the last part of argv[0] without its folders; the command line is what
// follows it.
TEST_F(EntryTest, TheApplicationRunsUntilItsMainFrameCloses)
{
    TestFrame* frame = nullptr;
    app.onInit = [&] {
        frame = MakeFrame();
        if (!frame)
            return FALSE;
        frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
        return TRUE;
    };
    char arg0[] = "/opt/atlas/Orvisto";
    char arg1[] = "-x";
    char* argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(AfxWinMain(2, argv), 0);
    EXPECT_STREQ(app.m_pszExeName, "Orvisto");
    EXPECT_STREQ(app.m_lpCmdLine, "-x");
    EXPECT_EQ(g_liveFrames, 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// A FALSE from onInit skips the message loop, so the status comes from ExitInstance (exitCode 3)
// and no idle pass is logged.
TEST_F(EntryTest, ARefusedStartEndsWithExitInstancesStatus)
{
    app.onInit = [] { return FALSE; };
    app.exitCode = 3;
    char arg0[] = "prog";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 3);
    EXPECT_EQ(Log(), std::vector<std::string>{}) << "no idle pass without a loop";
}

// In the headless run mode with a dialog log, the box the framework shows for the exception thrown
// by the WM_TEST handler is written to the log as JSON and not kept among the shown boxes.
TEST_F(EntryTest, TheCloseActionClosesTheMainFrameAndExceptionsAreLoggedAsSuch)
{
    user::runmode::Settings settings;
    settings.program = "mfc-test";
    settings.display = user::runmode::Display::Headless;
    settings.dialogLog = LogPath();
    std::string error;
    ASSERT_EQ(user::runmode::Begin(settings, &error), 0) << error;
    TestFrame* frame = nullptr;
    app.onInit = [&] {
        frame = MakeFrame();
        if (!frame)
            return FALSE;
        g_onTestMessage = [](WPARAM) { AfxThrowFileException(CFileException::fileNotFound, 2, "BM.BIN"); };
        frame->PostMessage(WM_TEST, 1);
        return TRUE;
    };
    int closes = 0;
    // closes makes Close run once even if a later pass sees count 1 again.
    app.onIdle = [&](LONG count) {
        // Once the first idle pass is over, close from outside as a script or SIGTERM would.
        if (count == 1 && closes++ == 0)
            user::runmode::Close();
    };
    char arg0[] = "prog";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 0);
    EXPECT_EQ(g_liveFrames, 0);
    std::string log = ReadFile(logPath_);
    EXPECT_NE(log.find("\"kind\":\"exception\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"caption\":\"Orbit Test\""), std::string::npos) << log;
    EXPECT_NE(log.find("BM.BIN"), std::string::npos) << log;
    EXPECT_TRUE(user::headless::MessageBoxes().empty()) << "a logged box is not shown";
}

} // namespace
} // namespace mfctest
