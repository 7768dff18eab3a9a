// INI files with the private-profile semantics of Windows.
//
// Sections and keys match without regard to case, the first match wins, values are trimmed of
// blanks (and of one pair of surrounding quotes) and cut to the caller's buffer; a missing file
// reads as empty; writes create the file and the section and keep every other line as it was.
// A file name without a folder names a file in the Windows folder of the machine folder.
#pragma once

#include "platform/windef.h"

#include <memory>
#include <string>
#include <string_view>

// Copies the value (or the default) into buffer, cut to size - 1 characters and NUL-terminated;
// returns the characters copied. A null section lists the section names and a null key the keys of
// the section, each NUL-terminated with a final extra NUL; a cut list returns size - 2.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value's leading decimal number (optional sign); 0 when the value does not start with one,
// the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Sets a value (a null value deletes the key, a null key the whole section). FALSE when the file
// cannot be written.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace profile {
// Native path of an INI file name as the profile functions resolve it.
std::string ResolveFile(std::string_view fileName);

// One reading of an INI file, for a caller that asks many keys of it in a row: the file is found,
// read and parsed once, and each answer is the one the function of the same name gives for the
// file as it stood then.
class Snapshot {
public:
    explicit Snapshot(std::string_view fileName);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    DWORD GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) const;
    UINT GetInt(LPCSTR section, LPCSTR key, INT defaultValue) const;

private:
    struct File;
    std::unique_ptr<const File> file_;
};
} // namespace profile
