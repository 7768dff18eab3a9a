// Start-up without windows: plnx.ini, the layout file, the application names and the save folder.
#include "atlas/start_up.h"

#include "atlas_fixture.h"
#include "platform/registry.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Turns layout text into a fresh tree for ReadAppSettings. The parse outcome is not checked, so
// the cases rely on text that ReadPG reads fully.
std::vector<PGObject> Parse(const char* text)
{
    std::vector<PGObject> tree;
    ReadPG(text, tree);
    return tree;
}

TEST(PathSettings, WithoutIniTheDefaultsHoldUpperCased)
{
    AtlasMachine machine;
    DataPaths paths;
    ReadPathSettings(paths, "plnx.ini");
    EXPECT_EQ(paths.CdPath, "D:\\");
    EXPECT_EQ(paths.HdPath, "C:\\PROGRAM FILES\\OKLAMO SOFTWARE\\");
    EXPECT_EQ(paths.UrlPath, "C:\\PROGRAM%20FILES\\OKLAMO%20SOFTWARE\\");
}

TEST(PathSettings, IniInTheCurrentFolderSetsTheHardDiskAndItsUrlForm)
{
    AtlasMachine machine;
    // The section and key are written in mixed case with \r\n line ends. Each value comes back
    // upper-cased, and only HdPath gets a %20 form in UrlPath.
    AtlasMachine::Write(machine.currentFolder(), "PLNX.INI", "[Path]\r\nhdpath=E:\\My Atlas\\\r\ncdpath=f:\\cd\\\r\n");
    DataPaths paths;
    ReadPathSettings(paths, "plnx.ini");
    EXPECT_EQ(paths.HdPath, "E:\\MY ATLAS\\");
    EXPECT_EQ(paths.UrlPath, "E:\\MY%20ATLAS\\");
    EXPECT_EQ(paths.CdPath, "F:\\CD\\");
}

TEST(PathSettings, LongValuesAreCutToTheBuffer)
{
    AtlasMachine machine;
    AtlasMachine::Write(machine.currentFolder(), "plnx.ini", "[PATH]\nHDPATH=" + std::string(400, 'a') + "\n");
    DataPaths paths;
    ReadPathSettings(paths, "plnx.ini");
    // A 400-character value keeps its first 254 characters, upper-cased. It has no spaces, so
    // UrlPath equals HdPath.
    EXPECT_EQ(paths.HdPath, std::string(254, 'A'));
    EXPECT_EQ(paths.UrlPath, paths.HdPath);
}

TEST(LayoutFile, MissingEmptyAndBrokenFilesGiveTheirMessages)
{
    AtlasMachine machine;
    DataPaths paths;
    paths.HdPath = "C:\\ATLAS\\";
    paths.UrlPath = paths.HdPath;
    std::vector<PGObject> tree;
    std::string message;

    // With no layout file anywhere, the message quotes the name as passed, keeping its mixed case.
    EXPECT_FALSE(LoadLayoutFile(paths, "LayOut.txt", tree, message));
    EXPECT_EQ(message, "Layout file \"LayOut.txt\" not found");

    // The lookup ignores case: "layout.TXT" on the D drive is found for "LayOut.txt", yet an empty
    // file still gives the not-found message.
    AtlasMachine::Write(machine.dDrive(), "layout.TXT", "");
    message.clear();
    EXPECT_FALSE(LoadLayoutFile(paths, "LayOut.txt", tree, message));
    EXPECT_EQ(message, "Layout file \"LayOut.txt\" not found") << "an empty file is not a parse error";

    // The unclosed PANE( on the third line is reported at row 3, so rows count from 1, and the
    // message ends in a newline.
    AtlasMachine::Write(machine.dDrive(), "layout.TXT", "LAYOUT(NAME=MAIN)\n{\n PANE(TYPE=GLOBE;\n}\n");
    EXPECT_FALSE(LoadLayoutFile(paths, "LayOut.txt", tree, message));
    EXPECT_NE(message.find(" at row 3\n"), std::string::npos) << message;
    EXPECT_EQ(message.back(), '\n');
}

TEST(LayoutFile, TheHardDiskCopyWinsOverTheCdAndTheCurrentFolder)
{
    AtlasMachine machine;
    DataPaths paths;
    paths.HdPath = "C:\\ATLAS\\";
    paths.UrlPath = paths.HdPath;
    // With no copy on either drive, the file in the current folder is read.
    AtlasMachine::Write(machine.currentFolder(), "LayOut.txt", "HERE(WHERE=CWD);");
    std::vector<PGObject> tree;
    std::string message;
    ASSERT_TRUE(LoadLayoutFile(paths, "LayOut.txt", tree, message)) << message;
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(FindPGParam(tree[0], "WHERE")->strValue, "CWD");

    AtlasMachine::Write(machine.dDrive(), "LAYOUT.TXT", "HERE(WHERE=CD);");
    AtlasMachine::Write(machine.cDrive(), "atlas/Layout.Txt", "HERE(WHERE=HD);");
    tree.clear();
    ASSERT_TRUE(LoadLayoutFile(paths, "LayOut.txt", tree, message)) << message;
    EXPECT_EQ(FindPGParam(tree[0], "WHERE")->strValue, "HD");
}

// Keywords match in any case, and names are upper-cased, while the defaults are oklamo, orvisto
// and FALSE. A numeric NAME is ignored, and USER_DATA_COMMON is TRUE only for the text true,
// quoted or not. For repeated blocks the last valid one wins: COMPANY(NAME=1) is skipped, so
// Company(Name=c) gives C, and a later FALSE turns common off again.
TEST(AppSettings, CompanyApplicationAndCommonFlag)
{
    struct Case {
        const char* layout;
        const char* company;
        const char* application;
        BOOL common;
    } cases[] = {
        {"LAYOUT(NAME=MAIN){PANE(TYPE=GLOBE);}", "oklamo", "orvisto", FALSE},
        {"COMPANY(NAME=\"Acme\");", "ACME", "orvisto", FALSE},
        {"APPLICATION(NAME=Globe, USER_DATA_COMMON=\"true\");", "oklamo", "GLOBE", TRUE},
        {"APPLICATION(USER_DATA_COMMON=1);", "oklamo", "orvisto", FALSE},
        {"APPLICATION(NAME=5, USER_DATA_COMMON=yes);", "oklamo", "orvisto", FALSE},
        {"application(name=a); APPLICATION(NAME=b, USER_DATA_COMMON=TRUE); COMPANY(NAME=1); Company(Name=c);", "C", "B",
         TRUE},
        {"APPLICATION(USER_DATA_COMMON=TRUE); APPLICATION(USER_DATA_COMMON=FALSE);", "oklamo", "orvisto", FALSE},
        // Names that would lead out of the per-user data folder keep only their last element.
        {"COMPANY(NAME=\"..\\\\..\\\\.config/autostart\"); APPLICATION(NAME=\"C:x\");", "AUTOSTART", "X", FALSE},
        {"COMPANY(NAME=\"..\"); APPLICATION(NAME=\"a/..\");", "oklamo", "orvisto", FALSE},
    };
    for (const Case& c : cases) {
        // The starting values all differ from the defaults, so a default seen in a result must
        // have been written by ReadAppSettings.
        std::string company = "x";
        std::string application = "y";
        BOOL common = TRUE;
        ReadAppSettings(Parse(c.layout), company, application, common);
        EXPECT_EQ(company, c.company) << c.layout;
        EXPECT_EQ(application, c.application) << c.layout;
        EXPECT_EQ(common, c.common) << c.layout;
    }
}

// Stores savepath under the key with the given type and raw bytes, so a test can give a value with
// or without a terminator, or of a non-text type. The key is created when missing.
void SetSavePath(DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Marlowby Software\\Farwander", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "savepath", 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    RegCloseKey(key);
}

class SaveFolderTest : public ::testing::Test {
protected:
    // Each test gets its own existing data home under the machine root. The destructor unsets the
    // variable so later tests do not see it.
    SaveFolderTest()
    {
        xdg_ = machine_.machine().root() + "/xdg";
        std::filesystem::create_directories(xdg_);
        ::setenv("XDG_DATA_HOME", xdg_.c_str(), 1);
    }
    ~SaveFolderTest() override { ::unsetenv("XDG_DATA_HOME"); }

    AtlasMachine machine_;
    std::string xdg_;
    DataPaths paths_;
    std::string error_;
};

TEST_F(SaveFolderTest, RegistrySavePathIsTheFolderWithABackslash)
{
    // The bytes are raw, so the terminator is added by hand. The folder gets a trailing backslash
    // and is created on the D drive.
    SetSavePath(REG_SZ, std::string("D:\\Data") + '\0');
    ASSERT_TRUE(SettleSaveFolder(paths_, "oklamo", "orvisto", FALSE, error_)) << error_;
    EXPECT_EQ(paths_.SaveFolder, "D:\\Data\\");
    EXPECT_TRUE(std::filesystem::is_directory(machine_.dDrive() + "/Data"));
}

TEST_F(SaveFolderTest, RegistrySavePathWithAMissingParentFailsAlsoForCommon)
{
    // Only the registry's folder itself is made, never its parents.
    SetSavePath(REG_SZ, std::string("D:\\No\\Data\\") + '\0');
    // The registry folder is used whatever the common flag is, so both flags fail alike. The error
    // is the system text, a blank line, then the folder in host form with forward slashes and no
    // trailing separator.
    for (BOOL common : {FALSE, TRUE}) {
        EXPECT_FALSE(SettleSaveFolder(paths_, "oklamo", "orvisto", common, error_));
        EXPECT_EQ(error_, "The system cannot find the path specified.\n\nSave folder: " + machine_.dDrive() +
                              "/No/Data")
            << common;
    }
    EXPECT_FALSE(std::filesystem::exists(machine_.dDrive() + "/No"));
}

TEST_F(SaveFolderTest, SavePathsOfAnyLengthAndWithoutTerminatorAreTakenWhole)
{
    // A 5000-character value is read whole and gets a backslash added.
    std::string longFolder = "D:\\" + std::string(5000, 'x');
    SetSavePath(REG_SZ, longFolder + '\0');
    EXPECT_EQ(ReadSavePathFromRegistry(), longFolder + "\\");
    // A value stored without a terminator and ending in '/' comes back unchanged.
    SetSavePath(REG_SZ, "D:\\Data/");
    EXPECT_EQ(ReadSavePathFromRegistry(), "D:\\Data/");
    // For REG_EXPAND_SZ the value ends at the first NUL, so "D:\a" is read and then gets a
    // backslash.
    SetSavePath(REG_EXPAND_SZ, std::string("D:\\a\0b", 7));
    EXPECT_EQ(ReadSavePathFromRegistry(), "D:\\a\\");
}

TEST_F(SaveFolderTest, EmptyOrNonTextSavePathCountsAsMissing)
{
    // A lone NUL, a DWORD value and zero bytes each read as an empty save path, so the last one
    // leaves SettleSaveFolder to use the per-user data home.
    for (auto [type, bytes] : {std::pair<DWORD, std::string>{REG_SZ, std::string(1, '\0')},
                               std::pair<DWORD, std::string>{REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
                               std::pair<DWORD, std::string>{REG_SZ, std::string()}}) {
        SetSavePath(type, bytes);
        EXPECT_EQ(ReadSavePathFromRegistry(), "") << type;
    }
    ASSERT_TRUE(SettleSaveFolder(paths_, "ACME", "orvisto", FALSE, error_)) << error_;
    // The per-user folder is the data home, then the company and application exactly as passed,
    // without upper-casing.
    EXPECT_EQ(paths_.SaveFolder, xdg_ + "\\ACME\\orvisto\\");
    EXPECT_TRUE(std::filesystem::is_directory(xdg_ + "/ACME/orvisto"));
}

TEST_F(SaveFolderTest, CommonFolderLivesInTheMachineFolder)
{
    ASSERT_TRUE(SettleSaveFolder(paths_, "oklamo", "orvisto", TRUE, error_)) << error_;
    // With common set and no registry path, the folder lies under common in the machine folder.
    EXPECT_EQ(paths_.SaveFolder, machine_.machine().machineDir() + "/common\\oklamo\\orvisto\\");
    EXPECT_TRUE(std::filesystem::is_directory(machine_.machine().machineDir() + "/common/oklamo/orvisto"));
}

TEST_F(SaveFolderTest, AMissingDataHomeIsMadeForItsUserAlone)
{
    // A fresh account: neither the data home nor its parents exist yet.
    ::setenv("XDG_DATA_HOME", (xdg_ + "/new/share").c_str(), 1);
    ASSERT_TRUE(SettleSaveFolder(paths_, "oklamo", "orvisto", FALSE, error_)) << error_;
    EXPECT_EQ(paths_.SaveFolder, xdg_ + "/new/share\\oklamo\\orvisto\\");
    EXPECT_TRUE(std::filesystem::is_directory(xdg_ + "/new/share/oklamo/orvisto"));
    // Each level made for a missing data home gets mode 0700, not the process's usual mode.
    for (const char* level : {"/new", "/new/share"}) {
        struct stat st;
        ASSERT_EQ(::stat((xdg_ + level).c_str(), &st), 0) << level;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
    }
}

TEST_F(SaveFolderTest, WithoutXdgDataHomeTheHomesLocalShareIsUsed)
{
    std::string home = machine_.machine().root() + "/home";
    std::filesystem::create_directories(home);
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    // Both an unset and a relative XDG_DATA_HOME fall back to .local/share under HOME.
    for (const char* xdg : {"", "relative/share"}) {
        if (*xdg)
            ::setenv("XDG_DATA_HOME", xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        EXPECT_TRUE(SettleSaveFolder(paths_, "oklamo", "orvisto", FALSE, error_)) << error_;
        EXPECT_EQ(paths_.SaveFolder, home + "/.local/share\\oklamo\\orvisto\\") << xdg;
    }
    struct stat st;
    ASSERT_EQ(::stat((home + "/.local/share").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(SaveFolderTest, ADataHomeThatCannotBeMadeNamesTheFolder)
{
    // A file stands where a folder of the data home must go, so the error names the data home
    // path.
    AtlasMachine::Write(xdg_, "file", "not a folder");
    ::setenv("XDG_DATA_HOME", (xdg_ + "/file/share").c_str(), 1);
    EXPECT_FALSE(SettleSaveFolder(paths_, "oklamo", "orvisto", FALSE, error_));
    EXPECT_EQ(error_, "The system cannot find the path specified.\n\nSave folder: " + xdg_ + "/file/share");
}

TEST_F(SaveFolderTest, CommonFailingFallsBackToThePerUserFolder)
{
    std::vector<int> asked;
    SaveFolderServices services;
    // The hook fails only for the common folder and passes every other request to the real lookup.
    // This shows that a failed common folder leads to asking for the per-user one next.
    services.shellFolder = [&](char* buffer, int size, int folder) {
        asked.push_back(folder);
        if (folder == CSIDL_COMMON_APPDATA)
            return kShellFolderFailed;
        return GetShellFolderPath(buffer, size, folder);
    };
    ASSERT_TRUE(SettleSaveFolder(paths_, "oklamo", "orvisto", TRUE, error_, services)) << error_;
    EXPECT_EQ(asked, (std::vector<int>{CSIDL_COMMON_APPDATA, CSIDL_APPDATA}));
    EXPECT_EQ(paths_.SaveFolder, xdg_ + "\\oklamo\\orvisto\\");
}

TEST_F(SaveFolderTest, FailuresReportTheirCodesAndTexts)
{
    SaveFolderServices services;
    // A shell lookup failing with no code of its own gives the unknown-error form. In parentheses
    // is the low 16 bits in decimal: 0x4005 = 16389.
    services.shellFolder = [](char*, int, int) { return kShellFolderFailed; };
    EXPECT_FALSE(SettleSaveFolder(paths_, "oklamo", "orvisto", FALSE, error_, services));
    EXPECT_EQ(error_, "Unknown error 0x80004005 (16389)");

    std::vector<std::string> created;
    services = {};
    // Folders are made in order: the data home, the company folder, then the application folder,
    // each in backslash form. Failing the third makes the error name the application folder in
    // slash form.
    services.createFolder = [&](const std::string& path) -> DWORD {
        created.push_back(path);
        return created.size() == 3 ? ERROR_ACCESS_DENIED : 0;
    };
    EXPECT_FALSE(SettleSaveFolder(paths_, "oklamo", "orvisto", FALSE, error_, services));
    EXPECT_EQ(created, (std::vector<std::string>{xdg_, xdg_ + "\\oklamo\\", xdg_ + "\\oklamo\\orvisto\\"}));
    EXPECT_EQ(error_, GetSystemErrorText(ERROR_ACCESS_DENIED) + "\n\nSave folder: " + xdg_ + "/oklamo/orvisto");
    // The system text is stripped of carriage returns before it is joined into the message.
    EXPECT_EQ(error_.find('\r'), std::string::npos);
}

TEST(SystemErrorText, KnownCodesHaveTheSystemTextOthersTheUnknownForm)
{
    EXPECT_EQ(GetSystemErrorText(ERROR_PATH_NOT_FOUND), "The system cannot find the path specified.");
    // The same form holds here, with 0x5678 = 22136.
    EXPECT_EQ(GetSystemErrorText(0x12345678), "Unknown error 0x12345678 (22136)");
}

} // namespace
