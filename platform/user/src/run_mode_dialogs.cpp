// The dialog log and the scripted answers.
#include "run_mode_state.h"

#include "platform/ansi.h"
#include "platform/winuser.h"

#include <cstdio>

namespace user::runmode {
namespace {

void AppendJsonString(std::string& out, const std::string& cp1252)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : ansi::ToUtf8(cp1252)) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

// True only in an active run that either writes a dialog log or was given scripted answers; an
// active run with neither leaves dialogs to the user.
bool AnswersDialogs()
{
    const RunState& r = R();
    return r.active && (!r.settings.dialogLog.empty() || r.settings.answersGiven);
}

const char* KindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Message:
        return "message";
    case DialogKind::Error:
        return "error";
    case DialogKind::Warning:
        return "warning";
    case DialogKind::Information:
        return "information";
    case DialogKind::Question:
        return "question";
    case DialogKind::Exception:
        return "exception";
    case DialogKind::Dialog:
        return "dialog";
    }
    // Reached only for a value outside the listed kinds.
    return "dialog";
}

DialogKind MessageBoxKind(UINT type)
{
    // Only the icon bits (0xF0) decide the kind, so button and default-button flags are ignored;
    // MB_YESNO | MB_ICONQUESTION gives Question, and no icon at all gives Message.
    switch (type & 0xF0u) {
    case MB_ICONHAND:
        return DialogKind::Error;
    case MB_ICONQUESTION:
        return DialogKind::Question;
    case MB_ICONEXCLAMATION:
        return DialogKind::Warning;
    case MB_ICONASTERISK:
        return DialogKind::Information;
    default:
        return DialogKind::Message;
    }
}

// One JSON object with its fields always in this order; the kind is written unescaped because
// KindName returns only plain lower-case words.
std::string DialogLogLine(const std::string& program, DialogKind kind, const std::string& caption,
                          const std::string& text, const std::string& answer)
{
    std::string line = "{\"program\":";
    AppendJsonString(line, program);
    line += ",\"kind\":\"";
    line += KindName(kind);
    line += "\",\"caption\":";
    AppendJsonString(line, caption);
    line += ",\"text\":";
    AppendJsonString(line, text);
    line += ",\"answer\":";
    AppendJsonString(line, answer);
    line += '}';
    return line;
}

void LogDialog(DialogKind kind, const std::string& caption, const std::string& text, const std::string& answer)
{
    const RunState& r = R();
    // Without an active run and a log path, nothing is logged, even if answers are scripted.
    if (!r.active || r.settings.dialogLog.empty())
        return;
    // The newline makes each dialog exactly one line of the log.
    std::string line = DialogLogLine(r.settings.program, kind, caption, text, answer) + "\n";
    // Opened for each line, so that the line is on disk before the answer takes effect, whatever
    // the answer then does to the program.
    FILE* f = std::fopen(r.settings.dialogLog.c_str(), "ab");
    // A log that cannot be opened is reported on stderr and this dialog goes unlogged; the dialog
    // itself still goes on.
    if (!f) {
        std::fprintf(stderr, "%s: cannot write the dialog log %s\n", r.settings.program.c_str(),
                     r.settings.dialogLog.c_str());
        return;
    }
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

// Hands the scripted answers out strictly in order, one per call; once they run out, or outside an
// active run, it returns nothing and never starts over.
std::optional<std::string> NextAnswer()
{
    RunState& r = R();
    if (!r.active || r.nextAnswer >= r.settings.answers.size())
        return std::nullopt;
    return r.settings.answers[r.nextAnswer++];
}

// Drops mnemonic ampersands: "Save &As" gives "Save As", "A&&B" gives "A&B", and a lone trailing
// '&' vanishes.
std::string ButtonName(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    // Then trims blanks and tabs; a name of only blanks gives an empty string.
    size_t first = out.find_first_not_of(" \t");
    size_t last = out.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

bool AnswerMatches(std::string_view answer, std::string_view buttonText)
{
    std::string_view a = answer;
    while (!a.empty() && (a.front() == ' ' || a.front() == '\t'))
        a.remove_prefix(1);
    while (!a.empty() && (a.back() == ' ' || a.back() == '\t'))
        a.remove_suffix(1);
    // Button texts are Windows-1252: "é" answers "&Évora" as "e" answers "&Evora".
    return !a.empty() && ansi::EqualNoCase(a, ButtonName(buttonText));
}

size_t ChooseButton(const std::vector<std::string>& buttonTexts, size_t defaultIndex)
{
    // One answer is used up per call even when it names no button, so a wrong answer does not
    // carry over to the next dialog; answers {"no"} with buttons {"&Yes", "&No"} give 1.
    std::optional<std::string> name = NextAnswer();
    if (name)
        for (size_t i = 0; i < buttonTexts.size(); ++i)
            if (AnswerMatches(*name, buttonTexts[i]))
                return i;
    return defaultIndex;
}

} // namespace user::runmode
