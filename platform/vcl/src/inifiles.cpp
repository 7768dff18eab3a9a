// TIniFile over the private-profile functions of the base layer.
#include "platform/vcl/inifiles.h"

#include "platform/profile.h"

#include <vector>

namespace {
// Values longer than this are cut, as the profile functions cut to the caller's buffer.
constexpr DWORD kValueLimit = 4096;
} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    std::vector<char> buffer(kValueLimit);
    // The return value is the number of characters copied, without the terminator; a missing key
    // yields a copy of defaultValue.
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                       DWORD(buffer.size()), fileName_.c_str());
    // Building the string from n keeps it to the copied length and does not scan the rest of the
    // buffer.
    return std::string(buffer.data(), n);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
{
    std::string text = ReadString(section, key, "");
    // An empty value, whether missing or blank, returns the default without parsing.
    if (text.empty())
        return defaultValue;
    // Text that is not a whole decimal int32, such as "12abc" or "99999999999", also yields the
    // default.
    return StrToIntDef(text, defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // Any nonzero integer reads as true; text that is not a number falls back to defaultValue.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), fileName_.c_str());
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    // Booleans are stored as "1" or "0", so ReadBool reads them back through ReadInteger.
    WriteString(section, key, value ? "1" : "0");
}
