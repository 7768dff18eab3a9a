/*
 * Runs the whole launcher on a headless screen to test how its main form finds its script, runs
 * the start procedures and shuts down. The Start fixture makes a scratch program folder and sends
 * every modal dialog into the `shown` list. NextRun frees the forms between runs, so one test can
 * start the application several times. RunLauncher reports whether the program closed itself: it
 * compares the headless dry-run count before and after Application->Run. Table-driven tests
 * rebuild the folder for each case and compare the recorded dialog texts with the expected list.
 */
#include "launcher/main_form.h"
#include "launcher/app_launch.h"
#include "launcher/interval_timer.h"
#include "launcher/script_paths.h"

#include "start_recording.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/path_mapper.h"
#include "platform/test_machine.h"
#include "platform/user_headless.h"
#include "platform/vcl/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace launcher;
using Strings = std::vector<std::string>;
using namespace std::string_literals;

namespace {

// The launcher started on the headless screen from a program folder of the scratch machine, run
// until it closes itself or nothing has happened for two seconds of the fake clock.
class Start : public ::testing::Test {
protected:
    // Order matters: the headless screen, the wait limit, the program path and the timer factory
    // are all in place before any form is created in RunLauncher.
    void SetUp() override
    {
        startFolder = std::filesystem::current_path();
        user::headless::Start(640, 480);
        user::headless::SetWaitLimit(2000);
        folder = machine.dataDir() + "/cd";
        std::filesystem::create_directories(folder);
        // The launcher's program path points into the scratch folder, so bare script names and
        // drive-root paths resolve there.
        SetLauncherExePath(WindowsProgramPath(folder + "/launcher"));
        InstallFormTimerFactory();
        RecordDialogs();
    }
    // Undoes SetUp in roughly reverse order. The working directory goes back first because the
    // test case itself changes it.
    void TearDown() override
    {
        // The launcher moves into its program folder; the scratch folders go with the test.
        std::filesystem::current_path(startFolder);
        SetModalAnswerer(nullptr);
        ResetApplication();
        SetIntervalTimerFactory(nullptr);
        paths::ResetDrives();
        user::headless::Stop();
    }

    // Dialogs are recorded in `shown` and answered with their default button.
    void RecordDialogs()
    {
        // The `whileOpen` action is one-shot. It is cleared before it is called, so it runs only
        // for the first dialog, and a dialog opened by the action itself is recorded without
        // running it again.
        SetModalAnswerer([this](const TModalDialogInfo& info) {
            shown.push_back((info.kind == TDialogKind::Exception ? "exception: " : "") + info.text);
            if (whileOpen) {
                auto action = whileOpen;
                whileOpen = nullptr;
                action(info);
            }
            // Answering with the default button makes each dialog return at once, the way a user
            // accepting it would.
            return info.defaultButton;
        });
    }
    // Frees the last run's forms for the next run of the same test; dialogs stay recorded.
    void NextRun()
    {
        // The answerer is installed again after ResetApplication, so the next run's dialogs land
        // in the same `shown` list.
        ResetApplication();
        RecordDialogs();
    }
    void Write(const std::string& name, const std::string& text)
    {
        // Parent folders are created so names such as "sub/b.qpl" work. Text is written byte for
        // byte, so NUL and CR bytes reach the script reader unchanged.
        std::filesystem::path p = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(p.parent_path());
        files::WriteAllNative(p.string(), text.data(), text.size());
    }
    // Runs the program with these arguments; true when it closed itself.
    bool RunLauncher(const Strings& args = {}, const std::function<void()>& beforeRun = nullptr)
    {
        // argv[0] is the program name and the test's arguments follow it, as on a real command
        // line.
        std::vector<std::string> argv{"launcher"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The char pointers point into the strings held by `argv`, which lives until Run returns.
        std::vector<char*> raw;
        for (auto& a : argv)
            raw.push_back(a.data());
        Application->Initialize(int(raw.size()), raw.data());
        // A single-space title, which the first test checks as the caption of the minimised main
        // form.
        Application->SetTitle(" ");
        main = Application->CreateForm<TMainForm>();
        // Runs after the main form exists but before the message loop, so a test can wrap launch
        // hooks that only the running script will call.
        if (beforeRun)
            beforeRun();
        const int dryBefore = user::headless::DryRuns();
        Application->Run();
        // An unchanged dry-run count means the loop ended without running out of events.
        return user::headless::DryRuns() == dryBefore;
    }

public:
    // Restored in TearDown so later tests start in the same directory.
    std::filesystem::path startFolder;
    TestMachine machine;
    std::string folder;
    TMainForm* main = nullptr;
    // Every dialog text in order, with "exception: " in front of exception boxes.
    Strings shown;
    // Run against the first dialog only, then cleared; see RecordDialogs.
    std::function<void(const TModalDialogInfo&)> whileOpen;
};

// For example, Says("Start", "a") gives "[Start]\nMESSAGE \"a\"\n", one procedure that shows one
// message.
std::string Says(const std::string& procedure, const std::string& text)
{
    return "[" + procedure + "]\nMESSAGE \"" + text + "\"\n";
}

} // namespace

TEST_F(Start, FindsTheScriptAndRunsTheStartProcedures)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> args;
        Strings expected;
        bool closes;
    };
    // A script outside the program folder, reached only through its full native path.
    const std::string other = machine.dataDir() + "/elsewhere/c.qpl";
    std::filesystem::create_directories(machine.dataDir() + "/elsewhere");
    files::WriteAllNative(other, Says("Start", "c").data(), Says("Start", "c").size());
    // The drive of the program path plus "\a.qpl". The case expects this to reach a.qpl in the
    // program folder, so the drive root maps to that folder.
    const std::string drivePath = ExtractFileDrive(LauncherExePath()) + "\\a.qpl";
    // "missing argument file" shows that a named file that does not exist gives no fallback to
    // launcher.qpl. In the byte-order case, 'B' (0x42) sorts before 'a' (0x61), and "0.qpl" is a
    // folder, so it is skipped. CLOSELAUNCHER in First stops AutoCreate and Start. An exception in
    // AutoCreate keeps Start from running, but the program stays alive.
    const std::vector<Case> cases = {
        {"bare name, relative to the program's folder", {{"a.qpl", Says("Start", "a")}}, {"a.qpl"}, {"a"}, false},
        {"relative path", {{"sub/b.qpl", Says("Start", "b")}}, {"sub\\b.qpl"}, {"b"}, false},
        {"native absolute path", {}, {other}, {"c"}, false},
        {"drive path", {{"a.qpl", Says("Start", "a")}}, {drivePath}, {"a"}, false},
        {"missing argument file", {{"launcher.qpl", Says("Start", "no")}}, {"none.qpl"}, {}, true},
        {"default name first",
         {{"launcher.qpl", Says("Start", "launcher")}, {"a.qpl", Says("Start", "a")}},
         {},
         {"launcher"},
         false},
        {"first .qpl in byte order, any case; folders skipped",
         {{"a.qpl", Says("Start", "a")}, {"B.QPL", Says("Start", "B")}, {"0.qpl/x", ""}},
         {},
         {"B"},
         false},
        {"no First",
         {{"launcher.qpl", Says("AutoCreate", "auto") + Says("Start", "start")}},
         {},
         {"auto", "start"},
         false},
        {"CLOSELAUNCHER in First",
         {{"launcher.qpl",
           "[First]\nMESSAGE \"first\"\nCLOSELAUNCHER\n" + Says("AutoCreate", "auto") + Says("Start", "start")}},
         {},
         {"first"},
         true},
        {"an exception in AutoCreate",
         {{"launcher.qpl", Says("First", "first") + "[AutoCreate]\nX=99999999999\n" + Says("Start", "start")}},
         {},
         {"first", "exception: '99999999999' is not a valid integer value"},
         false},
        {"no script", {{"readme.txt", "x"}}, {}, {}, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so no script from an earlier case can be picked
        // up.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& [name, text] : c.files)
            Write(name, text);
        SetCurrentDirectoryA(machine.dataDir().c_str()); // elsewhere: bare names still mean the program's folder
        shown.clear();
        EXPECT_EQ(RunLauncher(c.args), c.closes) << c.what;
        EXPECT_EQ(shown, c.expected) << c.what;
        // Alive without a window: a minimised task-bar entry titled with the application title.
        if (!c.closes) {
            // When the program stays alive, its main form is minimised rather than shown.
            EXPECT_TRUE(IsIconic(main->Handle())) << c.what;
            EXPECT_EQ(main->Caption(), " ") << c.what;
        }
        NextRun();
    }
}

TEST_F(Start, ClosingWhileAProcedureIsSuspendedRunsNoFurtherLine)
{
    struct Case {
        const char* what;
        std::string script;
        std::function<void(Start&)> during; // what happens while the first dialog is open
    };
    // Posts the close and pumps it while the MESSAGE box is still open, so the close lands inside
    // the suspended procedure.
    auto closeFromTaskBar = [](Start& t) {
        PostMessage(t.main->Handle(), WM_CLOSE, 0, 0);
        Application->ProcessMessages();
    };
    // In the second case, W closes 100 ms of fake clock after showing. Advancing 300 ms fires that
    // timer under the open MESSAGE. W_Hide then runs CLOSELAUNCHER, so neither "after hide" nor
    // "after" may appear.
    const std::vector<Case> cases = {
        {"task-bar close during MESSAGE", "[Start]\nMESSAGE \"open\"\nMESSAGE \"after\"\n", closeFromTaskBar},
        {"CLOSELAUNCHER from a _Hide fired by a close timer under an open MESSAGE",
         "[Start]\nNEWWINDOW W\nW.WIDTH=50\nW.HEIGHT=50\nW.SHOW\nW.CLOSEAFTER=100\nMESSAGE \"open\"\nMESSAGE "
         "\"after\"\n"
         "[W_Hide]\nCLOSELAUNCHER\nMESSAGE \"after hide\"\n",
         [](Start&) { user::headless::Advance(300); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Write("launcher.qpl", c.script);
        shown.clear();
        // Captures the case by reference; it stays valid because the whole run happens inside this
        // loop iteration.
        whileOpen = [&](const TModalDialogInfo&) { c.during(*this); };
        EXPECT_TRUE(RunLauncher()) << c.what;
        EXPECT_EQ(shown, Strings{"open"}) << c.what;
        // After the close, the interpreter holds no objects.
        EXPECT_EQ(main->Interpreter()->Count(), 0) << c.what; // cleared
        NextRun();
    }
}

TEST_F(Start, ClosingDuringShrinkAndFromARepeatedClick)
{
    // A close from the task bar while POSHHIDE pumps.
    Write("launcher.qpl", "[Start]\nNEWWINDOW W\nW.WIDTH=200\nW.HEIGHT=100\nW.SHOW\nW.POSHHIDE\nMESSAGE \"after\"\n");
    // Fires once, 250 ms after the run starts, while POSHHIDE is still pumping messages. It then
    // disables itself so only one close is posted.
    TTimer closer(nullptr);
    closer.SetInterval(250);
    closer.SetOnTimer([&] {
        closer.SetEnabled(false);
        PostMessage(main->Handle(), WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(RunLauncher());
    // Nothing after POSHHIDE ran, not even the MESSAGE.
    EXPECT_TRUE(shown.empty());
    NextRun();

    // A close from the task bar that arrives while LAUNCH hands the windows the hourglass: the
    // program on the CD is not started and no further line runs.
    Write("launcher.qpl", "[Start]\nNEWWINDOW W\nW.SHOW\nNEWAPPLICATION A\nA.DIRECTFROMCD=1\n"
                          "A.DIRECTFROMCDFILENAME=\"\\prog\"\nA.LAUNCH\nMESSAGE \"after\"\n");
    // The file the LAUNCH line names, so the launch has something to start.
    Write("prog", "#!/bin/sh\n");
    auto starts = std::make_unique<StartRecording>();
    int hourglasses = 0;
    EXPECT_TRUE(RunLauncher({}, [&] {
        // Wraps the cursor hook. The original is captured by value and still called, so the cursor
        // change itself goes ahead.
        auto pump = Launching().setWindowsCursor;
        Launching().setWindowsCursor = [&, pump](LaunchCursor cursor) {
            // Only the first hourglass posts the close; the post-increment makes the test true
            // exactly once.
            if (cursor == LaunchCursor::HourGlass && hourglasses++ == 0)
                PostMessage(main->Handle(), WM_CLOSE, 0, 0);
            pump(cursor);
        };
    }));
    // Exactly one hourglass means LAUNCH made no second attempt after the close.
    EXPECT_EQ(hourglasses, 1);
    // No file was started, so the program on the CD never ran.
    EXPECT_EQ(starts->Files(), Strings{});
    starts.reset();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(main->Interpreter()->Count(), 0);
    NextRun();

    // CLOSELAUNCHER from a click repeated while the button is held.
    Write("launcher.qpl", "[Start]\nNEWWINDOW W\nW.WIDTH=200\nW.HEIGHT=100\nW.SHOW\nNEWGRAPHIC A,W\nA.WIDTH=50\n"
                          "A.HEIGHT=50\nA.CLICKREPEATTIME=100\n"
                          "[A_Click]\nCLOSELAUNCHER\nMESSAGE \"after\"\n");
    // A left-button event 500 ms ahead at (10,10), inside the 50 by 50 graphic A. Holding it there
    // lets A_Click repeat every 100 ms; the first click's CLOSELAUNCHER must end the run.
    user::QueueMouseButtonAt(platform_clock::NowMs() + 500, user::MouseButton::Left, true, POINT{10, 10});
    EXPECT_TRUE(RunLauncher());
    EXPECT_TRUE(shown.empty());
}

TEST_F(Start, BrokenScriptsRunWhatTheirLinesSayAndReportTheRest)
{
    const std::string exe = LauncherExePath();
    // The program folder up to and including its last backslash plus "launcher.qpl", the path the
    // oversized-file message names.
    const std::string script = exe.substr(0, exe.find_last_of('\\') + 1) + "launcher.qpl";
    struct Case {
        const char* what;
        std::string bytes;
        Strings expected;
    };
    std::string binary;
    // 4096 scattered byte values. Any value equal to '[' is replaced by 0, so no section header
    // can appear and nothing runs.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919 + 13) % 256 == '[' ? 0 : (i * 7919 + 13) % 256);
    // The "s" suffix keeps the embedded NULs; the expected first text is the three bytes a, NUL,
    // b. The statement after the error never runs, so nothing reaches the INI file. The BOM case
    // runs only AutoCreate. 2147483648 is one more than the largest 32-bit signed value.
    const std::vector<Case> cases = {
        {"binary bytes: no header, nothing runs", binary, {}},
        {"NUL bytes stay inside quoted text and spoil a statement's name",
         "[Start]\nMESSAGE \"a\0b\"\nMESS\0AGE \"x\"\nSAVETOINI \"k\",1\n"s,
         {std::string("a\0b", 3), "Specified method or procedure not supported in line 2 of procedure \"Start\"."}},
        {"CR-only line ends", "[Start]\rMESSAGE \"one\"\rMESSAGE \"two\"\r", {"one", "two"}},
        {"an unterminated quote stops the procedure, the next one runs",
         "[First]\nMESSAGE \"open\nSAVETOINI \"k\",1\n[Start]\nMESSAGE \"start\"\n",
         {"Unterminated quote in line 1 of procedure \"First\".", "start"}},
        {"a byte-order mark hides the first header",
         "\xEF\xBB\xBF[Start]\nMESSAGE \"hidden\"\n[AutoCreate]\nMESSAGE \"auto\"\n",
         {"auto"}},
        {"a number beyond 32 bits ends the start sequence in the exception box",
         "[First]\nN=2147483648\nMESSAGE \"not shown\"\n[Start]\nMESSAGE \"not shown either\"\n",
         {"exception: '2147483648' is not a valid integer value"}},
    };
    // Nothing broken reaches the script's INI file.
    const std::string ini = machine::WindowsFolder() + "/Vask_Olm.ini";
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Write("launcher.qpl", c.bytes);
        shown.clear();
        // Broken scripts never close the program; each run ends only when the wait limit passes.
        EXPECT_FALSE(RunLauncher()) << c.what; // alive until it is closed
        EXPECT_EQ(shown, c.expected) << c.what;
        EXPECT_FALSE(std::filesystem::exists(ini)) << c.what;
        NextRun();
    }

    // Oversized: the reader refuses it before reading (a sparse file, so the test stays small).
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Write("launcher.qpl", "[Start]\nMESSAGE \"never\"\n");
    // Growing the file to one byte past the limit leaves it sparse on disk. The size alone must
    // make the reader refuse it.
    std::filesystem::resize_file(std::filesystem::path(folder) / "launcher.qpl", TInterpreter::kMaxScriptBytes + 1);
    shown.clear();
    EXPECT_FALSE(RunLauncher());
    EXPECT_EQ(shown, Strings{"exception: Cannot read file \"" + script + "\""});
    NextRun();

    // The INI file checked above is the one a script writes.
    Write("launcher.qpl", "[Start]\nSAVETOINI \"k\",1\n");
    // Proves the path checked in the loop is the one SAVETOINI writes, so the loop's "not exists"
    // checks mean something.
    RunLauncher();
    EXPECT_TRUE(std::filesystem::exists(ini));
}
