/*
 * Tests how the script interpreter evaluates single terms and whole conditions. The fixture's
 * Setup procedure defines number and string variables, two applications, and an object variable O
 * holding APP, and sets two APP properties. Each test then evaluates text with EvaluateTerm or
 * EvaluateCondition against that state. The tables pair each input with its value and, for
 * conditions, with the error text.
 */
#include "script_fixture.h"

#include "launcher/script_application.h"

#include "platform/vcl/classes.h"

using namespace launcher;

namespace {
class Values : public ScriptTest {
protected:
    void SetUp() override
    {
        // CLOSELAUNCHERAFTERRUNNING=5 later reads back as 1; as with -3 below, a nonzero flag
        // reads as 1.
        Load("[Setup]\nN=1\nS=\"AB\"\nT=\"ab\"\nNEWAPPLICATION APP\nNEWAPPLICATION APP2\nO=APP\n"
             "APP.DESCRIPTION=\"desc\"\nAPP.CLOSELAUNCHERAFTERRUNNING=5\n");
        ASSERT_TRUE(RunProc("Setup"));
    }
    TScriptValue Term(const std::string& text) { return EvaluateTerm(interpreter, text); }
};
} // namespace

TEST_F(Values, NumberTerms)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // The whole int32 range is accepted, leading zeros included.
    const Case cases[] = {{"007", 7}, {"-12", -12}, {"0", 0}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}};
    for (const Case& c : cases) {
        TScriptValue v = Term(c.text);
        EXPECT_TRUE(v.IsNumber()) << c.text;
        EXPECT_EQ(v.number, c.value) << c.text;
    }
    // Empty text, a lone minus and anything outside int32 throw EConvertError instead of giving an
    // error value. The exception's message quotes the text.
    for (const char* bad : {"", "-", "2147483648", "-2147483649", "99999999999999999999"}) {
        try {
            Term(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST_F(Values, StringTerms)
{
    struct Case {
        const char* text;
        const char* value;
    };
    // A leading quote opens the string and a closing one is dropped. Each doubled quote inside
    // becomes one, so four quotes in a row give two.
    const Case cases[] = {
        {"\"\"", ""},
        {"\"", ""},
        {"\"Hello, World\"", "Hello, World"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"a\"b\"", "a\"b"}, // a single quote inside stays
        {"\"a\"\"\"\"b\"", "a\"\"b"},
    };
    for (const Case& c : cases) {
        TScriptValue v = Term(c.text);
        EXPECT_TRUE(v.IsString()) << c.text;
        EXPECT_EQ(v.text, c.value) << c.text;
    }
}

TEST_F(Values, NameAndPropertyTerms)
{
    // Names are found regardless of case, so app finds APP and SETUP finds the Setup object. Names
    // are not trimmed, however, so " N" is an error.
    EXPECT_EQ(Term("N").number, 1);
    EXPECT_EQ(Term("S").text, "AB");
    EXPECT_EQ(Term("app").object, interpreter.Find("APP"));
    EXPECT_EQ(Term("O").object, interpreter.Find("APP")); // an object variable gives its object
    EXPECT_EQ(Term("SETUP").object, interpreter.Find("Setup"));
    EXPECT_TRUE(Term("MISSING").IsError());
    EXPECT_TRUE(Term(" N").IsError());
    EXPECT_EQ(Term("APP.DESCRIPTION").text, "desc");
    // The stored 5 reads back as 1. DIRECTFROMCD was never set, so it reads 0.
    EXPECT_EQ(Term("APP.CLOSELAUNCHERAFTERRUNNING").number, 1);
    EXPECT_EQ(Term("APP.DIRECTFROMCD").number, 0);
    EXPECT_TRUE(Term("APP.NAME").IsError());
    // Reads look at the object itself: an object variable has no properties.
    EXPECT_TRUE(Term("O.DESCRIPTION").IsError());
    // An unknown object before the dot throws, unlike an unknown property, which gives an error
    // value.
    EXPECT_THROW(Term("NOPE.X"), EStringListError);
}

TEST_F(Values, ApplicationPropertiesRoundTrip)
{
    const char* texts[] = {
        "DESCRIPTION",       "FILETORUN",      "FILETORUNPARAMETERS", "DIRECTFROMCDFILENAME", "DIRECTFROMCDPARAMETERS",
        "INSTALLERFILENAME", "UNIQUEFILENAME", "UNIQUENUMBER"};
    std::string script = "[Set]\n";
    for (const char* t : texts)
        script += std::string("APP2.") + t + "=\"v" + t + "\"\n";
    script += "APP2.DIRECTFROMCD=-3\nAPP2.CLOSELAUNCHERAFTERRUNNING=0\n";
    Load("[Setup]\nNEWAPPLICATION APP2\n" + script);
    ASSERT_TRUE(RunProc("Setup"));
    ASSERT_TRUE(RunProc("Set"));
    for (const char* t : texts)
        EXPECT_EQ(Term(std::string("APP2.") + t).text, std::string("v") + t);
    // The stored -3 reads back as 1, and 0 stays 0.
    EXPECT_EQ(Term("APP2.DIRECTFROMCD").number, 1);
    EXPECT_EQ(Term("APP2.CLOSELAUNCHERAFTERRUNNING").number, 0);
    auto* app = dynamic_cast<TScriptApplication*>(interpreter.Find("APP2"));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->FileToRunParameters, "vFILETORUNPARAMETERS");
    // The application keeps the interpreter that created it and its script name.
    EXPECT_EQ(app->Interpreter, &interpreter);
    EXPECT_EQ(app->Name, "APP2");
}

TEST_F(Values, Conditions)
{
    struct Case {
        const char* condition;
        bool value;
        const char* error;
    };
    // Comparisons and the AND, OR and XOR words allow no extra spaces: "N = 1" is not understood,
    // and a doubled space leaves an empty operator. The logic words combine left to right, so (T
    // AND F) OR T is true while (T OR T) AND F is false. Objects compare only with = and <>. A
    // bare name, a missing right operand and an empty condition are all true.
    const Case cases[] = {
        {"N=1", true, ""},
        {"N<>1", false, ""},
        {"N<2", true, ""},
        {"N>=2", false, ""},
        {"N<=1", true, ""},
        {"-5<N", true, ""},
        {"N = 1", false, "Expression not understood"},
        {"S=\"ab\"", false, ""}, // case-sensitive
        {"S=T", false, ""},
        {"S<T", true, ""},            // byte-wise: 'A' < 'a'
        {"\"AB\"<\"ABC\"", true, ""}, // a proper prefix is smaller
        {"\"\xE9\">\"z\"", true, ""}, // 8-bit codes compare unsigned
        {"S=\"A B\"", false, ""},     // the right operand runs past the quoted space
        {"S=\"AB\" AND N=1", true, ""},
        {"N=1 AND N=2 OR N=1", true, ""}, // left to right, no precedence
        {"N=1 OR N=1 AND N=2", false, ""},
        {"N=1 XOR N=1", false, ""},
        {"N=1 xor N=2", true, ""},
        {"N=1 B=2", false, "Operator not understood - \"B=2\""},
        {"N=1  AND N=1", false, "Operator not understood - \"\""},
        {"N=S", false, "Comparison not valid"},
        {"APP=O", true, ""},
        {"APP<>APP2", true, ""},
        {"APP<APP2", false, "Comparison not valid"},
        {"APP<APP2 OR N=1", true, "Comparison not valid"}, // the caller shows it only when false
        {"APP.DESCRIPTION=\"desc\"", true, ""},
        {"NOPE.X=1", false, "Unknown object"},
        {"APP.NOPE=1", false, "Expression not understood"},
        {"O.DESCRIPTION=\"desc\"", false, "Expression not understood"},
        {"N=MISSING", false, "Expression not understood"},
        {"FLAG", true, ""},
        {"N=", true, ""},
        {"  N=1  ", true, ""},
        {"", true, ""},
    };
    // The error text is checked even when the value is true, because a failing comparison inside
    // an OR still leaves its error.
    for (const Case& c : cases) {
        ConditionResult r = EvaluateCondition(interpreter, c.condition);
        EXPECT_EQ(r.value, c.value) << c.condition;
        EXPECT_EQ(r.error, c.error) << c.condition;
    }
}
