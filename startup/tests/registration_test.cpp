// The control file's registration with five kinds of file.
#include "startup/registration.h"

#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(Registration, FiveFilesGiveTheFourStatusTexts)
{
    TestMachine machine;
    struct Case {
        const char* what;
        const char* source;  // a built file to copy, or null
        const char* content; // else the file's content, or null for no file
        const char* status;
    };
    const Case cases[] = {
        {"the real control", TORMEL_PATH, nullptr, "Registered"},
        {"a failing registration", TORMEL_FAILING_PATH, nullptr, "Registeration failed"},
        {"no registration entry", TORMEL_NO_EXPORT_PATH, nullptr, "No address for DllRegisterServer"},
        {"no file", nullptr, nullptr, "No handle for OCX"},
        {"a text file", nullptr, "not a shared object\n", "No handle for OCX"},
        {"an empty file", nullptr, "", "No handle for OCX"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own per case: a shared object once loaded stays known by its path.
        const std::string folder = machine.dataDir() + "/case" + std::to_string(index++);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/TORMEL.OCX";
        if (c.source)
            std::filesystem::copy_file(c.source, path);
        if (c.content)
            std::ofstream(path) << c.content;
        EXPECT_EQ(startup::RegisterControlFile(path), c.status);
    }
    // A folder in the control's place does not load either.
    std::filesystem::create_directories(machine.dataDir() + "/folder/TORMEL.OCX");
    EXPECT_EQ(startup::RegisterControlFile(machine.dataDir() + "/folder/TORMEL.OCX"), "No handle for OCX");

    // The real control left its key behind.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Tormel.Control", 0, KEY_READ, &key), ERROR_SUCCESS);
    if (key)
        RegCloseKey(key);
}
