/*
 * Implements the stream classes. TStream's helpers (Size, ReadBuffer, WriteBuffer, CopyFrom) are
 * built only on the virtual Read, Write and Seek, which TFileStream and TMemoryStream supply.
 * TFileStream wraps a C stdio file opened in a mode chosen from the flags. TMemoryStream keeps a
 * byte vector and a position that may lie past its end. The buffer helpers turn short transfers
 * into EReadError or EWriteError, so callers that need exact counts use them rather than Read and
 * Write.
 */
#include "platform/vcl/classes.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

int64_t TStream::Size()
{
    // Finds the end by seeking there, then restores the caller's position. A failed seek to the
    // end makes the result -1.
    int64_t position = Seek(0, soFromCurrent);
    int64_t size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A zero count never calls Read, so an empty transfer never raises.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    // A count of zero means the whole source: it is rewound and its full size is copied, so its
    // position on entry is ignored in that case.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    int64_t result = count;
    // Copies through a 60 KiB block on the stack. For example, 100000 bytes go as 61440 and then
    // 38560. A short block throws from ReadBuffer or WriteBuffer after the earlier blocks have
    // already been written.
    char block[61440];
    while (count > 0) {
        int64_t n = std::min<int64_t>(count, sizeof block);
        source.ReadBuffer(block, n);
        WriteBuffer(block, n);
        count -= n;
    }
    return result;
}

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName)
{
    const char* how = "rb";
    // fmCreate is compared whole, before the access bits, and "w+b" creates or truncates.
    // Write-only and read-write both open "r+b", which needs an existing file; any other mode
    // opens read-only.
    if (mode == fmCreate)
        how = "w+b";
    else if ((mode & 3) == fmOpenWrite || (mode & 3) == fmOpenReadWrite)
        how = "r+b";
    file_ = files::Open(fileName, how);
    // A directory is rejected even if it opened. errno is saved before fclose can change it.
    if (!file_ || files::IsDirectory(fileName)) {
        int error = errno;
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
        if (mode == fmCreate)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error ? error : EIO));
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(error ? error : EISDIR));
    }
}

TFileStream::~TFileStream()
{
    if (file_)
        std::fclose(file_);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    // Non-positive counts return 0 without touching the file. A result shorter than count means
    // end of file or an error.
    if (count <= 0)
        return 0;
    return int64_t(std::fread(buffer, 1, size_t(count), file_));
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    return int64_t(std::fwrite(buffer, 1, size_t(count), file_));
}

int64_t TFileStream::Seek(int64_t offset, int origin)
{
    int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    // Returns -1 on failure; otherwise returns the new absolute position.
    if (fseeko(file_, off_t(offset), whence) != 0)
        return -1;
    return int64_t(ftello(file_));
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    int64_t available = int64_t(data_.size()) - position_;
    // The position may be past the end after a Seek, which makes available negative; clamping to
    // zero makes such reads return 0.
    int64_t n = std::max<int64_t>(0, std::min(count, available));
    if (n > 0)
        std::memcpy(buffer, data_.data() + position_, size_t(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the vector. A gap between the old end and the position is
    // zero-filled by resize.
    if (position_ + count > int64_t(data_.size()))
        data_.resize(size_t(position_ + count));
    std::memcpy(data_.data() + position_, buffer, size_t(count));
    position_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin)
{
    int64_t base = origin == soFromCurrent ? position_ : origin == soFromEnd ? int64_t(data_.size()) : 0;
    // Seeking may go beyond the end, and a later Write fills the gap, but a seek before the start
    // fails with -1 and leaves the position unchanged.
    if (base + offset < 0)
        return -1;
    position_ = base + offset;
    return position_;
}

void TMemoryStream::SetSize(int64_t size)
{
    data_.resize(size_t(std::max<int64_t>(0, size)));
    // Shrinking pulls the position back to the new end.
    position_ = std::min<int64_t>(position_, int64_t(data_.size()));
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    int64_t size = source.Size();
    // Sizing the vector first lets ReadBuffer fill it in one call. A failed Size of -1 gives an
    // empty buffer.
    data_.assign(size_t(std::max<int64_t>(0, size)), 0);
    if (size > 0)
        source.ReadBuffer(data_.data(), size);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    // TFileStream's mode choice looks only at fmCreate and the low two bits, so this opens the
    // file read-only.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}
