// The Orvisto program itself on Qt's offscreen display: a failed start-up and a screenshot of a
// splitter layout with floating windows.
#include "atlas/bookmarks.h"
#include "atlas_fixture.h"
#include "sample/sample_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sstream>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class OrvistoProcess : public ::testing::Test {
protected:
    // Runs the program in a scratch current folder with a scratch machine and data home; the exit
    // status, or -1 when it did not exit normally.
    int Run(const std::string& arguments, const std::string& environment = {},
            const std::string& display = "offscreen", const std::string& errorFile = "/dev/null")
    {
        std::filesystem::create_directories(root() + "/cwd");
        std::filesystem::create_directories(root() + "/xdg");
        std::string command = "cd '" + root() + "/cwd' && ATLAS_MACHINE_DIR='" + machine_.machineDir() +
                              "' XDG_DATA_HOME='" + root() + "/xdg' ATLAS_DIALOG_LOG='" + root() +
                              "/dialogs.log' XDG_RUNTIME_DIR='" + root() + "' QT_QPA_PLATFORM=offscreen " +
                              environment + " '" + ORVISTO_PATH + "' --display " + display + " " + arguments +
                              " >/dev/null 2>'" + errorFile + "'";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string root() const { return machine_.root(); }
    void WriteSplitterLayout()
    {
        AtlasMachine::Write(root() + "/data", "LayOut.txt",
                            "APPLICATION(NAME=\"Orvisto Demo\");"
                            "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ COLS(W1=640);"
                            "  SPLITTER(ROWS=2, COLS=1){ ROWS(H1=400); PANE(TYPE=GLOBE, ID=0); PANE(TYPE=HTML, ID=1); }"
                            "  PANE(TYPE=HTML, ID=2); } }"
                            "WINDOW(NAME=PALETTE, TYPE=HTML, TITLE=\"Globe Control\", VISIBLE=TRUE)"
                            "{ position(X=700, Y=80, WIDTH=240, HEIGHT=300); }"
                            "WINDOW(NAME=Locator, TYPE=DIALOG, VISIBLE=TRUE)"
                            "{ position(X=120, Y=420, WIDTH=300, HEIGHT=200); }");
    }

    TestMachine machine_;
};

TEST_F(OrvistoProcess, AMissingLayoutFileIsLoggedAndEndsWithAFailure)
{
    std::filesystem::create_directories(root() + "/data");
    EXPECT_EQ(Run("--data '" + root() + "/data'"), 1);
    EXPECT_EQ(AtlasMachine::Read(root() + "/dialogs.log"),
              "{\"program\":\"Orvisto\",\"kind\":\"message\",\"caption\":\"Orvisto\","
              "\"text\":\"Layout file \\\"LayOut.txt\\\" not found\",\"answer\":\"OK\"}\n");
}

// A start-up error box on screen, with nobody to answer it: the script shows when it is up (its
// screenshot is taken inside the box's loop), then the program is asked to end. Returns the exit
// status and the milliseconds from the request to the exit ("-1 0" when the box never came up).
std::pair<int, int> EndAStartUpBox(const std::string& root, const std::string& script, bool signal)
{
    std::filesystem::create_directories(root + "/cwd");
    std::filesystem::create_directories(root + "/xdg");
    std::filesystem::create_directories(root + "/data");
    AtlasMachine::Write(root, "script.txt", script);
    std::string shot = root + "/box.png";
    std::string command =
        "cd '" + root + "/cwd' && env -u ATLAS_DIALOG_LOG -u ATLAS_DIALOG_ANSWERS ATLAS_MACHINE_DIR='" + root +
        "/machine' XDG_DATA_HOME='" + root + "/xdg' XDG_RUNTIME_DIR='" + root +
        "' QT_QPA_PLATFORM=offscreen ATLAS_INPUT_SCRIPT='" + root + "/script.txt' '" + ORVISTO_PATH +
        "' --display offscreen --data '" + root + "/data' >/dev/null 2>&1 & pid=$!\n"
        "i=0; while [ ! -s '" + shot + "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
        "if [ ! -s '" + shot + "' ]; then kill -KILL $pid; echo '-1 0' > '" + root + "/result'; exit 0; fi\n"
        "start=$(date +%s%N)\n" + (signal ? "kill -TERM $pid\n" : "") +
        "wait $pid; rc=$?; end=$(date +%s%N)\n"
        "echo \"$rc $(( (end - start) / 1000000 ))\" > '" + root + "/result'\n";
    AtlasMachine::Write(root, "run.sh", command);
    std::system(("sh '" + root + "/run.sh'").c_str());
    std::pair<int, int> result{-2, 0};
    std::istringstream(AtlasMachine::Read(root + "/result")) >> result.first >> result.second;
    return result;
}

TEST_F(OrvistoProcess, AStartUpErrorBoxEndsOnSigterm)
{
    // No layout file: the box says so and waits for a user who is not there.
    auto [status, ms] = EndAStartUpBox(root(), "100 screenshot " + root() + "/box.png\n", true);
    EXPECT_EQ(status, 1) << "the failed start-up's own exit, not the signal's";
    EXPECT_LT(ms, 2000);
}

TEST_F(OrvistoProcess, AStartUpErrorBoxEndsOnTheScriptsClose)
{
    EXPECT_EQ(EndAStartUpBox(root(), "100 screenshot " + root() + "/box.png\n600 close\n", false).first, 1);
}

// The globe view's message when the data holds no globe.
const std::string kNoGlobeLine = "{\"program\":\"Orvisto\",\"kind\":\"message\",\"caption\":\"Orvisto\","
                                 "\"text\":\"3D Globe initializing failure (default)\",\"answer\":\"OK\"}\n";

TEST_F(OrvistoProcess, ASplitterLayoutWithFloatingWindowsComesUpOnScreen)
{
    WriteSplitterLayout();
    std::string shot = root() + "/shot.png";
    EXPECT_EQ(Run("--data '" + root() + "/data' --screenshot '" + shot + "'"), 0);
    std::string png = AtlasMachine::Read(shot);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The image header's size is the screen's.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1024u);
    EXPECT_EQ(be32(20), 768u);
    // The data holds no globe: the globe view says so, and nothing else asks anything.
    EXPECT_EQ(AtlasMachine::Read(root() + "/dialogs.log"), kNoGlobeLine);
}

// Qt WebKit is loaded where pages are shown, and a headless start does not load it at all.
TEST_F(OrvistoProcess, OnlyADisplayThatShowsPagesLoadsTheWebEngine)
{
    WriteSplitterLayout();
    for (const char* display : {"headless", "offscreen"}) {
        std::string trace = root() + "/loader-" + display + ".txt";
        std::string shot = root() + "/shot-" + display + ".png";
        std::filesystem::remove(root() + "/dialogs.log");
        EXPECT_EQ(Run("--data '" + root() + "/data' --screenshot '" + shot + "'", "LD_DEBUG=files", display, trace), 0)
            << display;
        std::string loaded = AtlasMachine::Read(trace);
        bool webkit = loaded.find("libQt5WebKit") != std::string::npos;
        EXPECT_EQ(webkit, std::string(display) == "offscreen") << display;
        EXPECT_EQ(AtlasMachine::Read(root() + "/dialogs.log"), kNoGlobeLine) << display;
    }
}

TEST_F(OrvistoProcess, TheBookmarksMenuAddsABookmarkFromTheKeyboard)
{
    WriteSplitterLayout();
    // F10 opens the menu bar, three steps right reach Bookmarks, Enter opens it and takes its first
    // item; the dialog is answered from the environment. The script's times count from the start,
    // so the first key leaves a slow start-up (sanitizers, the HTML engine, a loaded machine) time to
    // finish.
    AtlasMachine::Write(root(), "script.txt",
                        "6000 key F10\n6200 key RIGHT\n6400 key RIGHT\n6600 key RIGHT\n6800 key RETURN\n"
                        "7200 key RETURN\n8000 close\n");
    EXPECT_EQ(
        Run("--data '" + root() + "/data'", "ATLAS_DIALOG_ANSWERS=Add ATLAS_INPUT_SCRIPT='" + root() + "/script.txt'"),
        0);
    EXPECT_EQ(AtlasMachine::Read(root() + "/dialogs.log"),
              kNoGlobeLine + "{\"program\":\"Orvisto\",\"kind\":\"dialog\",\"caption\":\"Add Bookmark\","
                             "\"text\":\"Bookmark description :\\nBookmark 1\",\"answer\":\"Add\"}\n");
    std::string file = AtlasMachine::Read(root() + "/xdg/oklamo/ORVISTO DEMO/BM.BIN");
    ASSERT_GT(file.size(), 4u + kBookmarkTitleField);
    EXPECT_EQ(file.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(file.substr(4, 11), std::string("Bookmark 1\0", 11));
    EXPECT_EQ(file.substr(4 + kBookmarkTitleField + 4, 8), "GLOBE=-1") << "pane 0 holds a globe view";
}

TEST_F(OrvistoProcess, MenuKeysWorkWhileTheSamplesPaletteIsTheActiveWindow)
{
    // The sample atlas starts with its title page loading a globe, which shows the floating
    // "Globe control" window and makes it the active one; F10 still opens the main menu.
    std::string atlas = root() + "/atlas";
    sample::Result made = sample::MakeTinyAtlas(atlas);
    ASSERT_TRUE(made.ok) << made.error;
    AtlasMachine::Write(root(), "script.txt",
                        "7000 key F10\n7200 key RIGHT\n7400 key RIGHT\n7600 key RIGHT\n7800 key RETURN\n"
                        "8200 key RETURN\n9000 close\n");
    std::filesystem::create_directories(root() + "/xdg");
    std::string command = "cd '" + atlas + "' && ATLAS_MACHINE_DIR='" + machine_.machineDir() + "' XDG_DATA_HOME='" +
                          root() + "/xdg' ATLAS_DIALOG_LOG='" + root() + "/dialogs.log' XDG_RUNTIME_DIR='" + root() +
                          "' QT_QPA_PLATFORM=offscreen ATLAS_DIALOG_ANSWERS=Cancel ATLAS_INPUT_SCRIPT='" + root() +
                          "/script.txt' '" + ORVISTO_PATH + "' --display offscreen --data '" + atlas +
                          "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(AtlasMachine::Read(root() + "/dialogs.log"),
              "{\"program\":\"Orvisto\",\"kind\":\"dialog\",\"caption\":\"Add Bookmark\","
              "\"text\":\"Bookmark description :\\nBookmark 1\",\"answer\":\"Cancel\"}\n");
}

// File Print from the keyboard twice, the print dialog answered from the environment: Cancel prints
// nothing, Print prints the globe on what the dialog offers. The machine has no printer, so that is
// "print.pdf" in the current folder. Both dialogs are in the dialog log, in order.
TEST_F(OrvistoProcess, ThePrintDialogIsAnsweredAndLoggedLikeEveryDialog)
{
    std::string atlas = root() + "/atlas";
    sample::Result made = sample::MakeTinyAtlas(atlas);
    ASSERT_TRUE(made.ok) << made.error;
    AtlasMachine::Write(root(), "script.txt", "7000 key CTRL+P\n8000 key CTRL+P\n14000 close\n");
    // No print server: the dialog offers no printer of the system's.
    const std::string environment = "CUPS_SERVER='" + root() + "/no-cups.sock' ATLAS_DIALOG_ANSWERS=Cancel,Print " +
                                    "ATLAS_INPUT_SCRIPT='" + root() + "/script.txt'";
    EXPECT_EQ(Run("--data '" + atlas + "'", environment), 0);
    const std::string pdf = std::filesystem::canonical(root() + "/cwd").string() + "/print.pdf";
    const std::string line =
        "{\"program\":\"Orvisto\",\"kind\":\"dialog\",\"caption\":\"Print\",\"text\":\"" + pdf + "\",\"answer\":\"";
    EXPECT_EQ(AtlasMachine::Read(root() + "/dialogs.log"), line + "Cancel\"}\n" + line + "Print\"}\n");
    const std::string printed = AtlasMachine::Read(pdf);
    ASSERT_GT(printed.size(), 1000u) << "the globe was printed";
    EXPECT_EQ(printed.substr(0, 5), "%PDF-");
}

// The stages the start-up bench takes the program's start apart by: each is written once, in the
// order a start reaches them, on a clock that does not go back. Headless there is no page engine,
// so no title page asks for a globe.
TEST_F(OrvistoProcess, StartUpMarksNameEachStageOnceInTheOrderReached)
{
    std::string atlas = root() + "/atlas";
    sample::Result made = sample::MakeTinyAtlas(atlas);
    ASSERT_TRUE(made.ok) << made.error;
    const std::vector<std::string> offscreen = {"main",  "display",       "layout", "globe-list",  "windows",
                                                "globe-request", "model", "first-frame", "idle"};
    const std::vector<std::string> headless = {"main", "display", "layout", "globe-list", "windows", "idle"};
    for (auto [display, expected] : {std::pair{"offscreen", offscreen}, std::pair{"headless", headless}}) {
        std::string marks = root() + "/marks-" + display + ".txt";
        std::string shot = root() + "/shot-" + display + ".png";
        ASSERT_EQ(Run("--data '" + atlas + "' --screenshot '" + shot + "'", "ATLAS_STARTUP_MARKS='" + marks + "'",
                      display),
                  0)
            << display;
        std::istringstream lines(AtlasMachine::Read(marks));
        std::vector<std::string> names;
        std::string name;
        double ms = 0;
        double last = 0;
        while (lines >> name >> ms) {
            names.push_back(name);
            EXPECT_GE(ms, last) << display << " " << name;
            last = ms;
        }
        // The place index is read beside the first frame, before or after it.
        names.erase(std::remove(names.begin(), names.end(), "index"), names.end());
        EXPECT_EQ(names, expected) << display << ":\n" << AtlasMachine::Read(marks);
    }
}

// Runs a shell command without waiting (it should end in `exec`, so the id is the program's).
pid_t Spawn(const std::string& command)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// Whether the process ends within `ms`; it is killed when it does not.
bool EndsWithin(pid_t pid, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A page that asks for a script address in a new window, and many windows, as soon as it loads: the
// program shows no dialog for it, opens nothing and still ends at SIGTERM at once. The start also
// puts right what killed runs and a loose folder left behind.
TEST_F(OrvistoProcess, APagesNewWindowsBlockNothingAndStartingCleansUp)
{
    WriteSplitterLayout();
    AtlasMachine::Write(root() + "/data", "LayOut.txt",
                        "APPLICATION(NAME=\"Orvisto Demo\");"
                        "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE, ID=0);"
                        "  PANE(TYPE=HTML, ID=1){ params(URL=\"opener.htm\"); } } }");
    AtlasMachine::Write(root() + "/data", "HTML/opener.htm",
                        "<html><body><script>window.open('javascript:alert(1)');"
                        "for (var i = 0; i < 30; i++) window.open('http://example.org/' + i);</script></body></html>");
    std::string save = root() + "/xdg/oklamo/ORVISTO DEMO";
    std::filesystem::create_directories(save);
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    std::string stale = save + "/BM.BIN.tmp-" + std::to_string(gone) + "-1";
    AtlasMachine::Write(save, "BM.BIN.tmp-" + std::to_string(gone) + "-1", "half");
    ::chmod(machine_.machineDir().c_str(), 0777);
    AtlasMachine::Write(machine_.machineDir(), "registry.txt", "");
    ::chmod((machine_.machineDir() + "/registry.txt").c_str(), 0666);

    std::filesystem::create_directories(root() + "/cwd");
    std::filesystem::create_directories(root() + "/xdg");
    // The desktop's opener, as the program finds it on the path: it notes what it is given.
    std::string opened = root() + "/opened.log";
    AtlasMachine::Write(root() + "/bin", "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    ::chmod((root() + "/bin/xdg-open").c_str(), 0755);
    std::string command = "cd '" + root() + "/cwd' && exec env ATLAS_MACHINE_DIR='" + machine_.machineDir() +
                          "' XDG_DATA_HOME='" + root() + "/xdg' ATLAS_DIALOG_LOG='" + root() +
                          "/dialogs.log' XDG_RUNTIME_DIR='" + root() + "' QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 PATH='" +
                          root() +
                          "/bin':\"$PATH\" '" + ORVISTO_PATH + "' --display offscreen --data '" + root() +
                          "/data' >/dev/null 2>&1";
    // The time bound is SIGTERM's: the leak checker's scan at exit, slow on a loaded machine, is
    // left to the other tests.
    pid_t program = Spawn(command);
    // The globe view's message comes while the frame is built; the page loads after it.
    for (int k = 0; k < 300 && AtlasMachine::Read(root() + "/dialogs.log").empty(); ++k)
        ::usleep(100000);
    ::sleep(3);
    ::kill(program, SIGTERM);
    EXPECT_TRUE(EndsWithin(program, 2000)) << "SIGTERM did not end the program within 2 s";
    EXPECT_EQ(AtlasMachine::Read(root() + "/dialogs.log"), kNoGlobeLine) << "no other dialog was shown";
    EXPECT_EQ(AtlasMachine::Read(opened), "") << "nothing was handed to the desktop";
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(ModeOf(machine_.machineDir()), 0700u);
    EXPECT_EQ(ModeOf(machine_.machineDir() + "/registry.txt"), 0600u);
}

} // namespace
