// What ctlhost's command line asks for: a module to register, or a control to host with its
// properties, calls and scripted actions.
#pragma once

#include <string>
#include <vector>

namespace ctlhost {

struct Action {
    enum class Kind { Click, Drag, Key, Wait };
    Kind kind = Kind::Click;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // control client coordinates
    std::string key;                    // Key: a key name as input scripts spell it
    int ms = 0;                         // Wait
};

struct Call {
    std::string member;
    std::vector<std::string> arguments; // passed as text; the control's dispatch converts them
};

struct Options {
    enum class Mode { Register, Unregister, Host, Describe };
    Mode mode = Mode::Host;
    std::string module; // Register, Unregister
    std::string progId; // Host, Describe
    int width = 320;
    int height = 240;
    std::vector<std::pair<std::string, std::string>> properties; // name=value, in order
    std::vector<Call> calls;
    std::vector<Action> actions;
    bool hasActions = false;
    std::string screenshot; // taken after the actions (with --do only)
    bool siteNotices = false; // --events: the site's focus and activation notices and the advise notices too
};

// Parses argv (after the run mode took its own options): true, or false with the reason in *error.
bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error);
// Parses one --do value: actions separated by ';'.
bool ParseActions(const std::string& text, std::vector<Action>* out, std::string* error);

} // namespace ctlhost
