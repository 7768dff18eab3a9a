// Reading "LABEL_TYPE.TXT" and looking up label type names.
#include "panes/label_types.h"

#include "atlas/cd_file.h"

namespace {

void AddLine(std::string_view line, std::vector<LabelTypeName>& types)
{
    if (size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
    LabelTypeName pair;
    if (size_t tab = line.find('\t'); tab != std::string_view::npos) {
        pair.code = std::string(line.substr(0, tab));
        pair.name = std::string(line.substr(tab + 1));
    } else {
        pair.name = std::string(line);
    }
    types.push_back(std::move(pair));
}

} // namespace

void ParseLabelTypes(std::string_view text, std::vector<LabelTypeName>& types)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            AddLine(text.substr(start), types);
            return;
        }
        AddLine(text.substr(start, end - start), types);
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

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

std::string LookupLabelTypeName(const std::vector<LabelTypeName>& types, const std::string& code)
{
    for (const LabelTypeName& pair : types) {
        if (pair.code == code)
            return pair.name;
    }
    return code;
}
