// Files: CFile (binary, unbuffered), CStdioFile (text lines), CFileException. Names are Windows-form
// paths and go through the path mapper. Only regular files open; folders and devices are refused.
#pragma once

#include "platform/mfc/exception.h"

#include <vector>

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {}
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
    // The cause for a system error number (errno).
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = nullptr);

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws a CFileException.
    CFile(LPCSTR fileName, UINT flags);
    ~CFile() override; // closes without throwing

    // FALSE on failure, with `error` (when given) filled; the share flags are accepted and not enforced.
    virtual BOOL Open(LPCSTR fileName, UINT flags, CFileException* error = nullptr);
    virtual void Close(); // throws on a failed close of a written file
    virtual void Abort(); // closes, never throws
    // Reads up to `count` bytes; fewer only at the end of the file. Throws on a read error.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all bytes or throws (diskFull, accessDenied, hardIO).
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void Flush() {}
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    BOOL IsOpen() const { return fd_ >= 0; }

    CString m_strFileName;

protected:
    int fd_ = -1;
    UINT flags_ = 0;
    [[noreturn]] void Fail(int osError) const;
};

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCSTR fileName, UINT flags);
    ~CStdioFile() override;

    BOOL Open(LPCSTR fileName, UINT flags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    // The next line, whole whatever its length, without its line end (LF or CR LF). FALSE at the
    // end of the file; a last line without line end is still returned.
    BOOL ReadString(CString& line);
    // Up to size - 1 bytes of the next line, keeping its line end as one LF (a CR LF in text mode
    // becomes LF); null at the end of the file.
    LPSTR ReadString(LPSTR buffer, UINT size);
    // Writes the text; in text mode each LF is written as CR LF.
    void WriteString(LPCSTR text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;

private:
    // Reads through a buffer so that lines need not be read byte by byte.
    bool Fill();
    int NextByte(); // -1 at the end
    void DropBuffer();
    std::vector<char> buffer_;
    size_t bufferPos_ = 0;
};
