// INI files with the form-class layer's reading and writing calls over the private-profile functions.
#pragma once

#include "platform/vcl/sysutils.h"

#include <cstdint>
#include <string>

// An INI file named by a Windows-form path. Nothing is cached: every read looks at the file and
// every write goes to it at once. A write that cannot reach the file (a read-only folder, a full
// disk) is dropped: the programs that use these files go on with what they have.
class TIniFile : public TObject {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // The value as a decimal number; the default when the key is missing or its text is no number.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
    // A number other than 0 is true; a missing key or a text that is no number gives the default.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    // Writes "1" or "0".
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string fileName_;
};
