// The Orvisto program itself on Qt's offscreen display: a failed start-up and a screenshot of a
// splitter layout with floating windows.
#include "atlas/bookmarks.h"
#include "atlas_fixture.h"
#include "sample/sample_atlas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

class OrvistoProcess : public ::testing::Test {
protected:
    // Runs the program in a scratch current folder with a scratch machine and data home; the exit
    // status, or -1 when it did not exit normally.
    int Run(const std::string& arguments, const std::string& environment = {})
    {
        std::filesystem::create_directories(root() + "/cwd");
        std::filesystem::create_directories(root() + "/xdg");
        std::string command = "cd '" + root() + "/cwd' && ATLAS_MACHINE_DIR='" + machine_.machineDir() +
                              "' XDG_DATA_HOME='" + root() + "/xdg' ATLAS_DIALOG_LOG='" + root() +
                              "/dialogs.log' XDG_RUNTIME_DIR='" + root() + "' QT_QPA_PLATFORM=offscreen " +
                              environment + " '" + ORVISTO_PATH + "' --display offscreen " + arguments +
                              " >/dev/null 2>&1";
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

} // namespace
