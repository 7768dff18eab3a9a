// The control file that lies beside the start-up program as "TORMEL.OCX". Its registration records
// that the control is present; the start-up program only calls it and reads its result.
#include "platform/registry.h"
#include "platform/winerror.h"

#include <cstdint>
#include <cstring>

#ifndef TORMEL_RESULT
#define TORMEL_RESULT 0
#endif

#ifndef TORMEL_WITHOUT_EXPORT
namespace {
constexpr const char* kControlKey = "SOFTWARE\\Classes\\Tormel.Control";
constexpr const char* kControlName = "Tormel Control";
} // namespace

extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer()
{
    try {
        HKEY key = nullptr;
        if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kControlKey, &key) != ERROR_SUCCESS)
            return int32_t(0x80004005u);
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kControlName),
                       DWORD(std::strlen(kControlName) + 1));
        RegCloseKey(key);
        return int32_t(TORMEL_RESULT);
    } catch (...) {
        return int32_t(0x80004005u);
    }
}
#else
// Built without the registration entry, for the start-up program's tests.
extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() { return 0; }
#endif
