// Binary and text files over POSIX descriptors, opened through the path mapper.
#include "platform/mfc/file.h"

#include "platform/path_mapper.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Provides file access over POSIX descriptors, mapping error numbers to CFileException causes and
// throwing on I/O failures. CFile::Open maps the name to a native path, refuses anything that is
// not a regular file and opens the descriptor; Read and Write loop until the count is done,
// retrying on EINTR. CStdioFile adds a 4096-byte read buffer shared by the line readers and Read,
// and every write or seek first drops it, moving the descriptor back by the unread bytes so it
// matches the logical position. Text mode turns LF into CR LF on writing and CR LF into LF in the
// buffer-form ReadString.
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

int CFileException::OsErrorToException(LONG osError)
{
    // Unknown error numbers fall to genericException; 0 means no error.
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case ENOSPC:
    case EFBIG:
        return diskFull;
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT size, UINT*) const
{
    if (!buffer || size == 0)
        return FALSE;
    const char* what = "An unexpected error occurred while accessing";
    switch (m_cause) {
    case fileNotFound:
        what = "File not found:";
        break;
    case badPath:
        what = "The path is not valid:";
        break;
    case accessDenied:
        what = "Access denied:";
        break;
    case diskFull:
        what = "The disk is full while writing";
        break;
    case hardIO:
        what = "A hardware I/O error occurred while accessing";
        break;
    case endOfFile:
        what = "An attempt was made to access beyond the end of";
        break;
    default:
        break;
    }
    // snprintf cuts the message to size and ends it with NUL, which the size check above allows;
    // e.g. "File not found: a.txt.".
    std::snprintf(buffer, size, "%s %s.", what, static_cast<LPCSTR>(m_strFileName));
    return TRUE;
}

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}

// ---------------------------------------------------------------------------------------------
// CFile

CFile::CFile(LPCSTR fileName, UINT flags)
{
    // The constructor throws instead of returning failure, passing on the cause, OS error and name
    // that Open filled in.
    CFileException error;
    if (!Open(fileName, flags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

CString CFile::GetFileName() const
{
    // Either separator counts; with none, ReverseFind gives -1 and Mid(0) returns the whole name.
    int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    return m_strFileName.Mid(slash + 1);
}

BOOL CFile::Open(LPCSTR fileName, UINT flags, CFileException* error)
{
    // fail fills in error only when one was given and always returns FALSE, so each refusal below
    // takes one line.
    auto fail = [&](int osError) {
        if (error) {
            error->m_cause = CFileException::OsErrorToException(osError);
            error->m_lOsError = osError;
            error->m_strFileName = fileName;
        }
        return FALSE;
    };
    // Opening on an already open object drops the old descriptor first, without throwing.
    if (fd_ >= 0)
        Abort();
    if (!fileName || !*fileName)
        return fail(ENOENT);
    std::string native = paths::MapPath(fileName);
    if (native.empty())
        return fail(ENOENT);
    // ReadWrite wins over Write, and with neither flag the file opens read-only.
    int access = (flags & modeReadWrite) ? O_RDWR : (flags & modeWrite) ? O_WRONLY : O_RDONLY;
    // O_NONBLOCK keeps the open itself from waiting on a special file; it is cleared again once
    // the descriptor is known to be a regular file.
    int oflags = access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        // Create truncates unless NoTruncate is also set.
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    // A folder, device or pipe is not a file: refused before anything is read from it (and, for a
    // pipe, before the open could wait for a writer).
    struct stat st {};
    // A stat failure, as for a file that does not exist yet, passes on to open, which then creates
    // it or reports the error.
    if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(EACCES);
    int fd = ::open(native.c_str(), oflags, 0666);
    if (fd < 0)
        return fail(errno);
    // Checked again on the open descriptor, since the path may name something else by the time it
    // is opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(EACCES);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    flags_ = flags;
    m_strFileName = fileName;
    return TRUE;
}

void CFile::Fail(int osError) const
{
    AfxThrowFileException(CFileException::OsErrorToException(osError), osError, m_strFileName);
}

void CFile::Close()
{
    if (fd_ < 0)
        return;
    int fd = fd_;
    // The descriptor is marked closed before close runs, so a failing close throws once and leaves
    // nothing to close again; EINTR is not reported.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno);
}

void CFile::Abort()
{
    // Abort never throws, so Open and error paths can use it.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

UINT CFile::Read(void* buffer, UINT count)
{
    // Fail throws, so nothing below runs without an open descriptor.
    if (fd_ < 0)
        Fail(EBADF);
    if (count == 0)
        return 0;
    if (!buffer)
        Fail(EINVAL);
    UINT done = 0;
    auto* out = static_cast<char*>(buffer);
    // Partial reads repeat until count bytes arrive or the file ends; e.g. asking for 10 with 6
    // left returns 6.
    while (done < count) {
        ssize_t n = ::read(fd_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            break; // end of file: a short count
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (fd_ < 0)
        Fail(EBADF);
    if (count == 0)
        return;
    if (!buffer)
        Fail(EINVAL);
    UINT done = 0;
    auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        // A write that stores nothing would loop forever, so it is reported as a full disk.
        if (n == 0)
            Fail(ENOSPC);
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (fd_ < 0)
        Fail(EBADF);
    // Any other value of from counts from the start of the file.
    int whence = from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET;
    off_t at = ::lseek(fd_, off_t(offset), whence);
    if (at < 0)
        Fail(errno);
    return ULONGLONG(at);
}

ULONGLONG CFile::GetPosition() const
{
    if (fd_ < 0)
        Fail(EBADF);
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0)
        Fail(errno);
    return ULONGLONG(at);
}

ULONGLONG CFile::GetLength() const
{
    if (fd_ < 0)
        Fail(EBADF);
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        Fail(errno);
    return ULONGLONG(st.st_size);
}

// ---------------------------------------------------------------------------------------------
// CStdioFile

namespace {
// The number of bytes each Fill reads into the line buffer.
constexpr size_t kChunk = 4096;
}

CStdioFile::CStdioFile(LPCSTR fileName, UINT flags)
{
    CFileException error;
    if (!Open(fileName, flags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile() = default;

BOOL CStdioFile::Open(LPCSTR fileName, UINT flags, CFileException* error)
{
    // Clears any buffer left from an earlier file; its seek acts only on the old descriptor, which
    // CFile::Open then closes.
    DropBuffer();
    // Text mode unless binary is asked for.
    if (!(flags & typeBinary))
        flags |= typeText;
    return CFile::Open(fileName, flags, error);
}

void CStdioFile::Close()
{
    // Buffered bytes are discarded without seeking, since the descriptor is about to be closed.
    buffer_.clear();
    bufferPos_ = 0;
    CFile::Close();
}

void CStdioFile::Abort()
{
    buffer_.clear();
    bufferPos_ = 0;
    CFile::Abort();
}

bool CStdioFile::Fill()
{
    // Fill shrinks the buffer to the bytes actually read, so buffer_.size() always marks the end
    // of valid data and 0 means end of file.
    buffer_.resize(kChunk);
    bufferPos_ = 0;
    UINT n = CFile::Read(buffer_.data(), UINT(kChunk));
    buffer_.resize(n);
    return n > 0;
}

int CStdioFile::NextByte()
{
    // Returns -1 at end of file and otherwise the byte as 0..255, so a 0xFF byte is never taken
    // for the end.
    if (bufferPos_ >= buffer_.size() && !Fill())
        return -1;
    return static_cast<unsigned char>(buffer_[bufferPos_++]);
}

void CStdioFile::DropBuffer()
{
    // The descriptor is ahead of the reader by what is still buffered: step back over it.
    size_t unread = buffer_.size() - std::min(bufferPos_, buffer_.size());
    if (unread && fd_ >= 0)
        ::lseek(fd_, -off_t(unread), SEEK_CUR);
    buffer_.clear();
    bufferPos_ = 0;
}

BOOL CStdioFile::ReadString(CString& line)
{
    std::string text;
    bool any = false;
    for (;;) {
        if (bufferPos_ >= buffer_.size() && !Fill())
            break;
        any = true;
        const char* start = buffer_.data() + bufferPos_;
        size_t left = buffer_.size() - bufferPos_;
        // A line that spans two chunks is built up in text across several Fills until an LF turns
        // up.
        const void* lf = std::memchr(start, '\n', left);
        if (lf) {
            size_t n = size_t(static_cast<const char*>(lf) - start);
            text.append(start, n);
            bufferPos_ += n + 1;
            // A CR right before the LF is dropped in either mode, so CR LF and LF both end a line.
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            line = CString(std::move(text));
            return TRUE;
        }
        text.append(start, left);
        bufferPos_ = buffer_.size();
    }
    // FALSE only when nothing at all was left to read; an empty line before the end still returns
    // TRUE.
    if (!any) {
        line.Empty();
        return FALSE;
    }
    // A last line without a line end; a lone CR there is text, not a line end.
    line = CString(std::move(text));
    return TRUE;
}

LPSTR CStdioFile::ReadString(LPSTR out, UINT size)
{
    if (!out || size == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    // Stops one short of size to leave room for the NUL; a longer line comes back in pieces over
    // several calls.
    while (n + 1 < size) {
        int c = NextByte();
        if (c < 0)
            break;
        any = true;
        // In text mode CR LF becomes a single LF; a CR followed by anything else is kept and that
        // following byte is put back for the next read.
        if (c == '\r' && (flags_ & typeText)) {
            int next = NextByte();
            if (next == '\n') {
                out[n++] = '\n';
                break;
            }
            if (next >= 0)
                --bufferPos_;
        } else if (c == '\n') {
            out[n++] = '\n';
            break;
        }
        out[n++] = char(c);
    }
    out[n] = '\0';
    // nullptr marks end of file; any byte read, even a lone LF, returns out.
    return any ? out : nullptr;
}

void CStdioFile::WriteString(LPCSTR text)
{
    if (!text)
        return;
    DropBuffer();
    // Binary mode writes the text as it is; text mode puts a CR before each LF, so "a\nb" goes out
    // as 4 bytes.
    if (!(flags_ & typeText)) {
        CFile::Write(text, UINT(std::strlen(text)));
        return;
    }
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += '\r';
        out += *p;
    }
    CFile::Write(out.data(), UINT(out.size()));
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    if (!buffer)
        Fail(EINVAL);
    // What the line reader has buffered comes first.
    UINT done = 0;
    auto* out = static_cast<char*>(buffer);
    size_t buffered = buffer_.size() - std::min(bufferPos_, buffer_.size());
    if (buffered) {
        size_t take = std::min<size_t>(buffered, count);
        std::memcpy(out, buffer_.data() + bufferPos_, take);
        bufferPos_ += take;
        done = UINT(take);
    }
    // Only the rest comes from the descriptor, which stands right after the buffered bytes, so no
    // byte is delivered twice.
    if (done < count)
        done += CFile::Read(out + done, count - done);
    return done;
}

void CStdioFile::Write(const void* buffer, UINT count)
{
    // Dropping first moves the descriptor back to the logical position, so the write lands right
    // after the last byte the reader consumed.
    DropBuffer();
    CFile::Write(buffer, count);
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from)
{
    // A SEEK_CUR offset is then taken from the logical position, not from the end of the buffered
    // chunk.
    DropBuffer();
    return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const
{
    ULONGLONG at = CFile::GetPosition();
    size_t unread = buffer_.size() - std::min(bufferPos_, buffer_.size());
    // The descriptor is ahead by the unread buffered bytes; e.g. at 4096 with 3996 unread, the
    // reader is at 100.
    return at - unread;
}
