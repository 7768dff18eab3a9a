// The run mode's pure parts: the input script reader, the dialog log line, button names and the
// settings read from the command line and the environment.
#include "platform/run_mode.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using user::runmode::ScriptEvent;
using Kind = ScriptEvent::Kind;

TEST(InputScript, EachEventReadsItsFields)
{
    // Each case is one script line and the fields it must yield. Fields that a kind does not use
    // are expected to stay zero or empty.
    struct Case {
        const char* line;
        Kind kind;
        uint64_t at;
        int x, y, vk;
        bool shift, control, alt;
        std::string text;
    } cases[] = {
        {"0 move 10 20", Kind::Move, 0, 10, 20, 0, false, false, false, ""},
        {"  150\tdown -5 7", Kind::Down, 150, -5, 7, 0, false, false, false, ""},
        {"200 up 1 2\r", Kind::Up, 200, 1, 2, 0, false, false, false, ""},
        {"300 click 400 300", Kind::Click, 300, 400, 300, 0, false, false, false, ""},
        {"301 rclick 0 0", Kind::RightClick, 301, 0, 0, 0, false, false, false, ""},
        {"400 key RETURN", Kind::Key, 400, 0, 0, VK_RETURN, false, false, false, ""},
        {"400 key escape", Kind::Key, 400, 0, 0, VK_ESCAPE, false, false, false, ""},
        {"400 key F10", Kind::Key, 400, 0, 0, VK_F1 + 9, false, false, false, ""},
        {"400 key q", Kind::Key, 400, 0, 0, 'Q', false, false, false, ""},
        {"400 key 7", Kind::Key, 400, 0, 0, '7', false, false, false, ""},
        {"400 key CTRL+K", Kind::Key, 400, 0, 0, 'K', false, true, false, ""},
        {"400 key Shift+Alt+F4", Kind::Key, 400, 0, 0, VK_F4, true, false, true, ""},
        {"500 text  two  blanks ", Kind::Text, 500, 0, 0, 0, false, false, false, " two  blanks "},
        {"500 text caf\xC3\xA9", Kind::Text, 500, 0, 0, 0, false, false, false, "caf\xE9"},
        {"600 close", Kind::Close, 600, 0, 0, 0, false, false, false, ""},
        {"700 screenshot out dir/shot.png ", Kind::Screenshot, 700, 0, 0, 0, false, false, false, "out dir/shot.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A one-line script must give exactly one event. The table shows the parsing rules: blanks
        // and tabs both separate fields, a trailing \r is dropped, key names ignore case, F10 is
        // VK_F1 + 9, letters map to upper case, and modifiers join with "+". Text keeps all that
        // follows the single separating blank, including the trailing one, and UTF-8 becomes
        // Windows-1252 (C3 A9 becomes E9). A screenshot path keeps inner blanks but loses the
        // trailing one.
        user::runmode::ScriptParse p = user::runmode::ParseInputScript(c.line);
        // errorLine is 0 on success. The error text is printed when it is not.
        ASSERT_EQ(p.errorLine, 0) << p.error;
        ASSERT_EQ(p.events.size(), 1u);
        const ScriptEvent& e = p.events[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.atMs, c.at);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.virtualKey, c.vk);
        EXPECT_EQ(e.shift, c.shift);
        EXPECT_EQ(e.control, c.control);
        EXPECT_EQ(e.alt, c.alt);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(InputScript, AMalformedLineIsNamedAndNothingIsKept)
{
    const char* bad[] = {
        "move 1 2",               // no time
        "-5 move 1 2",            // negative time
        "10 jump 1 2",            // unknown event
        "10",                     // no event
        "10 move 1",              // one coordinate
        "10 move 1 2 3",          // three
        "10 click x 2",           // not a number
        "10 click 99999999999 2", // out of range
        "10 key",                 // no key
        "10 key NOSUCHKEY",       // unknown key
        "10 key HYPER+A",         // unknown modifier
        "10 key A B",             // two keys
        "10 key F13",             // beyond F12
        "10 text",                // nothing to type
        "10 text   ",             // only blanks
        "10 close now",           // close takes nothing
        "10 screenshot",          // no file
        "10MOVE 1 2",             // time and event run together
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        // The bad line comes after a comment, a blank line and a valid event. errorLine must then
        // be 4, which shows that comment and blank lines are counted and that counting starts at
        // 1.
        std::string script = std::string("# a comment\n\n5 move 0 0\n") + line + "\n20 close\n";
        user::runmode::ScriptParse p = user::runmode::ParseInputScript(script);
        EXPECT_EQ(p.errorLine, 4);
        EXPECT_FALSE(p.error.empty());
        // One bad line discards everything, even the valid event read before it.
        EXPECT_TRUE(p.events.empty());
    }
}

TEST(InputScript, TimesMayRepeatButNotGoBack)
{
    // Equal times are allowed, \r\n ends a line as \n does, and the last line needs no newline.
    auto ok = user::runmode::ParseInputScript("10 move 1 1\n10 click 1 1\r\n30 close");
    EXPECT_EQ(ok.errorLine, 0);
    EXPECT_EQ(ok.events.size(), 3u);
    auto back = user::runmode::ParseInputScript("10 move 1 1\n9 close\n");
    EXPECT_EQ(back.errorLine, 2);
}

TEST(DialogLog, LinesAreJsonInUtf8)
{
    using user::runmode::DialogKind;
    // Windows-1252 in: e-acute, the euro sign (0x80), a quote, a backslash, a line break, a tab and
    // a control character that JSON must escape.
    std::string line =
        user::runmode::DialogLogLine("atlas", DialogKind::Question, "Caf\xE9 \x80", "say \"hi\"\\\r\n\tend\x01", "Yes");
    // Keys come in a fixed order (program, kind, caption, text, answer) with no blanks. The kind
    // is written by its lowercase name.
    EXPECT_EQ(line, "{\"program\":\"atlas\",\"kind\":\"question\",\"caption\":\"Caf\xC3\xA9 \xE2\x82\xAC\","
                    "\"text\":\"say \\\"hi\\\"\\\\\\r\\n\\tend\\u0001\",\"answer\":\"Yes\"}");
}

TEST(DialogLog, MessageBoxKindFollowsItsIcon)
{
    using user::runmode::DialogKind;
    // Only the icon bits decide the kind. Button sets, MB_DEFBUTTON2 and MB_TOPMOST do not, and no
    // icon at all gives Message.
    struct Case {
        UINT type;
        DialogKind kind;
        const char* name;
    } cases[] = {
        {MB_OK, DialogKind::Message, "message"},
        {MB_YESNO | MB_ICONHAND, DialogKind::Error, "error"},
        {MB_ICONQUESTION | MB_DEFBUTTON2, DialogKind::Question, "question"},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, DialogKind::Warning, "warning"},
        {MB_ICONASTERISK | MB_TOPMOST, DialogKind::Information, "information"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user::runmode::MessageBoxKind(c.type), c.kind) << c.name;
        EXPECT_STREQ(user::runmode::KindName(c.kind), c.name);
    }
    // These two kinds have names, although no MessageBox type here maps to them.
    EXPECT_STREQ(user::runmode::KindName(DialogKind::Exception), "exception");
    EXPECT_STREQ(user::runmode::KindName(DialogKind::Dialog), "dialog");
}

TEST(DialogLog, AnswersMatchButtonsWithoutAmpersandsOrCase)
{
    // A single & is dropped, "&&" becomes a literal "&", and surrounding blanks are trimmed.
    EXPECT_EQ(user::runmode::ButtonName("&Yes"), "Yes");
    EXPECT_EQ(user::runmode::ButtonName(" Save && Close "), "Save & Close");
    EXPECT_TRUE(user::runmode::AnswerMatches("yes", "&Yes"));
    EXPECT_TRUE(user::runmode::AnswerMatches("CANCEL", "Cancel"));
    EXPECT_TRUE(user::runmode::AnswerMatches("Save & close", "Save && Close"));
    // A prefix is not enough, and an empty answer matches nothing.
    EXPECT_FALSE(user::runmode::AnswerMatches("Ye", "&Yes"));
    EXPECT_FALSE(user::runmode::AnswerMatches("", "&Yes"));
    // Accented letters fold by Windows-1252 rules, but are not the same letter as their base.
    EXPECT_TRUE(user::runmode::AnswerMatches("\xE9vora", "&\xC9vora")); // évora answers &Évora
    EXPECT_TRUE(user::runmode::AnswerMatches("\xC9VORA", "\xE9vora"));  // ÉVORA answers évora
    // Octal escapes: a hex escape would swallow the "e" that follows.
    EXPECT_TRUE(user::runmode::AnswerMatches("\375es", "&\335es")); // ýes answers &Ýes
    EXPECT_FALSE(user::runmode::AnswerMatches("evora", "&\xC9vora"));
}

TEST(DialogLog, EachAnswerIsUsedOnceAndAnUnknownNameTakesTheDefault)
{
    user::runmode::Settings settings;
    // answersGiven marks the list as set; the answers are then used in order.
    settings.answersGiven = true;
    settings.answers = {"retry", "bogus", "IGNORE"};
    std::string error;
    // Begin returns 0 on success and fills error otherwise. It is paired with End at the close of
    // the test.
    ASSERT_EQ(user::runmode::Begin(settings, &error), 0) << error;
    const std::vector<std::string> buttons = {"&Abort", "&Retry", "&Ignore"};
    // "retry" matches "&Retry", the button at index 1.
    EXPECT_EQ(user::runmode::ChooseButton(buttons, 0), 1u);
    EXPECT_EQ(user::runmode::ChooseButton(buttons, 0), 0u); // "bogus"
    // With no buttons, the default index 5 comes back unchanged, and the answer is still used up.
    EXPECT_EQ(user::runmode::ChooseButton({}, 5), 5u);      // "IGNORE" names nothing here
    // The three answers are spent, so the default index is returned.
    EXPECT_EQ(user::runmode::ChooseButton(buttons, 2), 2u); // used up
    EXPECT_FALSE(user::runmode::NextAnswer().has_value());
    user::runmode::End();
}

class Settings : public ::testing::Test {
protected:
    // Clears every variable ReadSettings looks at, so neither the machine's environment nor an
    // earlier test leaks in. TearDown repeats this.
    void SetUp() override
    {
        for (const char* name : kVariables)
            unsetenv(name);
    }
    void TearDown() override { SetUp(); }

    // Builds a real argv: pointers into storage plus a closing null. argc is passed separately, so
    // ReadSettings can remove its own options from both, and the tests check them afterwards.
    // ReadSettings returns 0 on success and 2 on a bad value.
    int Read(std::vector<std::string> args, user::runmode::Settings* out, std::string* error)
    {
        // storage must be replaced before argv is rebuilt and must outlive it, since argv points
        // into its strings.
        storage = std::move(args);
        argv.clear();
        for (std::string& a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        argc = int(storage.size());
        return user::runmode::ReadSettings(argc, argv.data(), "prog", out, error);
    }

    static constexpr const char* kVariables[] = {"ATLAS_DISPLAY", "ATLAS_SCREEN", "ATLAS_DIALOG_LOG",
                                                 "ATLAS_DIALOG_ANSWERS", "ATLAS_INPUT_SCRIPT"};
    std::vector<std::string> storage;
    std::vector<char*> argv;
    int argc = 0;
};

TEST_F(Settings, AnswersTypedInUtf8ChooseAnAccentedButtonInTheOtherCase)
{
    // Answers are split at commas, trimmed, and converted from UTF-8 to Windows-1252.
    setenv("ATLAS_DIALOG_ANSWERS", "\xC3\xA9vora, Lisboa", 1); // "évora" in UTF-8
    user::runmode::Settings s;
    std::string error;
    ASSERT_EQ(Read({"prog"}, &s, &error), 0) << error;
    EXPECT_EQ(s.answers, (std::vector<std::string>{"\xE9vora", "Lisboa"}));
    ASSERT_EQ(user::runmode::Begin(s, &error), 0) << error;
    // é (E9) folds to É (C9), so "évora" picks "&Évora" at index 1.
    EXPECT_EQ(user::runmode::ChooseButton({"&Lisboa", "&\xC9vora"}, 0), 1u);
    user::runmode::End();
}

TEST_F(Settings, DefaultsAreTheDesktopAtTheStandardScreen)
{
    user::runmode::Settings s;
    std::string error;
    // --data is not one of the run mode's options, so it stays and argc remains 3.
    ASSERT_EQ(Read({"prog", "--data", "/x"}, &s, &error), 0) << error;
    EXPECT_EQ(s.display, user::runmode::Display::Qt);
    EXPECT_EQ(s.screenWidth, 1024);
    EXPECT_EQ(s.screenHeight, 768);
    EXPECT_EQ(s.screenBits, 32);
    EXPECT_FALSE(s.answersGiven);
    EXPECT_TRUE(s.dialogLog.empty());
    EXPECT_EQ(s.program, "prog");
    EXPECT_EQ(argc, 3);
}

TEST_F(Settings, OwnOptionsLeaveArgvAndTheCommandLineWinsOverTheEnvironment)
{
    setenv("ATLAS_DISPLAY", "offscreen", 1);
    setenv("ATLAS_SCREEN", "800x600x16", 1);
    setenv("ATLAS_DIALOG_LOG", "/log", 1);
    // Blanks round each answer are trimmed, and the empty answer between the two commas is kept.
    setenv("ATLAS_DIALOG_ANSWERS", " No , Apply,,Yes", 1);
    setenv("ATLAS_INPUT_SCRIPT", "/script", 1);
    user::runmode::Settings s;
    std::string error;
    std::vector<std::string> args = {"prog",     "--data",       "/x",       "--display",
                                     "headless", "--screenshot", "shot.png", "last"};
    // --display headless overrides ATLAS_DISPLAY. Values with no command-line option come from the
    // environment.
    ASSERT_EQ(Read(args, &s, &error), 0) << error;
    EXPECT_EQ(s.display, user::runmode::Display::Headless);
    EXPECT_EQ(s.screenshot, "shot.png");
    EXPECT_EQ(s.screenWidth, 800);
    EXPECT_EQ(s.screenHeight, 600);
    EXPECT_EQ(s.screenBits, 16);
    EXPECT_EQ(s.dialogLog, "/log");
    EXPECT_TRUE(s.answersGiven);
    EXPECT_EQ(s.answers, (std::vector<std::string>{"No", "Apply", "", "Yes"}));
    EXPECT_EQ(s.inputScript, "/script");
    // Both own options and their values are removed. The remaining arguments keep their order, and
    // argv still ends with a null.
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[1], "--data");
    EXPECT_STREQ(argv[2], "/x");
    EXPECT_STREQ(argv[3], "last");
    EXPECT_EQ(argv[4], nullptr);
}

TEST_F(Settings, BadValuesAreRefusedWithStatusTwo)
{
    struct Case {
        const char* what;
        const char* display;
        const char* screen;
        std::vector<std::string> args;
    } cases[] = {
        {"unknown mode", "desktop", nullptr, {"prog"}},
        {"unknown mode on the command line", nullptr, nullptr, {"prog", "--display", "x11"}},
        {"--display without a value", nullptr, nullptr, {"prog", "--display"}},
        {"--screenshot without a value", nullptr, nullptr, {"prog", "--screenshot"}},
        {"screen without height", nullptr, "1024", {"prog"}},
        {"screen with junk", nullptr, "1024x768x32x1", {"prog"}},
        {"screen too small", nullptr, "10x10", {"prog"}},
        {"screen depth", nullptr, "1024x768x7", {"prog"}},
    };
    for (const Case& c : cases) {
        // All cases run in one test, so the previous case's variables must be cleared first.
        SetUp();
        if (c.display)
            setenv("ATLAS_DISPLAY", c.display, 1);
        if (c.screen)
            setenv("ATLAS_SCREEN", c.screen, 1);
        user::runmode::Settings s;
        std::string error;
        // Every bad value, from the environment or the command line, gives status 2 and a message.
        EXPECT_EQ(Read(c.args, &s, &error), 2) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
