// Data files opened by their name relative to the atlas's data: the name is resolved through the
// data paths (hard disk, then CD, else as it stands) before the base class opens it.
#pragma once

#include "platform/mfc/file.h"

class CDFile : public CFile {
public:
    BOOL Open(LPCSTR fileName, UINT flags, CFileException* error = nullptr) override;
};

class CTextFile : public CStdioFile {
public:
    BOOL Open(LPCSTR fileName, UINT flags, CFileException* error = nullptr) override;
};
