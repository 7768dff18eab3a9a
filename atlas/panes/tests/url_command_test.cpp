// Recognising "_SP_" and "_CM_" URL commands.
#include "panes/url_command.h"

#include <gtest/gtest.h>

namespace {

// One table row: the URL passed in, the kind expected, and the command id and text expected; rows
// of kind None or Ignored expect 0 and an empty text.
struct Case {
    const char* url;
    UrlCommandKind kind;
    int commandId;
    const char* text;
};

// The rows cover a leading backslash path, spaces around the command, a lower-case prefix, a
// forward-slash path, quoted and lower-case keywords, numeric ids at 65535 and past it, negative,
// zero and fractional ids, a repeated ID key (the first one counts: 63105, not 63106), and
// malformed, bare and empty input.
const Case kCases[] = {
    {"D:\\HTML\\_SP_(GLOBE=2,LAT=10,LON=20)", UrlCommandKind::LoadGlobe, 0, "(GLOBE=2,LAT=10,LON=20)"},
    {"_SP_GLOBE=2", UrlCommandKind::LoadGlobe, 0, "GLOBE=2"},
    {"D:\\HTML\\ _SP_(GLOBE=1) ", UrlCommandKind::LoadGlobe, 0, "(GLOBE=1)"},
    {" _SP_(GLOBE=3)", UrlCommandKind::LoadGlobe, 0, "(GLOBE=3)"},
    {"_SP_(GLOBE=)", UrlCommandKind::Ignored, 0, ""},
    {"a/b/_SP_(GLOBE=1)", UrlCommandKind::None, 0, ""},
    {"_sp_(GLOBE=1)", UrlCommandKind::None, 0, ""},
    {"D:\\HTML\\_CM_(ID=ROTATE_LEFT)", UrlCommandKind::Command, 63103, ""},
    {"X\\_CM_ (ID=ROTATE_LEFT) ", UrlCommandKind::Command, 63103, ""},
    {"_CM_(ID=ORBITAL)", UrlCommandKind::Command, 63109, ""},
    {"_CM_(ID=CENTER_ON)", UrlCommandKind::Command, 63112, ""},
    {"_CM_(ID=\"ZOOM_OUT\")", UrlCommandKind::Command, 63114, ""},
    {"_CM_(ID=rotate_left)", UrlCommandKind::Ignored, 0, ""},
    {"_CM_(id=ROTATE_LEFT)", UrlCommandKind::Ignored, 0, ""},
    {"_CM_(ID=0)", UrlCommandKind::Ignored, 0, ""},
    {"_CM_(ID=1.5)", UrlCommandKind::Ignored, 0, ""},
    {"_CM_(ID=MOVE_UP)", UrlCommandKind::Ignored, 0, ""},
    {"_CM_(X=1,ID=63701)", UrlCommandKind::Command, 63701, ""},
    {"_CM_(ID=63105,ID=63106)", UrlCommandKind::Command, 63105, ""},
    {"_CM_(ID=70000)", UrlCommandKind::Ignored, 0, ""},
    {"_CM_(ID=65535)", UrlCommandKind::Command, 65535, ""},
    {"_CM_(ID=-5)", UrlCommandKind::Ignored, 0, ""},
    {"_CM_(((", UrlCommandKind::Ignored, 0, ""},
    {"_CM_", UrlCommandKind::Ignored, 0, ""},
    {"D:\\HTML\\INDEX.HTM", UrlCommandKind::None, 0, ""},
    {"", UrlCommandKind::None, 0, ""},
    {"\\", UrlCommandKind::None, 0, ""},
};

TEST(UrlCommand, ClassifiesEveryCaseOfTheTable)
{
    // Each expectation streams the row's URL, so a failure names the case that broke.
    for (const Case& c : kCases) {
        UrlCommand r = ClassifyUrlCommand(c.url);
        EXPECT_EQ(r.kind, c.kind) << c.url;
        EXPECT_EQ(r.commandId, c.commandId) << c.url;
        EXPECT_EQ(r.text, c.text) << c.url;
    }
}

TEST(UrlCommand, EveryKeywordNamesItsGlobeCommand)
{
    // Each keyword is paired with the id that UrlCommandKeyword must return for it.
    const std::pair<const char*, int> keywords[] = {
        {"ROTATE_LEFT", 63103}, {"ROTATE_RIGHT", 63104}, {"ROTATE_UP", 63105}, {"ROTATE_DOWN", 63106},
        {"MOVE_LEFT", 63101},   {"MOVE_RIGHT", 63102},   {"ZOOM_IN", 63113},   {"ZOOM_OUT", 63114},
        {"CENTER_ON", 63112},   {"ORBITAL", 63109},
    };
    for (const auto& [name, id] : keywords)
        EXPECT_EQ(UrlCommandKeyword(name), id) << name;
    // A keyword outside the list gives 0, and so does an empty name.
    EXPECT_EQ(UrlCommandKeyword("ROTATE_STOP"), 0);
    EXPECT_EQ(UrlCommandKeyword(""), 0);
}

} // namespace
