// Recognising URL commands in the links of HTML panes.
#include "panes/url_command.h"

#include "globeview/command_ids.h"
#include "pgformat/pg_format.h"
#include "platform/trim.h"

#include <vector>

namespace {

struct Keyword {
    const char* name;
    int id;
};

// The globe commands pages may name; every other command is reached by number.
constexpr Keyword kKeywords[] = {
    {"ROTATE_LEFT", ID_GLOBE_ROTATE_LEFT}, {"ROTATE_RIGHT", ID_GLOBE_ROTATE_RIGHT}, {"ROTATE_UP", ID_GLOBE_ROTATE_UP},
    {"ROTATE_DOWN", ID_GLOBE_ROTATE_DOWN}, {"MOVE_LEFT", ID_GLOBE_MOVE_LEFT},       {"MOVE_RIGHT", ID_GLOBE_MOVE_RIGHT},
    {"ZOOM_IN", ID_GLOBE_ZOOM_IN},         {"ZOOM_OUT", ID_GLOBE_ZOOM_OUT},         {"CENTER_ON", ID_GLOBE_CENTER},
    {"ORBITAL", ID_GLOBE_ORBITAL},
};

// The command id of the first parameter named exactly "ID", or 0.
int CommandIdOf(const std::vector<PGParam>& params)
{
    for (const PGParam& p : params) {
        if (p.name != "ID")
            continue;
        if (p.type == PGParam::String)
            return UrlCommandKeyword(p.strValue);
        // WM_COMMAND carries the id in 16 bits: anything else would reach a different command.
        if (p.type == PGParam::Integer && p.intValue >= 1 && p.intValue <= 0xFFFF)
            return p.intValue;
        return 0;
    }
    return 0;
}

} // namespace

int UrlCommandKeyword(std::string_view keyword)
{
    for (const Keyword& k : kKeywords) {
        if (keyword == k.name)
            return k.id;
    }
    return 0;
}

UrlCommand ClassifyUrlCommand(std::string_view url)
{
    UrlCommand result;
    std::string_view tail = url;
    if (size_t slash = url.rfind('\\'); slash != std::string_view::npos)
        tail = url.substr(slash + 1);
    while (!tail.empty() && tail.front() == ' ')
        tail.remove_prefix(1);
    bool globe = tail.substr(0, 4) == "_SP_";
    bool command = tail.substr(0, 4) == "_CM_";
    if (!globe && !command)
        return result;

    result.kind = UrlCommandKind::Ignored;
    std::string_view argument = text::Trim(tail.substr(4), " ");
    std::vector<PGParam> params;
    if (ReadPGParamText(params, argument) != 0)
        return result;
    if (globe) {
        result.kind = UrlCommandKind::LoadGlobe;
        result.text = std::string(argument);
    } else if (int id = CommandIdOf(params); id != 0) {
        result.kind = UrlCommandKind::Command;
        result.commandId = id;
    }
    return result;
}
