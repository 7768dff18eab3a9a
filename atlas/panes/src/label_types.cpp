// Reading "LABEL_TYPE.TXT" from the data path.
#include "panes/label_types.h"

#include "panes/pane_host.h"
#include "platform/mfc/file.h"

// A null name is read as an empty one, and when the application is a PaneHost the name is turned
// into a full data path first.
bool ReadLabelTypeFile(const char* fileName, std::vector<LabelTypeName>& types)
{
    std::string path = fileName ? fileName : "";
    if (PaneHost* host = AppPaneHost())
        path = host->ResolveDataPath(path);
    CStdioFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeText))
        return false;
    std::string text;
    CString line;
    // The lines are joined back together with '\n' so that ParseLabelTypes parses the whole file
    // as one text; the result is true once the file opens, whatever the parse finds.
    while (file.ReadString(line)) {
        text += line.str();
        text += '\n';
    }
    ParseLabelTypes(text, types);
    return true;
}
