// What a navigation of an HTML pane asks for: a URL command ("_SP_" globe request or "_CM_" command
// to the main frame) caught before the browser goes anywhere, or an ordinary URL.
#pragma once

#include <string>
#include <string_view>

enum class UrlCommandKind {
    None,      // an ordinary URL: it navigates (after path mapping)
    Ignored,   // a URL command that does nothing: cancelled only
    LoadGlobe, // "_SP_": a globe request with `text`
    Command,   // "_CM_": WM_COMMAND `commandId` to the main window
};

struct UrlCommand {
    UrlCommandKind kind = UrlCommandKind::None;
    std::string text;  // LoadGlobe: the argument text, trimmed
    int commandId = 0; // Command: 1..65535
};

// Classifies `url` (program form). Only the part after the last backslash counts, leading blanks
// removed; its first four characters must be "_SP_" or "_CM_" exactly. A "_CM_" without a usable
// "ID" (unknown keyword, 0, a real, or an integer that does not fit WM_COMMAND's 16 bits) and a
// "_SP_" whose text does not parse are Ignored.
UrlCommand ClassifyUrlCommand(std::string_view url);

// The command id a "_CM_" keyword names ("ROTATE_LEFT"...), or 0.
int UrlCommandKeyword(std::string_view keyword);
