// Version texts to numbers, with both decimal separators, and the registry reading around it.
#include "startup/version.h"

#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// `version` is the registry text, `text` is the number text built from it, and the two doubles are
// what that text reads as with ',' and with '.'.
struct VersionCase {
    const char* what;
    std::string version;
    std::string text;
    double withComma; // -1 means "needed"
    double withPoint;
};

// 35 characters, longer than the 30 that each part is cut to.
const std::string kLong(35, '7');

// For example, "4.72.3110.8" keeps the first part, adds a comma and glues "72" to "3110", giving
// "4,723110". That reads as 4.72311 with ',' and is no number with '.', so -1. In the cut case
// both 35-character parts keep 30 sevens, and "1,777…7" equals 16/9.
const VersionCase kCases[] = {
    {"four parts glue the third to the second", "4.72.3110.8", "4,723110", 4.72311, -1.0},
    {"an older browser", "4.71.1712.6", "4,711712", 4.711712, -1.0},
    {"leading zeros keep the value", "4.07.00.0700", "4,0700", 4.07, -1.0},
    {"three parts keep the second", "6.1.2", "6,1", 6.1, -1.0},
    {"one point keeps the whole number only", "5.5", "5", 5.0, 5.0},
    {"no point is the text itself", "7", "7", 7.0, 7.0},
    {"an empty text reads as one", "", "1,0", 1.0, -1.0},
    {"parts are cut at 30 characters", "1." + kLong + "." + kLong + ".9", "1," + std::string(60, '7'), 16.0 / 9.0,
     -1.0},
    {"empty parts", "4..", "4,", 4.0, -1.0},
    {"letters are no number", "4.7a.1", "4,7a", -1.0, -1.0},
    {"a sign inside is no number", "4.-7.1", "4,-7", -1.0, -1.0},
    {"many points", "1.2.3.4.5.6.7", "1,23", 1.23, -1.0},
    {"a point separator in the first part", "a.b.c.d", "a,bc", -1.0, -1.0},
};

} // namespace

TEST(Version, TextsBecomeNumbersWithTheLocaleSeparator)
{
    for (const VersionCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(startup::VersionNumberText(c.version), c.text);
        EXPECT_DOUBLE_EQ(startup::VersionNumber(c.version, ','), c.withComma);
        EXPECT_DOUBLE_EQ(startup::VersionNumber(c.version, '.'), c.withPoint);
    }
}

// The comparison checks that equal versions are not read a hair below the limits 4.07 and 4.72,
// while an older version such as 4.71 still falls below 4.72.
TEST(Version, TheConversionRoundsSoEqualVersionsAreNotBelowTheLimit)
{
    // 4.0700 must not come out a hair below 4.07, nor 4.72311 below 4.72.
    EXPECT_FALSE(startup::VersionNumber("4.07.00.0700", ',') < 4.07);
    EXPECT_FALSE(startup::VersionNumber("4.72.3110.8", ',') < 4.72);
    EXPECT_TRUE(startup::VersionNumber("4.71.1712.6", ',') < 4.72);
}

namespace {
// Writes "Version" with any registry type and raw bytes, so values that are not text can be
// tested.
void SetVersion(const char* key, DWORD type, const void* data, DWORD size)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &k), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, "Version", 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
}
} // namespace

// Only a REG_SZ value is read as a version. A REG_DWORD value or a missing key gives -1, meaning
// needed. A key without the value reads as "1,0", which is 1.0 with ',' and no number with '.'.
TEST(Version, RegistryValuesOfOtherTypesAndMissingKeysCountAsNeeded)
{
    TestMachine machine;
    const char* text = "4.72.3110.8";
    SetVersion("SOFTWARE\\Microsoft\\Internet Explorer", REG_SZ, text, DWORD(std::strlen(text) + 1));
    DWORD number = 7;
    SetVersion("SOFTWARE\\Microsoft\\DirectX", REG_DWORD, &number, sizeof number);
    HKEY empty = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Empty", &empty), ERROR_SUCCESS);
    RegCloseKey(empty);

    EXPECT_DOUBLE_EQ(startup::ReadRegistryVersion("SOFTWARE\\Microsoft\\Internet Explorer", ','), 4.72311);
    EXPECT_DOUBLE_EQ(startup::ReadRegistryVersion("SOFTWARE\\Microsoft\\Internet Explorer", '.'), -1.0);
    EXPECT_DOUBLE_EQ(startup::ReadRegistryVersion("SOFTWARE\\Microsoft\\DirectX", ','), -1.0);
    EXPECT_DOUBLE_EQ(startup::ReadRegistryVersion("SOFTWARE\\Missing", ','), -1.0);
    // A key without the value reads as "1,0".
    EXPECT_DOUBLE_EQ(startup::ReadRegistryVersion("SOFTWARE\\Empty", ','), 1.0);
    EXPECT_DOUBLE_EQ(startup::ReadRegistryVersion("SOFTWARE\\Empty", '.'), -1.0);
}
