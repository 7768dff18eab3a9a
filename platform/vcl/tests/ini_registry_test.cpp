// TIniFile and TRegistry over the base layer's profile and registry functions.
#include "platform/vcl/inifiles.h"
#include "platform/vcl/registry.h"

#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// ReadBool treats any integer other than zero as true, including " 2 " with blanks and -1. Zero is
// false. Text that is not a number, an empty value, or a missing key gives the default. Section
// names match without regard to case, as "s" finds "[S]".
TEST(IniFile, BooleansAreNumbersOtherThanZeroAndTextThatIsNoNumberGivesTheDefault)
{
    TestMachine machine;
    const std::string path = machine.write("a.ini", "[S]\nOne=1\nTwo= 2 \nZero=0\nWord=yes\nEmpty=\nMinus=-1\n");
    TIniFile ini(path);
    struct Case {
        const char* key;
        bool withFalse, withTrue;
    };
    const Case cases[] = {{"One", true, true},    {"Two", true, true},   {"Zero", false, false},  {"Word", false, true},
                          {"Empty", false, true}, {"Minus", true, true}, {"Missing", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadBool("S", c.key, false), c.withFalse);
        EXPECT_EQ(ini.ReadBool("s", c.key, true), c.withTrue);
    }
    EXPECT_EQ(ini.ReadString("S", "Word", "x"), "yes");
    EXPECT_EQ(ini.ReadString("T", "Word", "x"), "x");
}

// Each write is in the file text at once, with booleans stored as 1 and 0. The existing entry A=1
// is kept, and a fresh TIniFile reads the new value back. Writing beside a missing folder neither
// throws nor stores anything.
TEST(IniFile, WritesReachTheFileAtOnceAndFailuresAreDropped)
{
    TestMachine machine;
    const std::string path = machine.write("b.ini", "[Keep]\nA=1\n");
    TIniFile ini(path);
    ini.WriteBool("INSTALLED", "IE5", true);
    ini.WriteBool("INSTALLED", "DIRECTX6", false);
    ini.WriteString("TORMEL", "Status", "Registered");
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_NE(text.str().find("IE5=1"), std::string::npos);
    EXPECT_NE(text.str().find("DIRECTX6=0"), std::string::npos);
    EXPECT_NE(text.str().find("A=1"), std::string::npos);
    EXPECT_EQ(TIniFile(path).ReadString("TORMEL", "Status", ""), "Registered");

    // A file in a folder that does not exist cannot be written: nothing is raised.
    TIniFile nowhere(machine.dataDir() + "/missing/folder/c.ini");
    EXPECT_NO_THROW(nowhere.WriteBool("S", "K", true));
    EXPECT_FALSE(nowhere.ReadBool("S", "K", false));
}

TEST(Registry, ReadOnlyOpenWithoutCreatingAndStringValuesOnly)
{
    TestMachine machine;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Product", &key), ERROR_SUCCESS);
    const char path[] = "C:\\Product\\run.exe";
    // sizeof path includes the terminating zero, so the whole string is stored as the unnamed
    // value.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
    DWORD number = 5;
    RegSetValueExA(key, "count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);

    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    // A missing key fails to open in both modes, and the direct RegOpenKeyExA check shows that
    // neither attempt created it.
    EXPECT_FALSE(registry.OpenKeyReadOnly("SOFTWARE\\Missing"));
    EXPECT_FALSE(registry.OpenKey("SOFTWARE\\Missing", false));
    HKEY probe = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", 0, KEY_READ, &probe), ERROR_SUCCESS);

    // Key paths match without regard to case. ReadString("") reads the unnamed value, and an
    // absent value gives an empty string. A DWORD value exists, but reading it as a string throws.
    ASSERT_TRUE(registry.OpenKeyReadOnly("software\\product"));
    EXPECT_EQ(registry.ReadString(""), path);
    EXPECT_EQ(registry.ReadString("absent"), "");
    EXPECT_TRUE(registry.ValueExists("count"));
    EXPECT_THROW(registry.ReadString("count"), ERegistryException);

    // Another root sees nothing of it.
    TRegistry user;
    EXPECT_FALSE(user.OpenKeyReadOnly("SOFTWARE\\Product"));
}
