// TRegistry over the registry functions of the base layer.
#include "platform/vcl/registry.h"

#include "platform/winerror.h"

#include <vector>

bool TRegistry::OpenKeyReadOnly(const std::string& key)
{
    // Any key already open is closed first, so a failed open leaves current_ null.
    CloseKey();
    HKEY opened = nullptr;
    if (RegOpenKeyExA(RootKey, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    current_ = opened;
    return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    CloseKey();
    HKEY opened = nullptr;
    // With canCreate the key is opened or created with full access; without it the key must
    // already exist.
    LONG status = canCreate ? RegCreateKeyExA(RootKey, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                              nullptr, &opened, nullptr)
                            : RegOpenKeyExA(RootKey, key.c_str(), 0, KEY_ALL_ACCESS, &opened);
    if (status != ERROR_SUCCESS)
        return false;
    current_ = opened;
    return true;
}

void TRegistry::CloseKey()
{
    if (current_)
        RegCloseKey(current_);
    current_ = nullptr;
}

bool TRegistry::ValueExists(const std::string& name) const
{
    if (!current_)
        return false;
    DWORD size = 0;
    // A size-only query with no buffer just asks whether the value is there; any error, including
    // denied access, counts as absent.
    return RegQueryValueExA(current_, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

std::string TRegistry::ReadString(const std::string& name) const
{
    if (!current_)
        return {};
    DWORD type = REG_NONE, size = 0;
    // The first query passes no buffer and fetches only the type and byte size.
    LONG status = RegQueryValueExA(current_, name.c_str(), nullptr, &type, nullptr, &size);
    // A missing value returns an empty string instead of throwing.
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
        throw ERegistryException("Failed to get data for '" + name + "'");
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryException("Invalid data type for '" + name + "'");
    // One extra zero byte gives the text a terminator even when the stored data has none.
    std::vector<BYTE> data(size_t(size) + 1, 0);
    // got receives the byte count actually copied; if the value grew between the two queries, the
    // second query fails and throws.
    DWORD got = size;
    if (RegQueryValueExA(current_, name.c_str(), nullptr, &type, data.data(), &got) != ERROR_SUCCESS)
        throw ERegistryException("Failed to get data for '" + name + "'");
    // The length is clamped to the buffer size.
    std::string text(reinterpret_cast<const char*>(data.data()), std::min<size_t>(got, data.size()));
    // The stored text carries its terminating NUL; anything from the first NUL on is not part of it.
    if (size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}
