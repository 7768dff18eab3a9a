// Reading "LABEL_TYPE.TXT" from the data path.
#include "panes/label_types.h"

#include "atlas/cd_file.h"

bool ReadLabelTypeFile(const char* fileName, std::vector<LabelTypeName>& types)
{
    CTextFile file;
    if (!file.Open(fileName, CFile::modeRead | CFile::typeText))
        return false;
    std::string text;
    CString line;
    while (file.ReadString(line)) {
        text += line.str();
        text += '\n';
    }
    ParseLabelTypes(text, types);
    return true;
}
