// Label type names: the display names of a keyword index's label type codes, read from
// "LABEL_TYPE.TXT" (one type a line: code, a tab, the display name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LabelTypeName {
    std::string code;
    std::string name;
};

// Appends one pair per line of `text`. Lines end at LF, CR LF or a lone CR; a line without a tab
// gives an empty code and the whole line as the name; text after a NUL byte in a line is dropped.
void ParseLabelTypes(std::string_view text, std::vector<LabelTypeName>& types);
// Reads `fileName` (resolved on the data path) into `types`; false when it cannot be opened.
bool ReadLabelTypeFile(const char* fileName, std::vector<LabelTypeName>& types);
// The display name of the first pair whose code equals `code` exactly, else the code itself.
std::string LookupLabelTypeName(const std::vector<LabelTypeName>& types, const std::string& code);
