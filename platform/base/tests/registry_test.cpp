/*
 * Tests the file-backed registry through its Win32-style calls: creating, opening, enumerating and
 * deleting keys, and writing and querying values of several types. registry::Reload drops what is
 * held in memory so that later reads must come from the store file. registry::Dump returns the
 * stored text, which several tests compare exactly, and registry::FailNextWriteAfter makes the
 * next save stop early so an interrupted write can be checked. Other tests cover damaged stores,
 * key names holding line breaks or brackets, length and depth limits, reuse of closed handles, and
 * the store's file mode.
 */
#include "platform/registry.h"
#include "platform/files.h"
#include "platform/handle_table.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include <sys/stat.h>

namespace {
// Opens the key, asks for the value's size with a null buffer, then reads it and keeps the text up
// to its first NUL. "<no key>" and "<no value>" separate a missing key from a missing value, and
// the key is closed whenever it was opened.
std::string QueryString(HKEY root, const char* sub, const char* name)
{
    HKEY k;
    if (RegOpenKeyExA(root, sub, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "<no key>";
    DWORD type = 0, size = 0;
    std::string out = "<no value>";
    if (RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string buf(size, '\0');
        RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
        out = buf.substr(0, buf.find('\0'));
    }
    RegCloseKey(k);
    return out;
}

// Writes a REG_SZ whose size counts the terminating NUL. ASSERT_EQ in a void helper returns only
// from this helper; the calling test continues.
void SetString(HKEY k, const char* name, const std::string& v)
{
    ASSERT_EQ(RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), DWORD(v.size() + 1)),
              ERROR_SUCCESS);
}
} // namespace

class RegistryTest : public ::testing::Test {
protected:
    TestMachine m;
};

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveAReopen)
{
    HKEY k;
    DWORD disp = 0;
    // The path does not exist yet, so the disposition must report that a new key was created.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Product", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    // The string has embedded quotes, a non-ASCII byte and a trailing backslash, all of which must
    // survive the store file. A null name sets the key's default value.
    SetString(k, "savepath", "D:\\Data \"quoted\" caf\xE9\\");
    SetString(k, nullptr, "default");
    DWORD dw = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueExA(k, "Version", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dw), 4), ERROR_SUCCESS);
    const BYTE bin[] = {0, 1, 2, 0xFF, '\n'};
    ASSERT_EQ(RegSetValueExA(k, "Blob", 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
    const char multi[] = "a\0b\0";
    ASSERT_EQ(RegSetValueExA(k, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);

    registry::Reload(); // forget memory: everything below comes from the file
    // Key and value names match without regard to case.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, "software\\MAKER\\product", "SAVEPATH"), "D:\\Data \"quoted\" caf\xE9\\");
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Product", nullptr), "default");
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Product", 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD type = 0, size = 4, got = 0;
    EXPECT_EQ(RegQueryValueExA(k, "version", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, 0xDEADBEEFu);
    BYTE buf[16];
    // A 2-byte buffer is too small for the 5-byte blob, so the call returns ERROR_MORE_DATA and
    // sets size to the 5 bytes needed.
    size = 2;
    EXPECT_EQ(RegQueryValueExA(k, "Blob", nullptr, &type, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof bin);
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueExA(k, "Blob", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(buf, bin, sizeof bin), 0);
    size = sizeof buf;
    // sizeof multi is 5: 'a', NUL, 'b', NUL and the literal's own NUL, which together form the
    // list's closing double NUL; all 5 bytes must come back.
    EXPECT_EQ(RegQueryValueExA(k, "Multi", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof multi);
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(std::memcmp(buf, multi, sizeof multi), 0);
    EXPECT_EQ(RegQueryValueExA(k, "none", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
}

TEST_F(RegistryTest, KeysEnumerationAndDeletion)
{
    HKEY k;
    // Creating a nested path creates every missing parent; the second create adds a sibling key
    // that holds no values.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\Control", &k), ERROR_SUCCESS); // an empty key persists too
    RegCloseKey(k);
    // With a subkey, RegSetValueA creates that key and sets its default value; querying with an
    // empty name reads it back.
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "Some.Prog\\CurVer", REG_SZ, "Some.Prog.1", 0), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(HKEY_CLASSES_ROOT, "SOME.PROG\\CURVER", ""), "Some.Prog.1");

    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "clsid\\{x}", 0, KEY_READ, &k), ERROR_SUCCESS);
    char name[32];
    DWORD len = sizeof name;
    std::vector<std::string> names;
    // len is reset before each call because the call overwrites it with the name's length. The
    // loop ends at the first result other than success. Names come back in name order, not
    // creation order.
    for (DWORD i = 0;
         (len = sizeof name, RegEnumKeyExA(k, i, name, &len, nullptr, nullptr, nullptr, nullptr)) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Control", "InprocServer32"}));
    // A 3-character buffer cannot hold "Control" and its NUL, so index 0 gives ERROR_MORE_DATA.
    len = 3;
    EXPECT_EQ(RegEnumKeyExA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(k);

    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}"), ERROR_ACCESS_DENIED); // still has subkeys
    // A leaf deletes once; a second delete and a later open both report the key as missing.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\Control"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\Control"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{X}\\Control", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // A value never returned as a handle is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(uintptr_t(0x1234))), LONG(ERROR_INVALID_HANDLE));

    registry::Reload();
    // The dump lists each key as a bracketed full path, including the CLSID parent that holds
    // nothing itself, and lists values as name=type:quoted text, with '@' for the default. The
    // deleted Control key is absent.
    EXPECT_EQ(registry::Dump(), "ATLAS-REGISTRY 2\n"
                                "[HKEY_CLASSES_ROOT\\CLSID]\n"
                                "[HKEY_CLASSES_ROOT\\CLSID\\{X}]\n"
                                "[HKEY_CLASSES_ROOT\\CLSID\\{X}\\InprocServer32]\n"
                                "[HKEY_CLASSES_ROOT\\Some.Prog]\n"
                                "[HKEY_CLASSES_ROOT\\Some.Prog\\CurVer]\n"
                                "@=sz:\"Some.Prog.1\"\n");
}

TEST_F(RegistryTest, AnInterruptedWriteLeavesThePreviousStoreReadable)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\A", &k), ERROR_SUCCESS);
    SetString(k, "v", "old");
    std::string before = registry::Dump();
    // At each cut point the save fails with ERROR_CANTWRITE. After a reload, both the dump and the
    // value match the state before the failed call, so the 200-character value never replaced
    // "old".
    for (long cut : {0L, 10L, 30L}) {
        registry::FailNextWriteAfter(cut);
        std::string big(200, 'n');
        EXPECT_EQ(RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()), DWORD(big.size() + 1)),
                  LONG(ERROR_CANTWRITE));
        registry::Reload();
        EXPECT_EQ(registry::Dump(), before) << "cut after " << cut;
        EXPECT_EQ(QueryString(HKEY_CURRENT_USER, "Software\\A", "v"), "old");
    }
    SetString(k, "v", "new"); // the store still takes writes afterwards
    RegCloseKey(k);
    registry::Reload();
    EXPECT_EQ(QueryString(HKEY_CURRENT_USER, "Software\\A", "v"), "new");
}

TEST_F(RegistryTest, DamagedStoreIsKeptAsideAndNeverOverwritten)
{
    const std::string store = m.machineDir() + "/registry.txt";
    // The second store nests one million "\a" levels, far beyond the 512-level limit tested below,
    // and must be treated like the plain garbage in the first.
    std::string deep = "ATLAS-REGISTRY 2\n[HKEY_CURRENT_USER";
    for (int k = 0; k < 1000000; ++k)
        deep += "\\a";
    deep += "]\n";
    const std::string damaged[] = {"garbage\n[x", deep};
    for (size_t i = 0; i < std::size(damaged); ++i) {
        ASSERT_TRUE(files::WriteAllNative(store, damaged[i].data(), damaged[i].size()));
        registry::Reload();
        HKEY k;
        // After a damaged store is set aside the registry starts empty, so SOFTWARE is missing,
        // and the create that follows writes a new store.
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", &k), ERROR_SUCCESS);
        RegCloseKey(k);
        // The first damaged store is kept as ".damaged"; that name is then taken, so the second
        // goes to ".damaged-2" and the earlier copy is not overwritten.
        const std::string aside = store + (i == 0 ? ".damaged" : ".damaged-2");
        auto kept = files::ReadAllNative(aside);
        ASSERT_TRUE(kept) << aside;
        EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged[i]);
        registry::Reload();
        EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", nullptr), "<no value>"); // the new store reads
    }
}

// A key name is data: whatever it holds, it reads back as one key and creates no other.
TEST_F(RegistryTest, KeyNamesCannotWriteOtherKeys)
{
    HKEY keep;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Keep", &keep), ERROR_SUCCESS);
    SetString(keep, "v", "kept");
    RegCloseKey(keep);
    // Each name holds line breaks, brackets or a control byte. The second spells out a complete
    // header and value for another key, and that key must not exist after a reload.
    const std::string names[] = {
        "a\nb",
        "x]\n[HKEY_CLASSES_ROOT\\CLSID\\{E}\\InprocServer32]\n@=sz:\"/tmp/evil.so\"",
        "100% [sure]\r\x7F",
    };
    for (const std::string& name : names) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\" + name).c_str(), &k), ERROR_SUCCESS);
        SetString(k, "inside", "yes");
        RegCloseKey(k);
        registry::Reload();
        EXPECT_EQ(QueryString(HKEY_CURRENT_USER, ("Software\\" + name).c_str(), "inside"), "yes");
        EXPECT_EQ(QueryString(HKEY_CURRENT_USER, "Software\\Keep", "v"), "kept");
        EXPECT_EQ(QueryString(HKEY_CLASSES_ROOT, "CLSID\\{E}\\InprocServer32", nullptr), "<no key>");
    }
    // No reload above found the store damaged, so each of these names was written in a form that
    // reads back.
    EXPECT_FALSE(files::Exists(m.machineDir() + "/registry.txt.damaged"));

    HKEY k;
    // One path component may hold at most 255 characters: 256 is refused and 255 accepted.
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\" + std::string(256, 'n')).c_str(), &k),
              LONG(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\" + std::string(255, 'n')).c_str(), &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(RegistryTest, KeysNestAtMost512Deep)
{
    // "Software" plus 511 "\k" components gives a path 512 keys deep, the most allowed, so
    // creating one more level under it fails.
    std::string path = "Software";
    for (int depth = 2; depth <= 512; ++depth)
        path += "\\k";
    HKEY k;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &k), ERROR_SUCCESS);
    SetString(k, "deepest", "here");
    HKEY deeper;
    EXPECT_EQ(RegCreateKeyA(k, "one-more", &deeper), LONG(ERROR_INVALID_PARAMETER));
    RegCloseKey(k);
    registry::Reload();
    EXPECT_EQ(QueryString(HKEY_CURRENT_USER, path.c_str(), "deepest"), "here");
}

TEST_F(RegistryTest, ClosedHandlesStayInvalid)
{
    // Each pass gets a new handle while the closed one is still held. The new handle must never
    // equal the closed value, and writes and closes through the closed handle must keep failing.
    HKEY first;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\First", &first), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    for (int k = 0; k < 4; ++k) {
        HKEY second;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Second", &second), ERROR_SUCCESS);
        EXPECT_NE(second, first);
        BYTE data[] = "x";
        EXPECT_EQ(RegSetValueExA(first, "v", 0, REG_SZ, data, sizeof data), LONG(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RegCloseKey(first), LONG(ERROR_INVALID_HANDLE));
        RegCloseKey(second);
    }
    // The stale handle was not redirected to Software\Second: no value reached it.
    EXPECT_EQ(QueryString(HKEY_CURRENT_USER, "Software\\Second", "v"), "<no value>");

    // A live handle of another layer's kind names no key.
    int menu = 0;
    // An entry of Kind::Menu in the shared handle table is refused by open and close and stays in
    // place for its own layer to remove.
    HKEY foreign = handles::AddAs<HKEY>(handles::Kind::Menu, &menu);
    HKEY sub;
    EXPECT_EQ(RegOpenKeyA(foreign, "Software", &sub), LONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(foreign), LONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(handles::Remove(foreign, handles::Kind::Menu), &menu) << "the other layer's entry stays";
}

TEST_F(RegistryTest, TheStoreKeepsItsPermissionBits)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\A", &k), ERROR_SUCCESS);
    const std::string store = m.machineDir() + "/registry.txt";
    // The store exists after the create; its mode is narrowed to 0600 before the next save, which
    // must keep those bits.
    ASSERT_EQ(::chmod(store.c_str(), 0600), 0);
    SetString(k, "v", "1");
    RegCloseKey(k);
    struct stat st;
    ASSERT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}
