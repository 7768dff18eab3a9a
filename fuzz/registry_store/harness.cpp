// The registry's store file: any bytes in the machine folder's store read as some registry without
// a crash. Every key is walked (a bounded number) and every value read; the store as it reads dumps
// to a text that reads back to the same store; a value set is read back.
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/winerror.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string folder;

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void Setup()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "registry-store-XXXXXX").string();
    folder = ::mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent");
    std::atexit(RemoveFolder);
    ::setenv(machine::kEnvVar, folder.c_str(), 1);
}

void WriteStore(const void* data, size_t size)
{
    std::ofstream(machine::RegistryFile(), std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), std::streamsize(size));
    registry::Reload();
}

// Reads every value of the key and walks its subkeys, at most `budget` keys in all.
void Walk(HKEY key, int depth, int& budget)
{
    char name[512];
    BYTE data[512];
    for (DWORD i = 0; budget > 0; ++i) {
        DWORD nameSize = sizeof name, type = 0, dataSize = sizeof data;
        LONG result = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            break;
        DWORD needed = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &needed) == ERROR_SUCCESS) {
            std::vector<BYTE> whole(needed + 1);
            DWORD size = needed;
            Check(RegQueryValueExA(key, name, nullptr, &type, whole.data(), &size) == ERROR_SUCCESS && size == needed);
        }
    }
    if (depth >= 8)
        return;
    for (DWORD i = 0; budget > 0; ++i) {
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        --budget;
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, depth + 1, budget);
            RegCloseKey(sub);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    WriteStore(data, size);
    int budget = 200;
    for (HKEY hive : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS})
        Walk(hive, 0, budget);

    // What the store reads as, written out, reads as the same store.
    const std::string dump = registry::Dump();
    WriteStore(dump.data(), dump.size());
    Check(registry::Dump() == dump);

    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const DWORD value = 0x12345678;
        if (RegSetValueExA(key, "number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS) {
            DWORD back = 0, type = 0, length = 4;
            Check(RegQueryValueExA(key, "number", nullptr, &type, reinterpret_cast<BYTE*>(&back), &length) ==
                      ERROR_SUCCESS &&
                  type == REG_DWORD && back == value);
        }
        RegCloseKey(key);
    }
    // A store that did not read was kept aside: the folder starts empty for the next input.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    registry::Reload();
    return 0;
}
