// autorun: the installed product or the setup program, the warning, the working folder, the wait.
#include "startup/autorun_form.h"

#include "startup_fixture.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/winerror.h"

#include <cstring>
#include <unistd.h>

namespace {

// The fixture restores the working folder that each test started in.
class Autorun : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        char buffer[4096];
        ASSERT_TRUE(getcwd(buffer, sizeof buffer));
        startFolder = buffer;
    }
    void TearDown() override
    {
        // autorun changes the current folder for the installed program; the next test starts afresh.
        ASSERT_EQ(chdir(startFolder.c_str()), 0);
        StartupFixture::TearDown();
    }
    void SetProduct(const std::string& program, const std::string& folder)
    {
        HKEY k = nullptr;
        // FormShow reads the key's default value as the program and "path" as its folder.
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Sample\\Atlas", &k), ERROR_SUCCESS);
        RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                       DWORD(program.size() + 1));
        RegSetValueExA(k, "path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), DWORD(folder.size() + 1));
        RegCloseKey(k);
    }

    std::string startFolder;
};

} // namespace

// Each case differs in the INI text, the product key and which of the two programs exist. It
// checks the warning, how many programs are started and in which folder.
TEST_F(Autorun, StartsTheInstalledProgramElseTheSetupAndWarnsAboutMissingFiles)
{
    const std::string installed = machine.dataDir() + "/installed";
    std::filesystem::create_directories(installed);
    struct Case {
        const char* what;
        const char* ini;
        bool productKey;
        bool installedExists;
        bool setupExists;
        std::string warning;   // the whole warning text, empty for none
        std::string startedIn; // the started program's working folder, empty for no start
        bool startedInstalled;
    };
    const Case cases[] = {
        {"no registry key: the setup", "[Application]\nRegKey=SOFTWARE\\Sample\\Atlas\n[Setup]\nRun=SETUP.EXE\n", false,
         false, true, "", startFolder, false},
        {"an installed program: started in its folder",
         "[Application]\nRegKey=SOFTWARE\\Sample\\Atlas\n[Setup]\nRun=SETUP.EXE\n", true, true, true, "", installed,
         true},
        {"an installed program that is gone: the setup",
         "[Application]\nRegKey=SOFTWARE\\Sample\\Atlas\n[Setup]\nRun=SETUP.EXE\n", true, false, true, "", startFolder,
         false},
        {"neither exists: the warning names the setup",
         "[Application]\nRegKey=SOFTWARE\\Sample\\Atlas\n[Setup]\nRun=SETUP.EXE\n", false, false, false,
         "Cannot find file D:\\SETUP.EXE", "", false},
        {"an empty setup entry: the warning names the folder", "", false, false, false, "Cannot find file D:\\", "",
         false},
    };
    // Each case starts from the same state: the working folder, the drive map, the registry key,
    // the record file, both programs and the dialogs are all reset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chdir(startFolder.c_str()), 0);
        // With the drives cleared, ProgramFolder maps the program folder to D: again.
        paths::ResetDrives();
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Sample\\Atlas");
        std::filesystem::remove(recordFile());
        std::filesystem::remove(programDir() + "/SETUP.EXE");
        std::filesystem::remove(installed + "/atlas");
        dialogs.clear();
        // An empty INI text leaves RegKey and Run empty, so the command is the folder alone.
        WriteProgramFile("Autorun.INI", c.ini);
        if (c.setupExists)
            PlaceRecorder(programDir() + "/SETUP.EXE");
        if (c.installedExists)
            PlaceRecorder(installed + "/atlas");
        if (c.productKey)
            SetProduct(installed + "/atlas", installed);

        // A program path inside programDir() makes ProgramFolder return "D:\".
        auto* form = new autorun::TStartUpForm(Application, programDir() + "/autorun");
        Application->SetMainForm(form);
        form->DoCreate();
        EXPECT_EQ(form->ProgramDir, "D:\\");
        const DWORD before = GetTickCount();
        // Show runs FormShow, which closes the form and pumps for 3000 ms, so Show returns only
        // after the wait. Up to 10 ms more is allowed.
        form->Show();
        const uint32_t waited = uint32_t(GetTickCount() - before);
        EXPECT_GE(waited, 3000u);
        EXPECT_LE(waited, 3010u);
        // The main form's close ends the application.
        EXPECT_TRUE(Application->Terminated());
        EXPECT_FALSE(form->HasIniFile());
        if (c.warning.empty()) {
            EXPECT_TRUE(dialogs.empty());
        } else {
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].kind, TDialogKind::Warning);
            EXPECT_EQ(dialogs[0].text, c.warning);
        }
        const std::vector<std::string> starts = Starts(c.startedIn.empty() ? 0 : 1);
        // When neither program exists, the warning is shown but nothing is recorded as started.
        if (c.startedIn.empty()) {
            EXPECT_TRUE(starts.empty());
        } else {
            ASSERT_EQ(starts.size(), 1u);
            // The installed program starts in its own folder. The setup starts in the test's start
            // folder, since only the installed branch changes the working folder.
            EXPECT_NE(starts[0].find("|cwd=" + c.startedIn), std::string::npos) << starts[0];
            EXPECT_EQ(starts[0].find("/atlas|") != std::string::npos, c.startedInstalled) << starts[0];
        }
        NextRun();
    }
}
