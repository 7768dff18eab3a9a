// Binary and text data files opened through the data paths.
#include "atlas/cd_file.h"

#include "atlas/data_paths.h"

BOOL CDFile::Open(LPCSTR fileName, UINT flags, CFileException* error)
{
    return CFile::Open(CurrentDataPaths().ResolvePath(fileName ? fileName : "").c_str(), flags, error);
}

BOOL CTextFile::Open(LPCSTR fileName, UINT flags, CFileException* error)
{
    return CStdioFile::Open(CurrentDataPaths().ResolvePath(fileName ? fileName : "").c_str(), flags, error);
}
