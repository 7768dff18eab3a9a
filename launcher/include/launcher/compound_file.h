// Reading one member of a compound archive: a file of entries placed back to back, each a signed
// 32-bit name length, the name, a signed 32-bit data size and the data (little-endian, no header).
#pragma once

#include "platform/vcl/classes.h"

#include <memory>
#include <string>

namespace launcher {

class EFileInCompoundFileNotFound : public Exception {
public:
    EFileInCompoundFileNotFound(const std::string& member, const std::string& archive)
        : Exception("File \"" + member + "\" could not be found in \"" + archive + "\"")
    {}
};

class ECompoundFileWriteNotSupported : public Exception {
public:
    ECompoundFileWriteNotSupported() : Exception("TCompoundReaderStream does not supporting writing") {}
};

// A read-only stream over exactly one member. Positions are relative to the member's first byte;
// reads and seeks never leave the member. Names match with a to z compared without regard to case;
// the first matching entry wins.
class TCompoundReaderStream : public TStream {
public:
    // Opening failures of the archive raise the file stream's EFOpenError unchanged; a member that
    // is not there, or an archive that is broken before or inside the member's entry, raises
    // EFileInCompoundFileNotFound.
    TCompoundReaderStream(const std::string& archiveFileName, const std::string& memberName);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;

private:
    bool FindMember(const std::string& memberName);

    std::unique_ptr<TFileStream> file_;
    int64_t start_ = 0; // absolute offset of the first data byte
    int64_t end_ = -1;  // absolute offset of the last data byte
};

} // namespace launcher
