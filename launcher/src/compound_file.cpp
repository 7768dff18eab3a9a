#include "launcher/compound_file.h"

#include "launcher/text_utils.h"
#include "platform/byte_reader.h"

#include <cstring>

namespace launcher {

namespace {

int32_t ReadInt32(TStream& stream)
{
    uint8_t field[4];
    stream.ReadBuffer(field, 4);
    return bytes::DecodeLe<int32_t>(field);
}

} // namespace

TCompoundReaderStream::TCompoundReaderStream(const std::string& archiveFileName, const std::string& memberName)
    : file_(std::make_unique<TFileStream>(archiveFileName, fmOpenRead | fmShareDenyWrite))
{
    bool found = false;
    try {
        found = FindMember(memberName);
    } catch (const EReadError&) {
        found = false;
    }
    if (!found)
        throw EFileInCompoundFileNotFound(memberName, archiveFileName);
}

// Walks the entries from the start. Every length is checked against what is left of the file
// before it is used, and a negative data size ends the walk: an archive is outside input, and a
// walk that could go backwards could run in a circle. Names match after upper-casing a to z only:
// stored names are bytes, and an accented letter matches only itself.
bool TCompoundReaderStream::FindMember(const std::string& memberName)
{
    const int64_t size = file_->Size();
    const std::string wanted = UpperAZ(memberName);
    int64_t position = 0;
    if (file_->Seek(0, soFromBeginning) != 0)
        return false;
    for (;;) {
        if (size - position < 4)
            return false;
        int32_t nameLength = ReadInt32(*file_);
        position += 4;
        std::string name;
        if (nameLength > 0) {
            if (nameLength > size - position)
                return false;
            name.resize(size_t(nameLength));
            file_->ReadBuffer(name.data(), nameLength);
            position += nameLength;
        }
        if (size - position < 4)
            return false;
        int32_t dataSize = ReadInt32(*file_);
        position += 4;
        if (dataSize < 0)
            return false;
        if (UpperAZ(name) == wanted) {
            if (dataSize > size - position)
                return false; // the member runs past the end of the file
            start_ = position;
            end_ = position + dataSize - 1;
            return true;
        }
        position += dataSize;
        if (position > size)
            return false;
        if (file_->Seek(position, soFromBeginning) != position)
            return false;
    }
}

int64_t TCompoundReaderStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    int64_t current = file_->Position();
    if (current < start_ || current > end_ + 1)
        return 0;
    if (count > end_ + 1 - current)
        count = end_ + 1 - current;
    if (count == 0)
        return 0;
    return file_->Read(buffer, count);
}

int64_t TCompoundReaderStream::Write(const void*, int64_t) { throw ECompoundFileWriteNotSupported(); }

int64_t TCompoundReaderStream::Seek(int64_t offset, int origin)
{
    const int64_t memberSize = end_ - start_ + 1;
    int64_t base = 0;
    if (origin == soFromCurrent)
        base = file_->Position() - start_;
    else if (origin == soFromEnd)
        base = memberSize;
    int64_t relative;
    if (__builtin_add_overflow(base, offset, &relative))
        return -1;
    if (relative < 0 || relative > memberSize)
        return -1;
    if (file_->Seek(start_ + relative, soFromBeginning) != start_ + relative)
        return -1;
    return relative;
}

} // namespace launcher
