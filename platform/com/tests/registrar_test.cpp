/*
 * Tests the registry-script registrar against the registry of a TestMachine fixture.
 * RegisterScript and UnregisterScript apply a brace-nested script of root keys, named keys, typed
 * values and NoRemove, ForceRemove and Delete flags, with %NAME% text filled in from a
 * ScriptReplacements table. Value and Exists read the results back through the registry API. Other
 * tests check that malformed scripts leave the registry dump unchanged, that CheckRegistryScript
 * limits nesting depth and writes nothing, and that RegisterTypeLibrary and UnregisterTypeLibrary
 * write and remove TypeLib and Interface keys built from a TypeLibraryDesc.
 */
#include "platform/com.h"
#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

namespace {

// Reads one value as text. A null name reads the default value. A REG_SZ is cut at its first NUL,
// a 4-byte REG_DWORD becomes "dword:<n>", and any other type becomes "bytes:<size>". "<no key>"
// and "<no value>" mark a missing key or value.
std::string Value(HKEY root, const std::string& key, const char* name = nullptr)
{
    HKEY k = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<no key>";
    DWORD type = 0, size = 0;
    std::string out = "<no value>";
    // The first query passes no buffer, which returns only the type and byte size; the second
    // query fills a buffer of exactly that size.
    if (RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string data(size, '\0');
        RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        // The reported size includes the terminating NUL, so "Apartment" arrives as ten bytes and
        // find('\0') trims it.
        if (type == REG_SZ)
            out = data.substr(0, data.find('\0'));
        else if (type == REG_DWORD && size == 4) {
            uint32_t d;
            std::memcpy(&d, data.data(), 4);
            out = "dword:" + std::to_string(d);
        } else {
            out = "bytes:" + std::to_string(size);
        }
    }
    RegCloseKey(k);
    return out;
}

// A key counts as present when it opens, even if it has no default value.
bool Exists(HKEY root, const std::string& key) { return Value(root, key) != "<no key>"; }

class RegistrarTest : public ::testing::Test {
protected:
    TestMachine machine_;
    // Every %MODULE% in a script becomes this path; the tests expect it verbatim in InprocServer32
    // and ToolboxBitmap32.
    com::ScriptReplacements table_ = {{"MODULE", "/opt/atlas/lib/zeq.so"}};
};

// Each construct the tests check appears here: a doubled quote in a name ('It''s quoted' becomes
// It's quoted), %% for a literal percent, a hex d value ('0x10' reads back as dword:16), a b value
// of hex pairs ('00FF10' is 3 bytes), and val lines that set named values rather than making
// subkeys.
const char kScript[] = R"(
HKCR
{
    Sample.Thing.1 = s 'Thing Class'
    {
        CLSID = s '{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}'
    }
    NoRemove CLSID
    {
        ForceRemove {6CB53B30-3BF1-11D2-AF7A-0040D00029BC} = s 'Thing Class'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ToolboxBitmap32 = s '%MODULE%, 101'
            'It''s quoted' = s '100%%'
            Flags = d '0x10'
            {
                val Small = d '7'
                val Blob = b '00FF10'
            }
        }
    }
}
HKLM
{
    NoRemove SOFTWARE
    {
        Delete Obsolete
    }
}
)";

TEST_F(RegistrarTest, WritesKeysValuesAndReplacements)
{
    HKEY k = nullptr;
    // SOFTWARE\Obsolete gets a subkey first, so the Delete line has to remove a key that is not
    // empty.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Obsolete\\Deep", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    std::string error;
    ASSERT_EQ(com::RegisterScript(kScript, table_, &error), S_OK) << error;
    const std::string clsid = "CLSID\\{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}";
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Sample.Thing.1"), "Thing Class");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Sample.Thing.1\\CLSID"), "{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32"), "/opt/atlas/lib/zeq.so");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, clsid + "\\ToolboxBitmap32"), "/opt/atlas/lib/zeq.so, 101");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, clsid + "\\It's quoted"), "100%");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, clsid + "\\Flags"), "dword:16");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, clsid + "\\Flags", "Small"), "dword:7");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, clsid + "\\Flags", "Blob"), "bytes:3");
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Obsolete")); // Delete
    // NoRemove keeps SOFTWARE itself even though its child was deleted.
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
}

TEST_F(RegistrarTest, ForceRemoveClearsStaleSubkeysOnRegistration)
{
    HKEY k = nullptr;
    // The script never names this subkey; ForceRemove has to clear the whole class key before
    // writing, so the subkey is gone afterwards.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}\\Stale", &k),
              ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(com::RegisterScript(kScript, table_), S_OK);
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "CLSID\\{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}\\Stale"));
}

TEST_F(RegistrarTest, UnregistrationKeepsNoRemoveKeysAndOthersKeys)
{
    HKEY k = nullptr;
    // The script does not name this sibling CLSID. Unregistration may remove only keys the script
    // describes, and NoRemove CLSID keeps the parent key.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(com::RegisterScript(kScript, table_), S_OK);
    ASSERT_EQ(com::UnregisterScript(kScript, table_), S_OK);
    // Sample.Thing.1 has no flag and the class key is ForceRemove, so both go; SOFTWARE stays
    // because it is under NoRemove.
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "Sample.Thing.1"));
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "CLSID\\{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}"));
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    // Unregistering what is not there is no error.
    EXPECT_EQ(com::UnregisterScript(kScript, table_), S_OK);
}

TEST_F(RegistrarTest, MalformedScriptsChangeNothing)
{
    // Each case pairs a script with text its error must contain. 4294967296 is one past the
    // largest 32-bit value, so it fails like non-numeric text. '{6CB53B30-3BF1' has no closing
    // brace, so no name is found.
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"HKCR { A = s 'open }", "line 2: unterminated quoted text"},
        {"HKXX { A }", "line 2: unknown root key 'HKXX'"},
        {"HKCR { A = s 'x' { B }", "unexpected end of script"},
        {"HKCR {\n A = s '%NOPE%' }", "line 3: unknown replacement %NOPE%"},
        {"HKCR { A = d 'ten' }", "line 2: a number expected for a d value"},
        {"HKCR { A = d '4294967296' }", "line 2: a number expected for a d value"},
        {"HKCR { A = b '0G' }", "line 2: hex byte pairs expected for a b value"},
        {"HKCR { A = q 'x' }", "line 2: a value type (s, d or b) expected"},
        {"HKCR { val = s 'x' }", "line 2: a name expected"},
        {"HKCR { A = s 'x' } }", "line 2: a root key expected"},
        {"HKCR { {6CB53B30-3BF1 = s 'x' }", "line 2: a name expected"},
    };
    // Snapshot of the whole registry; every failing script must leave it exactly equal.
    std::string before = registry::Dump();
    for (const auto& c : cases) {
        std::string error;
        std::string script = std::string("HKCR { Written = s 'yes' }\n") + c.script;
        EXPECT_EQ(com::RegisterScript(script, table_, &error), E_INVALIDARG) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(registry::Dump(), before) << c.script;
    }
}

TEST_F(RegistrarTest, DeepNestingIsRefusedWithoutRecursingForEver)
{
    // This is 100000 opening braces with no closing ones. The checker must stop with an error at
    // its depth limit instead of recursing until the stack runs out.
    std::string deep = "HKCR {";
    for (int i = 0; i < 100000; ++i)
        deep += " K {";
    std::string error;
    EXPECT_EQ(com::CheckRegistryScript(deep, table_, &error), E_INVALIDARG);
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
    // HKCR plus 20 K keys make 21 levels, closed by 21 braces, which stays within the limit.
    std::string fine = "HKCR {";
    for (int i = 0; i < 20; ++i)
        fine += " K {";
    fine += std::string(21, '}');
    EXPECT_EQ(com::CheckRegistryScript(fine, table_, &error), S_OK) << error;
    EXPECT_EQ(registry::Dump(), "ATLAS-REGISTRY 2\n"); // checking writes nothing
}

TEST_F(RegistrarTest, ReplacedTextCannotChangeTheScript)
{
    // A module path with quotes and braces stays one value.
    com::ScriptReplacements odd = {{"MODULE", "/tmp/it's } { odd/x.so"}};
    // The replacement is inserted as value text after the script is split into tokens. Its quote
    // and braces therefore neither end the string nor open blocks, and Sub stays a child of Probe.
    ASSERT_EQ(com::RegisterScript("HKCR { Probe = s '%MODULE%' { Sub = s 'x' } }", odd), S_OK);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Probe"), "/tmp/it's } { odd/x.so");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Probe\\Sub"), "x");
}

TEST_F(RegistrarTest, TypeLibraryRegistrationFromItsDescription)
{
    // The two interface entries differ only in name, GUID and their third field; the test expects
    // a different ProxyStubClsid32 for each.
    com::TypeLibraryDesc lib{"ZEQLib",
                             com::Guid("{6CB53B20-3BF1-11D2-AF7A-0040D00029BC}"),
                             1,
                             0,
                             0,
                             "zeQ 1.0 Type Library",
                             {{"IZeqControl", com::Guid("{6CB53B2F-3BF1-11D2-AF7A-0040D00029BC}"), false, "", nullptr},
                              {"_IZEQCtlEvents", com::Guid("{6CB53B31-3BF1-11D2-AF7A-0040D00029BC}"), true, "", nullptr}},
                             {}};
    ASSERT_EQ(com::RegisterTypeLibrary(lib, "/opt/atlas/lib/libzeq.so"), S_OK);
    const std::string t = "TypeLib\\{6CB53B20-3BF1-11D2-AF7A-0040D00029BC}\\1.0";
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, t), "zeQ 1.0 Type Library");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, t + "\\0\\win64"), "/opt/atlas/lib/libzeq.so");
    // HELPDIR is the directory of the library path: /opt/atlas/lib/libzeq.so gives /opt/atlas/lib.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, t + "\\HELPDIR"), "/opt/atlas/lib");
    const std::string i = "Interface\\{6CB53B2F-3BF1-11D2-AF7A-0040D00029BC}";
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, i), "IZeqControl");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, i + "\\TypeLib"), "{6CB53B20-3BF1-11D2-AF7A-0040D00029BC}");
    // The interface's TypeLib key holds the library GUID as its default value and the library
    // version 1.0 as a named value.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, i + "\\TypeLib", "Version"), "1.0");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, i + "\\ProxyStubClsid32"), "{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, "Interface\\{6CB53B31-3BF1-11D2-AF7A-0040D00029BC}\\ProxyStubClsid32"),
              "{00020420-0000-0000-C000-000000000046}");

    // An interface key another library has taken over stays.
    HKEY k = nullptr;
    // Pointing this interface's TypeLib at another GUID marks it as taken by another library, so
    // unregistration has to leave it.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Interface\\{6CB53B31-3BF1-11D2-AF7A-0040D00029BC}\\TypeLib", &k),
              ERROR_SUCCESS);
    const char other[] = "{11111111-1111-1111-1111-111111111111}";
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    RegCloseKey(k);
    ASSERT_EQ(com::UnregisterTypeLibrary(lib), S_OK);
    // Once its only version is removed, the TypeLib parent key goes too; the interface that still
    // names this library is removed.
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, "TypeLib"));
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, i));
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, "Interface\\{6CB53B31-3BF1-11D2-AF7A-0040D00029BC}"));
}

} // namespace
