/*
 * Turns ctlhost's argument list into an Options value and checks each piece as it goes.
 * ParseOptions picks the mode from the first argument, then walks the rest. It hands each --do
 * value to ParseActions, which splits it on ';' and reads each action's numbers through Numbers,
 * and it hands each call: argument to ParseCall. Every parser stops at the first bad piece and
 * returns false. ParseOptions and ParseActions also put the reason in *error, and whatever was
 * already stored in *out stays there.
 */
#include "host_options.h"

#include <cstdio>
#include <sstream>

namespace ctlhost {

namespace {

// Reads a comma-separated list of decimal integers in [-100000, 100000]. An empty text gives an
// empty list and true, so the callers' count checks reject it. "3,,4" fails on the empty part and
// "3x" fails on the leftover character, while a trailing comma, as in "3,4,", adds no part.
bool Numbers(const std::string& text, std::vector<int>* out)
{
    out->clear();
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        char* end = nullptr;
        long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || v < -100000 || v > 100000)
            return false;
        out->push_back(int(v));
    }
    return true;
}

// Without parentheses the whole text is the member. With them, the text must end in ')' and have a
// name before '('. "Move(1,2)" gives member "Move" and arguments "1" and "2", and "Reset()" gives
// no arguments because an empty inside yields no part. Arguments keep their spaces.
bool ParseCall(const std::string& text, Call* out)
{
    size_t open = text.find('(');
    if (open == std::string::npos) {
        out->member = text;
        return !text.empty();
    }
    if (text.back() != ')' || open == 0)
        return false;
    out->member = text.substr(0, open);
    std::string inside = text.substr(open + 1, text.size() - open - 2);
    std::stringstream in(inside);
    std::string part;
    while (std::getline(in, part, ','))
        out->arguments.push_back(part);
    return true;
}

} // namespace

// Empty items, as between ";;", are skipped. The verb is everything before the first ':', or the
// whole item when there is none. Each verb needs its exact count of numbers, so "click:5,6" passes
// and "click:5,6,7" fails. Actions are appended, so repeated --do values add up.
bool ParseActions(const std::string& text, std::vector<Action>* out, std::string* error)
{
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        if (item.empty())
            continue;
        size_t colon = item.find(':');
        std::string verb = item.substr(0, colon);
        std::string rest = colon == std::string::npos ? std::string() : item.substr(colon + 1);
        Action a;
        std::vector<int> n;
        if (verb == "click" && Numbers(rest, &n) && n.size() == 2) {
            a.kind = Action::Kind::Click;
            a.x1 = n[0];
            a.y1 = n[1];
        } else if (verb == "drag" && Numbers(rest, &n) && n.size() == 4) {
            a.kind = Action::Kind::Drag;
            a.x1 = n[0];
            a.y1 = n[1];
            a.x2 = n[2];
            a.y2 = n[3];
        } else if (verb == "key" && !rest.empty()) {
            a.kind = Action::Kind::Key;
            a.key = rest;
        } else if (verb == "wait" && Numbers(rest, &n) && n.size() == 1 && n[0] >= 0) {
            a.kind = Action::Kind::Wait;
            a.ms = n[0];
        } else {
            *error = "bad action '" + item + "' (click:X,Y drag:X1,Y1,X2,Y2 key:NAME wait:MS)";
            return false;
        }
        out->push_back(a);
    }
    return true;
}

bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error)
{
    if (args.empty()) {
        *error = "missing PROGID or register/unregister";
        return false;
    }
    if (args[0] == "register" || args[0] == "unregister") {
        if (args.size() != 2) {
            *error = args[0] + " takes one MODULE";
            return false;
        }
        out->mode = args[0] == "register" ? Options::Mode::Register : Options::Mode::Unregister;
        out->module = args[1];
        return true;
    }
    if (args[0] == "--describe") {
        if (args.size() != 2) {
            *error = "--describe takes one PROGID";
            return false;
        }
        out->mode = Options::Mode::Describe;
        out->progId = args[1];
        return true;
    }
    out->mode = Options::Mode::Host;
    out->progId = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size" && i + 1 < args.size()) {
            int w = 0, h = 0;
            char tail = 0;
            // sscanf returns 2 only when nothing follows the height: "640x480" passes, "640x480px"
            // reads the extra character and returns 3, and "640x" returns 1.
            if (std::sscanf(args[++i].c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 8 || h < 8 || w > 4096 ||
                h > 4096) {
                *error = "bad size '" + args[i] + "' (WxH)";
                return false;
            }
            out->width = w;
            out->height = h;
        } else if (a == "--do" && i + 1 < args.size()) {
            out->hasActions = true;
            if (!ParseActions(args[++i], &out->actions, error))
                return false;
        } else if (a == "--events") {
            out->siteNotices = true;
        } else if (a == "--screenshot" && i + 1 < args.size()) {
            out->screenshot = args[++i];
        } else if (a.rfind("call:", 0) == 0) {
            Call c;
            if (!ParseCall(a.substr(5), &c)) {
                *error = "bad call '" + a + "' (call:MEMBER or call:MEMBER(ARG,...))";
                return false;
            }
            out->calls.push_back(c);
        } else if (a.find('=') != std::string::npos && a[0] != '-' && a[0] != '=') {
            size_t eq = a.find('=');
            out->properties.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        } else {
            *error = "unknown argument '" + a + "'";
            return false;
        }
    }
    return true;
}

} // namespace ctlhost
