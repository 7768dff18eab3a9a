/*
 * Tests the launcher's launch paths from end to end. Scripts go into the fixture's interpreter and
 * the Start procedure runs. The spawner's recorded requests, the dialog texts, the cursor changes,
 * the close flag and the "Apps" section of Vask_Olm.ini are then compared with tables of expected
 * outcomes. Because one fixture instance serves every row of a table, each loop iteration first
 * resets the dialogs, spawner, cursors, flag and on-disk folders. Macro expansion, the recursive
 * unique-file search, OPENFILE argument handling and the shortcut helpers are also called
 * directly.
 */
#include "launch_fixture.h"

#include "launcher/script_application.h"
#include "launcher/shell_utils.h"

#include "platform/profile.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace launcher;
using Strings = std::vector<std::string>;
using Request = shell::ExecuteRequest;
using Cursor = LaunchCursor;

namespace {

// Texts() is compared exactly, so these must match the launcher's messages character for
// character, including the double space between sentences.
const std::string kMissingApplication =
    "The application you have selected could not be found.  If you have removed the disc from the drive please "
    "insert it again and click Retry.";
const std::string kApplicationError = "There was an unexpected error accessing the application you have selected.";
// Expected both when the CDNUMBER line is absent and when it holds a number instead of a string.
const std::string kNoCDNumber =
    "No appropriate value has been assigned to the \"CDNumber\" variable, application could not be launched";
const std::string kMissingInstaller =
    "The installer for the application you have selected could not be found.  If you have removed the disc from the "
    "drive please insert it again and click Retry.";
const std::string kInstallerError =
    "There was an unexpected error launching the installer for the application you have selected.";

// A script that sets up the application ATLAS with `properties`, launches it and then shows "after";
// closing the launcher shows "closing" instead.
std::string LaunchScript(const std::string& properties, const std::string& cdNumber = "CDNUMBER=\"CD1\"\n")
{
    // The default CDNUMBER "CD1" and the UNIQUENUMBER "7" in the properties give the "Apps" key
    // "CD1-7" that the tests read and write.
    return "[Start]\n" + cdNumber + "NEWAPPLICATION ATLAS\n" + properties +
           "ATLAS.LAUNCH 1,2\n"
           "MESSAGE \"after\"\n"
           "[Launcher_Close]\n"
           "MESSAGE \"closing\"\n";
}

// Returns an empty string when the key is absent, because the default passed is "". Values are cut
// to what fits in the 1024-byte buffer.
std::string ReadApps(const std::string& key)
{
    char buffer[1024] = {};
    GetPrivateProfileStringA("Apps", key.c_str(), "", buffer, sizeof buffer, "Vask_Olm.ini");
    return buffer;
}

// A failing ASSERT_TRUE inside a void helper returns only from this helper, so the calling test
// goes on after recording the failure.
void WriteApps(const std::string& key, const std::string& value)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Apps", key.c_str(), value.c_str(), "Vask_Olm.ini"));
}

// Builds the expected request for a document or address opened by the shell. The verb is "Open"
// and the window is shown normally unless the caller passes another value.
Request Opened(std::string file, Strings args, std::string folder, INT show = SW_SHOWNORMAL)
{
    return Request{"Open", std::move(file), std::move(args), std::move(folder), show};
}

// A named program: started as a program (scripts run), where a document would be opened.
Request Started(std::string file, Strings args, std::string folder)
{
    // Differs from Opened only in this field, so a test expecting a program start will not match a
    // request made for a document.
    Request r = Opened(std::move(file), std::move(args), std::move(folder));
    r.as = shell::ExecuteAs::Program;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Straight from the CD

TEST_F(LaunchTest, DirectFromCDRoads)
{
    // One row per scenario. "starts" counts the expected spawn requests, and "texts" lists the
    // dialog texts in the order they were shown.
    struct Road {
        const char* what;
        std::string properties;
        bool present;             // the program is on the CD
        std::vector<int> answers; // to the Retry/Cancel question
        bool appearsOnRetry;      // the disc goes back in while the question is open
        intptr_t spawnResult;
        size_t starts;
        Strings texts;
        bool closes;
    };
    // The doubled quotes inside the quoted script string yield -x "a b", which the launcher splits
    // into the two arguments {"-x", "a b"} checked below.
    const std::string direct = "ATLAS.DIRECTFROMCD=1\nATLAS.DIRECTFROMCDPARAMETERS=\"-x \"\"a b\"\"\"\n";
    // The three filename forms "E:\APP\RUN.EXE", "\APP\RUN.EXE" and "APP\RUN.EXE" all resolve to
    // D:\APP\RUN.EXE. Retry twice then Cancel shows the question three times. Retry after the disc
    // returns finds the file and starts it once.
    const Road roads[] = {
        {"drive letter replaced",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="E:\APP\RUN.EXE")"
                  "\n",
         true,
         {},
         false,
         42,
         1,
         {"after"},
         false},
        {"leading backslash",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="\APP\RUN.EXE")"
                  "\n",
         true,
         {},
         false,
         42,
         1,
         {"after"},
         false},
        {"no backslash",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="APP\RUN.EXE")"
                  "\n",
         true,
         {},
         false,
         42,
         1,
         {"after"},
         false},
        {"close after running",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="E:\APP\RUN.EXE")"
                  "\nATLAS.CLOSELAUNCHERAFTERRUNNING=1\n",
         true,
         {},
         false,
         42,
         1,
         {"closing"},
         true},
        {"missing, Cancel",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="E:\APP\RUN.EXE")"
                  "\nATLAS.CLOSELAUNCHERAFTERRUNNING=1\n",
         false,
         {mrCancel},
         false,
         42,
         0,
         {kMissingApplication, "after"},
         false},
        {"missing, Retry twice, Cancel",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="E:\APP\RUN.EXE")"
                  "\n",
         false,
         {mrRetry, mrRetry, mrCancel},
         false,
         42,
         0,
         {kMissingApplication, kMissingApplication, kMissingApplication, "after"},
         false},
        {"missing, disc inserted, Retry",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="E:\APP\RUN.EXE")"
                  "\n",
         false,
         {mrRetry},
         true,
         42,
         1,
         {kMissingApplication, "after"},
         false},
        {"refused",
         direct + R"(ATLAS.DIRECTFROMCDFILENAME="E:\APP\RUN.EXE")"
                  "\nATLAS.CLOSELAUNCHERAFTERRUNNING=1\n",
         true,
         {},
         false,
         2,
         1,
         {kApplicationError, "after"},
         false},
    };
    // Native location of D:\APP\RUN.EXE, since the fixture maps drive D to the cd folder.
    const std::string program = cd + "/APP/RUN.EXE";
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Clears the file left by an earlier row, so rows marked absent really lack it. Removing a
        // missing file simply returns false.
        std::filesystem::remove(program);
        if (road.present)
            Touch(program);
        dialogs.entries.clear();
        dialogs.answers.assign(road.answers.begin(), road.answers.end());
        // Creates the program while the Retry/Cancel question is open, so the re-check after Retry
        // finds it. Other rows get null, so no callback carries over from an earlier row.
        dialogs.whileOpen = road.appearsOnRetry ? std::function<void()>([&] { Touch(program); }) : nullptr;
        spawner.requests.clear();
        // The row whose spawner returns 2 expects kApplicationError and no close, even with
        // CLOSELAUNCHERAFTERRUNNING set.
        spawner.result = road.spawnResult;
        cursors.clear();
        closed = false;
        Load(LaunchScript(road.properties));

        RunProc("Start");
        EXPECT_EQ(Texts(), road.texts);
        ASSERT_EQ(spawner.requests.size(), road.starts);
        if (road.starts) {
            // The working folder is the program's own folder with a trailing backslash.
            EXPECT_EQ(spawner.requests[0], Started("D:\\APP\\RUN.EXE", {"-x", "a b"}, "D:\\APP\\"));
        }
        EXPECT_EQ(closed, road.closes);
        // Every row, including missing and refused ones, shows the hourglass once and then returns
        // to the arrow.
        EXPECT_EQ(cursors, (std::vector<Cursor>{Cursor::HourGlass, Cursor::Arrow}));
        // Only non-plain dialogs are checked. Each must be an error, and the missing-application
        // one must offer Retry and Cancel.
        for (const auto& e : dialogs.entries) {
            if (e.plain)
                continue;
            EXPECT_EQ(e.type, mtError);
            if (e.text == kMissingApplication) {
                EXPECT_EQ(e.buttons, Buttons({mbRetry, mbCancel}));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The installed program, the remembered place and the installer

class InstalledTest : public LaunchTest {
protected:
    // Each test starts with an installed copy holding the unique file and the program, plus the
    // installer on the CD.
    InstalledTest()
    {
        Touch(installed + "/atlas.id");
        Touch(installed + "/bin/atlas.exe");
        Touch(cd + "/SETUP/SETUP.EXE");
    }
    // The unique name is upper-case while the file on disk is lower-case, so these rows depend on
    // the search matching names regardless of case. FILETORUN is relative to the folder of the
    // unique file.
    const std::string properties = "ATLAS.UNIQUENUMBER=\"7\"\n"
                                   "ATLAS.UNIQUEFILENAME=\"ATLAS.ID\"\n"
                                   "ATLAS.FILETORUN=\"bin\\atlas.exe\"\n"
                                   "ATLAS.FILETORUNPARAMETERS=\"/go\"\n"
                                   "ATLAS.INSTALLERFILENAME=\"E:\\SETUP\\SETUP.EXE\"\n";
    std::string installed = disk + "/Atlas";
    std::string uniqueFile = installed + "/atlas.id";
    // The native folder is joined to the backslash relative path. The working folder is bin with a
    // trailing backslash.
    Request program = Started(installed + "\\bin\\atlas.exe", {"/go"}, installed + "\\bin\\");
    Request installer = Started("D:\\SETUP\\SETUP.EXE", {}, "D:\\SETUP\\");
};

// Rows cover the remembered place, a fresh search, the installer fallback and refusals. Installer
// starts never close the launcher, even with CLOSELAUNCHERAFTERRUNNING.
TEST_F(InstalledTest, RememberedSearchedAndInstallerRoads)
{
    struct Road {
        const char* what;
        std::function<void()> setup;
        std::string extra; // more property lines
        std::vector<int> answers;
        intptr_t spawnResult;
        std::vector<Request> starts;
        Strings texts;
        std::string stored; // "Apps" value of CD1-7 afterwards
        bool closes;
    };
    // A remembered unique file whose folder lacks bin/atlas.exe. That row expects the installer to
    // start while the stored value stays unchanged.
    const std::string elsewhere = disk + "/Old/atlas.id";
    const Road roads[] = {
        {"remembered", [&] { WriteApps("CD1-7", uniqueFile); }, "", {}, 42, {program}, {"after"}, uniqueFile, false},
        {"remembered by an older version",
         [&] { WriteApps("CD17", uniqueFile); },
         "",
         {},
         42,
         {program},
         {"after"},
         "",
         false},
        {"remembered under another name: searched again",
         [&] { WriteApps("CD1-7", installed + "/other.id"); },
         "",
         {},
         42,
         {program},
         {"after"},
         uniqueFile,
         false},
        {"remembered folder without the program: installer",
         [&] {
             Touch(elsewhere);
             WriteApps("CD1-7", elsewhere);
         },
         "",
         {},
         42,
         {installer},
         {"after"},
         elsewhere,
         false},
        {"found by the search and remembered", nullptr, "", {}, 42, {program}, {"after"}, uniqueFile, false},
        {"close after running",
         [&] { WriteApps("CD1-7", uniqueFile); },
         "ATLAS.CLOSELAUNCHERAFTERRUNNING=1\n",
         {},
         42,
         {program},
         {"closing"},
         uniqueFile,
         true},
        {"program refused",
         [&] { WriteApps("CD1-7", uniqueFile); },
         "ATLAS.CLOSELAUNCHERAFTERRUNNING=1\n",
         {},
         2,
         {program},
         {kApplicationError, "after"},
         uniqueFile,
         false},
        {"not installed: installer, which does not close",
         [&] { std::filesystem::remove_all(installed); },
         "ATLAS.CLOSELAUNCHERAFTERRUNNING=1\n",
         {},
         42,
         {installer},
         {"after"},
         "",
         false},
        {"installer missing, Retry, Cancel",
         [&] {
             std::filesystem::remove_all(installed);
             std::filesystem::remove_all(cd + "/SETUP");
         },
         "",
         {mrRetry, mrCancel},
         42,
         {},
         {kMissingInstaller, kMissingInstaller, "after"},
         "",
         false},
        {"installer refused",
         [&] { std::filesystem::remove_all(installed); },
         "",
         {},
         2,
         {installer},
         {kInstallerError, "after"},
         "",
         false},
        {"program that others may change is not started",
         [&] {
             WriteApps("CD1-7", uniqueFile);
             chmod((installed + "/bin/atlas.exe").c_str(), 0666);
         },
         "",
         {},
         42,
         {},
         {kApplicationError, "after"},
         uniqueFile,
         false},
        {"program in a folder that others may change is not started",
         [&] {
             WriteApps("CD1-7", uniqueFile);
             chmod((installed + "/bin").c_str(), 0777);
         },
         "",
         {},
         42,
         {},
         {kApplicationError, "after"},
         uniqueFile,
         false},
    };
    // Rows whose setup changes permissions rely on the remove_all and Touch below to restore a
    // normal tree for the next row.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // The fixture of this test serves all roads: reset what a road leaves behind.
        std::filesystem::remove_all(disk);
        std::filesystem::remove_all(cd);
        // Removes remembered places so a value written by one row cannot steer the next.
        std::filesystem::remove(profile::ResolveFile("Vask_Olm.ini"));
        Touch(uniqueFile);
        Touch(installed + "/bin/atlas.exe");
        Touch(cd + "/SETUP/SETUP.EXE");
        // Runs after the reset so a row can remove, overwrite or chmod the freshly made files.
        if (road.setup)
            road.setup();
        dialogs.entries.clear();
        dialogs.answers.assign(road.answers.begin(), road.answers.end());
        spawner.requests.clear();
        spawner.result = road.spawnResult;
        cursors.clear();
        closed = false;
        Load(LaunchScript(properties + road.extra));

        RunProc("Start");
        EXPECT_EQ(Texts(), road.texts);
        EXPECT_EQ(spawner.requests, road.starts);
        EXPECT_EQ(ReadApps("CD1-7"), road.stored);
        EXPECT_EQ(closed, road.closes);
        EXPECT_EQ(cursors, (std::vector<Cursor>{Cursor::HourGlass, Cursor::Arrow}));
    }
}

// Covers both a missing CDNUMBER line and a numeric CDNUMBER. Either way the script continues to
// "after", nothing is spawned, and the cursor still goes hourglass then arrow.
TEST_F(InstalledTest, WithoutACDNumberStringNothingStarts)
{
    for (const std::string& cdNumber : {std::string(), std::string("CDNUMBER=5\n")}) {
        dialogs.entries.clear();
        cursors.clear();
        Load(LaunchScript(properties, cdNumber));
        RunProc("Start");
        EXPECT_EQ(Texts(), (Strings{kNoCDNumber, "after"}));
        EXPECT_TRUE(spawner.requests.empty());
        EXPECT_EQ(cursors, (std::vector<Cursor>{Cursor::HourGlass, Cursor::Arrow}));
    }
}

// A copy exists both under the Start menu and under the search root disk. The Start menu copy wins
// and is stored with the name as found on disk, "Atlas.ID".
TEST_F(InstalledTest, TheStartMenuIsSearchedFirstAndTheLauncherStaysInItsFolder)
{
    const std::string menuCopy = startMenu + "/Atlas";
    Touch(menuCopy + "/Atlas.ID");
    Touch(menuCopy + "/bin/atlas.exe");
    const auto before = std::filesystem::current_path();
    Load(LaunchScript(properties));
    RunProc("Start");
    EXPECT_EQ(ReadApps("CD1-7"), menuCopy + "/Atlas.ID");
    EXPECT_EQ(spawner.requests,
              (std::vector<Request>{Started(menuCopy + "\\bin\\atlas.exe", {"/go"}, menuCopy + "\\bin\\")}));
    // The program gets its folder as its working folder; ours does not change.
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// Shortcut files here are desktop-entry text. Exec gives the target and its arguments, with the %F
// field code dropped, and Path gives the working folder. A symlinked .lnk yields its target with
// no arguments and an empty folder. The "SHORTCUT:" prefix and the ".lnk" extension are matched
// regardless of case.
TEST_F(InstalledTest, ShortcutsStartTheirTargets)
{
    const std::string target = Touch(disk + "/real/prog");
    WriteApps("CD1-7", uniqueFile);
    Touch(installed + "/bin/Entry.lnk", "[Desktop Entry]\nExec=" + target + " --x \"a b\" %F\nPath=/srv/data\n");
    Touch(installed + "/bin/Gone.lnk", "[Desktop Entry]\nExec=" + disk + "/moved/prog\n");
    std::filesystem::create_symlink(target, installed + "/bin/Link.lnk");

    struct Road {
        const char* fileToRun;
        std::vector<Request> starts;
        Strings texts;
    } roads[] = {
        {"SHORTCUT:bin\\Entry.lnk", {Started(target, {"--x", "a b"}, "/srv/data")}, {"after"}},
        {"shortcut:bin\\Link.LNK", {Started(target, {}, "")}, {"after"}},
        {"SHORTCUT:bin\\Entry", {installer}, {"after"}}, // without its extension the file test fails
        {"SHORTCUT:bin\\Gone.lnk", {}, {kApplicationError, "after"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.fileToRun);
        dialogs.entries.clear();
        spawner.requests.clear();
        Load(LaunchScript(properties + "ATLAS.FILETORUN=\"" + road.fileToRun + "\"\n"));
        RunProc("Start");
        EXPECT_EQ(spawner.requests, road.starts);
        EXPECT_EQ(Texts(), road.texts);
    }
}

// A single parameter string exercises every macro name in mixed case. For this native path the
// "file to run drive" macro yields nothing, so "!!Launcher Drive!! and !!file to run drive!!"
// becomes "D: and ".
TEST_F(InstalledTest, MacrosAreExpandedInEachArgumentAfterSplitting)
{
    const std::string spaced = disk + "/My Atlas";
    Touch(spaced + "/atlas.id");
    Touch(spaced + "/bin/atlas.exe");
    WriteApps("CD1-7", spaced + "/atlas.id");
    const std::string exe = spaced + "\\bin\\atlas.exe";
    const std::string folder = spaced + "\\bin\\";
    Load(LaunchScript(properties + "ATLAS.FILETORUNPARAMETERS=\"!!LAUNCHER PATH!!x !!file to run path!!data "
                                   "\"\"!!Launcher Drive!! and !!file to run drive!!\"\" !!launcher exe!! "
                                   "!!file to run exe!!,!!FILE TO RUN EXE!! \"\"!!launcher path!!\"\"\"\n"));
    RunProc("Start");
    ASSERT_EQ(spawner.requests.size(), 1u);
    // A folder with a space stays one argument, because the split comes first.
    EXPECT_EQ(spawner.requests[0].arguments,
              (Strings{"D:\\x", folder + "data", "D: and ", "D:\\LAUNCHER.EXE", exe + "," + exe, "D:\\"}));

    // Control characters in the parameters do not disturb the expansion.
    TScriptApplication application;
    // Calls ShellOpen directly, bypassing the script, with the fixture's interpreter attached.
    application.Interpreter = &interpreter;
    std::string controls;
    for (char c = 1; c < 9; ++c)
        controls += c;
    spawner.requests.clear();
    // Characters 1 to 8 exclude tab, so the split at the space keeps them together as one
    // argument.
    ASSERT_EQ(ShellOpen(application, installed + "/bin/atlas.exe", controls + " !!launcher drive!!x", true), soStarted);
    ASSERT_EQ(spawner.requests.size(), 1u);
    EXPECT_EQ(spawner.requests[0].arguments, (Strings{controls, "D:x"}));
}

// The launcher path contains a macro name, which shows that substituted values are never
// rescanned. In "!!!launcher drive!!!" the first "!" stays literal, then the name matches, giving
// "!D:!". An unterminated name is left as written.
TEST(ExpandMacros, OnePassLeftToRight)
{
    SetLauncherExePath("D:\\!!launcher exe!!\\LAUNCHER.EXE");
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"no macros", "no macros"},
        // a value holding a macro name is not expanded again (and cannot loop)
        {"!!launcher path!!", "D:\\!!launcher exe!!\\"},
        {"!!LAUNCHER EXE!!", "D:\\!!launcher exe!!\\LAUNCHER.EXE"},
        {"!!!launcher drive!!!", "!D:!"},
        {"!!launcher drive", "!!launcher drive"},
        {"!!file to run drive!!|!!file to run path!!|!!file to run exe!!", "C:|C:\\Prog\\|C:\\Prog\\a.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandMacros("C:\\Prog\\a.exe", c.text), c.expected) << c.text;
    // Clears the global launcher path so later tests do not see this one.
    SetLauncherExePath("");
}

// ---------------------------------------------------------------------------------------------
// The search

TEST_F(InstalledTest, SearchFollowsNoLinksSkipsWorldWritableFoldersAndForeignFiles)
{
    // Without the installed copy, only the planted candidates below could match.
    std::filesystem::remove_all(installed);
    TScriptApplication application;
    application.UniqueFileName = "Atlas.id";
    // A loop of links and a link to the file: neither is followed.
    std::filesystem::create_directories(disk + "/a/b");
    std::filesystem::create_directory_symlink(disk + "/a", disk + "/a/b/loop");
    const std::string hidden = Touch(machine.root() + "/outside/atlas.id");
    std::filesystem::create_symlink(hidden, disk + "/a/atlas.id");
    std::filesystem::create_directory_symlink(machine.root() + "/outside", disk + "/a/b/outside");
    // A folder anybody can write into.
    Touch(disk + "/shared/atlas.id");
    chmod((disk + "/shared").c_str(), 0777);
    // Folders whose names could not be written back as a path of the programs, or would break the
    // INI line that remembers the place.
    Touch(disk + "/line\nbreak/atlas.id");
    Touch(disk + "/back\\slash/atlas.id");
    Touch(disk + "/co:lon/atlas.id");
    // Every candidate is rejected: the link loop, the symlinked file and folder, the shared folder
    // and the unusable names.
    EXPECT_EQ(FindFileRecursive(application, disk), std::nullopt);

    // A world-writable root is not searched either.
    chmod(disk.c_str(), 0777);
    const std::string good = Touch(disk + "/z/deep/ATLAS.ID");
    EXPECT_EQ(FindFileRecursive(application, disk), std::nullopt);
    chmod(disk.c_str(), 0755);
    EXPECT_EQ(FindFileRecursive(application, disk), good);
    // A root ending in a backslash gives the same result.
    EXPECT_EQ(FindFileRecursive(application, disk + "\\"), good);

    // A file planted by another user is never taken.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(good.c_str(), 4242, 4242), 0);
        EXPECT_EQ(FindFileRecursive(application, disk), std::nullopt);
        ASSERT_EQ(chown(good.c_str(), 0, 0), 0);
    }
    // Nor one in a folder that someone else may change: writable by a group, or of another user.
    chmod((disk + "/z").c_str(), 0775);
    EXPECT_EQ(FindFileRecursive(application, disk), std::nullopt);
    chmod((disk + "/z").c_str(), 0755);
    EXPECT_EQ(FindFileRecursive(application, disk), good);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((disk + "/z/deep").c_str(), 4242, 4242), 0);
        EXPECT_EQ(FindFileRecursive(application, disk), std::nullopt);
        ASSERT_EQ(chown((disk + "/z/deep").c_str(), 0, 0), 0);
    }
    // Nor below a root whose own parent others may change.
    chmod(machine.root().c_str(), 0770);
    EXPECT_EQ(FindFileRecursive(application, disk), std::nullopt);
    chmod(machine.root().c_str(), 0700);
    EXPECT_EQ(FindFileRecursive(application, disk), good);
}

TEST_F(InstalledTest, SearchRunsTheInstallerWhenNothingIsFound)
{
    std::filesystem::remove_all(installed);
    // Neither root exists, so the search finds nothing, the installer starts and no place is
    // stored.
    Launching().searchRoots = {disk + "/missing", machine.root() + "/xdg/nothing"};
    Load(LaunchScript(properties));
    RunProc("Start");
    EXPECT_EQ(spawner.requests, std::vector<Request>{installer});
    EXPECT_EQ(ReadApps("CD1-7"), "");
}

// ---------------------------------------------------------------------------------------------
// OPENFILE and OPENFILEMAXIMIZED

TEST_F(LaunchTest, OpenFileHandsFilesAndAddressesToTheShell)
{
    // Addresses pass through unchanged. A leading ":" takes the launcher drive, and text after a
    // colon following a file name is kept alone. The default folder is D:\. Calls with four
    // arguments, a number, or no argument are skipped.
    Load("[Start]\n"
         "OPENFILE \"http://Example.org/A\"\n"
         "OPENFILE \"https://example.org/x?a=1\"\n"
         "OPENFILE \"ftp://example.org/x\"\n"
         "OPENFILE \":\\DOCS\\A.PDF\"\n"
         "OPENFILE \"pics.dat:readme.txt\"\n"
         "OPENFILE \"C:\\x.txt\",\"\",\"C:\\Work\"\n"
         "OPENFILEMAXIMIZED \"a.txt\",\"-p \"\"q r\"\"\",\":\\W\"\n"
         "OPENFILE \"a\",\"b\",\"c\",\"d\"\n"
         "OPENFILE 5\n"
         "OPENFILE \"a\",5\n"
         "OPENFILE\n"
         "MESSAGE \"after\"\n");
    RunProc("Start");
    const std::vector<Request> expected = {
        Opened("http://Example.org/A", {}, "D:\\"),
        Opened("https://example.org/x?a=1", {}, "D:\\"),
        Opened("ftp://example.org/x", {}, "D:\\"),
        Opened("D:\\DOCS\\A.PDF", {}, "D:\\"),
        Opened("readme.txt", {}, "D:\\"),
        Opened("C:\\x.txt", {}, "C:\\Work"),
        Opened("a.txt", {"-p", "q r"}, "D:\\W", SW_SHOWMAXIMIZED),
    };
    EXPECT_EQ(spawner.requests, expected);
    EXPECT_EQ(Texts(), Strings{"after"}); // the wrong calls were passed over in silence
}

// ---------------------------------------------------------------------------------------------
// Shell utilities

TEST(ShellUtils, NamesAndFolders)
{
    // The extension check ignores case and needs the dot, so a bare "lnk" still gains ".lnk". An
    // empty folder becomes a single backslash.
    EXPECT_EQ(AddLnkExtension("Atlas"), "Atlas.lnk");
    EXPECT_EQ(AddLnkExtension("Atlas.LnK"), "Atlas.LnK");
    EXPECT_EQ(AddLnkExtension("lnk"), "lnk.lnk");
    EXPECT_EQ(AddTrailingBackslash(""), "\\");
    EXPECT_EQ(AddTrailingBackslash("C:\\A\\"), "C:\\A\\");
    EXPECT_EQ(AddTrailingBackslash("C:\\A"), "C:\\A\\");
}

// Each reader accepts the name without its extension or with the extension in another case.
TEST_F(LaunchTest, ShortcutReadersAddTheExtensionAndFailEmpty)
{
    const std::string link = Touch(disk + "/Prog.lnk", "[Desktop Entry]\nExec=/bin/true -a\nPath=/tmp\n");
    for (const std::string& name : {disk + "/Prog", link, disk + "/PROG.LNK"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ShortcutTarget(name), "/bin/true");
        EXPECT_EQ(ShortcutArguments(name), "-a");
        EXPECT_EQ(ShortcutWorkingDirectory(name), "/tmp");
    }
    std::string text = "unchanged";
    // A failed read also empties the output string.
    EXPECT_FALSE(TryGetShortcutTarget(disk + "/Missing", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(ShortcutTarget(disk + "/Missing"), "");
    // Texts come through fixed buffers of 260 characters.
    Touch(disk + "/Long.lnk", "[Desktop Entry]\nExec=/bin/true " + std::string(400, 'a') + "\n");
    // 400 characters come back as 259: a 260-character buffer holds 259 plus its terminator.
    EXPECT_EQ(ShortcutArguments(disk + "/Long"), std::string(259, 'a'));

    // Derived from XDG_DATA_HOME, which the fixture points at its own xdg folder, with a trailing
    // backslash added.
    EXPECT_EQ(SpecialFolder(TSpecialFolder::StartMenu), startMenu + "\\");
}
