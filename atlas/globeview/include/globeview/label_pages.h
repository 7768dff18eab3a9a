// The information pages of labels: a template named by the label, filled with its name, position,
// type and user values.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct LabelVolume;

// A label-type code and the name shown for it.
struct LabelTypeName {
    std::string code;
    std::string name;
};

// The name of the first entry whose code equals `code` exactly (case counts), else the code.
std::string LookupLabelTypeName(const std::vector<LabelTypeName>& types, const std::string& code);

// Appends one pair per line of `text` ("code<TAB>name"). Lines end at LF, CR LF or a lone CR; a line
// without a tab gives an empty code and the whole line as the name; text after a NUL byte in a line
// is dropped.
void ParseLabelTypes(std::string_view text, std::vector<LabelTypeName>& types);
// The list from a file; a missing or unreadable file gives none, so pages show the codes.
std::vector<LabelTypeName> ReadLabelTypes(const std::string& path);

// What a page needs from around the view.
struct LabelPageContext {
    // A template or page name to the file it is read from (plain names are looked up under HTML\).
    std::function<std::string(const std::string&)> resolveHtml;
    bool decimal = false;                              // decimal degrees rather than degrees and minutes
    const std::vector<LabelTypeName>* types = nullptr; // for %%TYPE%%; null: the code itself
};

// A template name that a label of the save folder gives: only its last path element (after any
// '\\', '/' or ':'), so that it names a template of the data's HTML folder and never a file that
// the save folder's writer put elsewhere.
std::string SaveFolderTemplateName(const std::string& name);

// The page shown when no label was found.
extern const char kNoLabelFoundPage[];
extern const char kNoMemoryPage[];

// Pages are filled with every value escaped for its place: a label's texts show as text, whatever
// they hold, and its template name shows as text on the page of a template that does not read.
// The page of gazetteer label `number`; number 0 gives the not-found page.
std::string BuildLabelInfoPage(LabelVolume* volume, int number, const LabelPageContext& context);
// The page of a user label (either user volume).
std::string BuildUserLabelInfoPage(LabelVolume* volume, int number, const LabelPageContext& context);
