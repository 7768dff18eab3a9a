/*
 * Runs launcher scripts through the ScriptTest fixture and checks what the interpreter does line
 * by line. The tests cover procedure headers, comments and line breaks, assignments and property
 * writes, IF blocks, calls, the built-in statements and the exact text of every line error. Each
 * test loads script text with Load and runs a procedure with RunProc, while dialogs records every
 * shown message so Texts() lists them in order. Further tests cover the depth limit, close
 * requests, a Clear that waits for the outermost run, INI storage, argument splitting and the
 * sorted name list.
 */
#include "script_fixture.h"

#include "launcher/script_application.h"

#include "platform/profile.h"
#include "platform/vcl/classes.h"

#include <fstream>

using namespace launcher;

using Strings = std::vector<std::string>;

TEST_F(ScriptTest, ProceduresVariablesIfBlocksAndCalls)
{
    // Lines before the first header belong to no procedure. Leading spaces before a call are
    // allowed, // starts a comment only outside quotes, THEN is optional, and keywords and names
    // ignore case. Helper runs before the IFs and sets COUNT to 2, so count is two appears after
    // the helper's message, and the doubled quote prints as one.
    Load("lines before the first header never run\n"
         "MESSAGE \"never\"\n"
         "[Start]\n"
         "COUNT=1\n"
         "NAME=\"Atlas\"   // a comment\n"
         "  Helper\n"
         "IF COUNT=2 THEN\n"
         "MESSAGE \"count is two\"\n"
         "ENDIF\n"
         "IF COUNT>5\n"
         "MESSAGE \"skipped\"\n"
         "ENDIF\n"
         "if name=\"Atlas\" and count<>7 then\n"
         "MESSAGE \"Name: \"\"\" // quoted quote\n"
         "endif\n"
         "[Helper]\n"
         "COUNT=2\n"
         "MESSAGE \"in helper // not a comment\"\n");
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), (Strings{"in helper // not a comment", "count is two", "Name: \""}));
    EXPECT_EQ(Number("COUNT"), 2);
    EXPECT_EQ(String("NAME"), "Atlas");
    for (const auto& e : dialogs.entries)
        EXPECT_TRUE(e.plain);
}

TEST_F(ScriptTest, HeadersParse)
{
    // [start] replaces [Start] under the same name. A comment directly after ] still leaves a
    // header, but a space before the comment makes the line an ordinary body line.
    Load("[Start]\nMESSAGE \"first\"\n[start]\nMESSAGE \"second\"\n"
         "[Spaced Name]// comment right after the bracket\nMESSAGE \"spaced\"\n"
         "[NotAHeader] // comment after a space\n"
         "[]\nMESSAGE \"empty\"\n");
    EXPECT_EQ(interpreter.Count(), 3); // start, Spaced Name, and the empty name
    TScriptProcedure* start = interpreter.FindProcedure("START");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Name, "start");
    EXPECT_EQ(start->LineCount, 1);
    // The call to START runs the later definition.
    Load("[Caller]\nSTART\n[Start]\nMESSAGE \"first\"\n[start]\nMESSAGE \"second\"\n");
    RunProc("Caller");
    EXPECT_EQ(Texts(), Strings{"second"});
    TScriptProcedure* spaced = nullptr;
    Load("[Spaced Name]// comment right after the bracket\nA=1\nB=2\n[NotAHeader] // x\nC=3\n");
    spaced = interpreter.FindProcedure("spaced name");
    ASSERT_NE(spaced, nullptr);
    EXPECT_EQ(spaced->LineCount, 4); // the line with a spaced comment belongs to the body
    EXPECT_EQ(interpreter.FindProcedure("NotAHeader"), nullptr);
}

TEST_F(ScriptTest, LinesSplitAtCrLfCrAndLf)
{
    // CRLF, a lone CR and a lone LF each end one line. The blank line between C=3 and D=4 counts,
    // and so does the unterminated last line: 5 lines.
    Load("[Start]\r\nA=1\rB=2\nC=3\r\n\r\nD=4");
    TScriptProcedure* p = interpreter.FindProcedure("Start");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->LineCount, 5);
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Number("D"), 4);
}

TEST_F(ScriptTest, AssignmentForms)
{
    // A space before = becomes part of the name, while a space after = is accepted for a number.
    // O=APP twice reassigns the same object variable without error.
    Load("[Start]\n"
         "A=5\n"
         "A =6\n"
         "A= 7\n"
         "S=\"x\"\n"
         "T=S\n"
         "NEWAPPLICATION APP\n"
         "O=APP\n"
         "O=APP\n");
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Number("A"), 7);
    EXPECT_EQ(Number("A "), 6); // the name keeps its space
    EXPECT_EQ(String("T"), "x");
    auto* o = dynamic_cast<TObjectVariable*>(interpreter.Find("O"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Object, interpreter.Find("APP"));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ScriptTest, PropertyAssignmentThroughAnObjectVariable)
{
    // O.DESCRIPTION goes through the object variable to APP. Lowercase object and property names
    // still match, and a number sets DirectFromCD.
    Load("[Start]\n"
         "NEWAPPLICATION APP\n"
         "O=APP\n"
         "O.DESCRIPTION=\"via variable\"\n"
         "app.directfromcd=1\n");
    EXPECT_TRUE(RunProc("Start"));
    auto* app = dynamic_cast<TScriptApplication*>(interpreter.Find("APP"));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->Description, "via variable");
    EXPECT_TRUE(app->DirectFromCD);
}

// Every line error of the executor, the statements and the property writes, with the exact text.
TEST_F(ScriptTest, LineErrorMessages)
{
    struct Case {
        const char* body;
        const char* message;
    };
    // Among the cases: an indented ENDIF does not close an IF, and spaces around = turn the
    // operands into unknown names. A space after = in a property write is refused although A= 7 is
    // not, and a tab at the start of a line is not skipped the way spaces are.
    const Case cases[] = {
        {"A=1\nMESSAGE \"open", "Unterminated quote in line 2 of procedure \"Start\"."},
        {"IF 1=1\n  ENDIF", "Invalid IF...ENDIF structure starting at line 1 of procedure \"Start\"."},
        {"IF NOPE.X=1\nENDIF", "Unknown object - line 1 of procedure \"Start\"."},
        {"IF A = 1\nENDIF", "Expression not understood - line 1 of procedure \"Start\"."},
        {"A=1\nS=\"s\"\nIF A=S\nENDIF", "Comparison not valid - line 3 of procedure \"Start\"."},
        {"A=1\nIF A=1 B=2\nENDIF", "Operator not understood - \"B=2\" - line 2 of procedure \"Start\"."},
        {"X.Y=1", "Invalid variable name in line 1 of procedure \"Start\"."},
        {"A=NOTHING", "Expression not understood - line 1 of procedure \"Start\"."},
        {"NEWAPPLICATION APP\nAPP.DESCRIPTION= \"x\"", "Expression not understood - line 2 of procedure \"Start\"."},
        {"A=1\nA=\"text\"", "Variable (\"A\") previously set to a different type - line 2 of procedure \"Start\"."},
        {"NEWAPPLICATION APP\nAPP=1",
         "Variable (\"APP\") previously set to a different type - line 2 of procedure \"Start\"."},
        {"NEWAPPLICATION APP\nAPP", "Procedure name or method call expected - line 2 of procedure \"Start\"."},
        {"A=1\nA.SHOW", "Attempt to call methods of simple variable in line 2 of procedure \"Start\"."},
        {"MESSAGE 1", "Error in parameters in line 1 of procedure \"Start\"."},
        {"MESSAGE \"a\",\"b\"", "Incorrect number of parameters in line 1 of procedure \"Start\"."},
        {"FROBNICATE 1,2", "Specified method or procedure not supported in line 1 of procedure \"Start\"."},
        {"NEWAPPLICATION APP\nAPP.FLY",
         "Specified method or procedure not supported in line 2 of procedure \"Start\"."},
        {"NEWAPPLICATION APP\nAPP.NAME=\"x\"",
         "Unknown or read-only property, or wrong property type - line 2 of procedure \"Start\"."},
        {"NEWAPPLICATION APP\nAPP.DESCRIPTION=1",
         "Unknown or read-only property, or wrong property type - line 2 of procedure \"Start\"."},
        {"NEWAPPLICATION APP\nAPP.UNIQUENUMBER=\"1-2\"",
         "An application's unique number may not contain the \"-\" character. - line 2 of procedure \"Start\"."},
        {"\tMESSAGE \"tab\"", "Specified method or procedure not supported in line 1 of procedure \"Start\"."},
    };
    for (const Case& c : cases) {
        dialogs.entries.clear();
        // Each body is followed by MESSAGE "after". The run must stop at the error, so exactly one
        // dialog, the error, is shown.
        Load(std::string("[Start]\n") + c.body + "\nMESSAGE \"after\"\n");
        EXPECT_FALSE(RunProc("Start")) << c.body;
        ASSERT_EQ(dialogs.entries.size(), 1u) << c.body;
        EXPECT_EQ(dialogs.entries[0].text, c.message);
        EXPECT_EQ(dialogs.entries[0].type, mtError);
        EXPECT_EQ(dialogs.entries[0].buttons, Buttons({mbOK}));
        EXPECT_FALSE(dialogs.entries[0].plain);
    }
}

TEST_F(ScriptTest, AFailedCallStopsItsCallersWithoutASecondMessage)
{
    // The unterminated quote in Inner is reported once, and neither Outer nor Start runs another
    // line.
    Load("[Start]\nOuter\nMESSAGE \"after outer\"\n[Outer]\nInner\nMESSAGE \"after inner\"\n[Inner]\nA=\"x\nMESSAGE "
         "\"never\"\n");
    EXPECT_FALSE(RunProc("Start"));
    EXPECT_EQ(Texts(), Strings{"Unterminated quote in line 1 of procedure \"Inner\"."});
}

TEST_F(ScriptTest, IfScanCountsOnlyColumnOneLines)
{
    // The indented inner IF is not seen by the outer scan, so the outer IF ends at the first
    // column-1 ENDIF; a false inner IF continues after the ENDIF that closes its own scan.
    Load("[Start]\n"
         "A=1\n"
         "IF A=1\n"
         "  IF A=2\n"
         "  MESSAGE \"inner body\"\n"
         "ENDIF // closes both scans\n"
         "MESSAGE \"between\"\n"
         "ENDIF\n"
         "MESSAGE \"end\"\n"
         "IF A=3\n"
         "IF A=1\n"
         "MESSAGE \"nested, skipped\"\n"
         "ENDIF\n"
         "MESSAGE \"outer body, skipped\"\n"
         "ENDIFX\n"
         "MESSAGE \"after\"\n");
    // A false IF counts column-1 IF and ENDIF lines. The nested IF A=1 is matched by its own
    // ENDIF, and ENDIFX, which starts with ENDIF, closes IF A=3.
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), (Strings{"between", "end", "after"}));
}

TEST_F(ScriptTest, ConditionWithoutComparisonIsTrue)
{
    // IF FLAG has no operator, and in IF A= the = is the last character, which the condition scan
    // never examines, so both count as true. THEN written straight after the number is accepted.
    Load("[Start]\nIF FLAG\nMESSAGE \"flag\"\nENDIF\nIF A=\nMESSAGE \"a=\"\nENDIF\n"
         "X=1\nIF X=1THEN\nMESSAGE \"then\"\nENDIF\n");
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), (Strings{"flag", "a=", "then"}));
}

TEST_F(ScriptTest, ObjectComparisonErrorIsReportedOnlyWhenFalse)
{
    Load("[Start]\nNEWAPPLICATION S1\nNEWAPPLICATION S2\nA=1\n"
         "IF S1<S2 OR A=1\nMESSAGE \"or saves it\"\nENDIF\n"
         "IF S1<S2\nMESSAGE \"never\"\nENDIF\n");
    EXPECT_FALSE(RunProc("Start"));
    EXPECT_EQ(Texts(), (Strings{"or saves it", "Comparison not valid - line 7 of procedure \"Start\"."}));
}

TEST_F(ScriptTest, ErrorsBelowTheInterpreterEndTheRun)
{
    // These fail below the interpreter: a value beyond 32 bits and a lone minus fail in the number
    // conversion, and NOPE.X fails in the list lookup. The exceptions leave RunProc, and the run
    // depth is back to 0 afterwards.
    Load("[Start]\nA=99999999999\n[Minus]\nA=-\n[List]\nB=NOPE.X\n");
    EXPECT_THROW(RunProc("Start"), EConvertError);
    EXPECT_THROW(RunProc("Minus"), EConvertError);
    try {
        RunProc("List");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message, "List index out of bounds (-1)");
    }
    EXPECT_EQ(interpreter.RunDepth(), 0);
}

TEST_F(ScriptTest, CloseRequestStopsEveryLevelAndNotifiesOnce)
{
    int closes = 0;
    interpreter.OnClose = [&](TInterpreter& sender) {
        EXPECT_EQ(&sender, &interpreter);
        ++closes;
    };
    // CLOSELAUNCHER in Inner ends Inner and Start without their remaining lines. It runs
    // Launcher_Close, notifies OnClose once and clears the request.
    Load("[Start]\nInner\nMESSAGE \"outer after\"\n"
         "[Inner]\nCLOSELAUNCHER\nMESSAGE \"inner after\"\n"
         "[Launcher_Close]\nMESSAGE \"closing\"\n");
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), Strings{"closing"});
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(interpreter.CloseRequested);

    // A nested run does not notify; an outermost run with no procedure still honours the request.
    dialogs.entries.clear();
    Load("[Start]\nCLOSELAUNCHER\n");
    // Run with false, as for a nested run, keeps the request pending without notifying. A later
    // outermost Run, even with no procedure, notifies and returns true.
    EXPECT_TRUE(interpreter.Run(interpreter.FindProcedure("Start"), false));
    EXPECT_TRUE(interpreter.CloseRequested);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(interpreter.Run(nullptr, true));
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(Texts().empty()); // no Launcher_Close: only the request
}

TEST_F(ScriptTest, ClearWaitsForTheOutermostRun)
{
    // A close arriving while a dialog pumps messages must not free what the suspended lines use.
    Load("[Start]\nNEWAPPLICATION APP\nO=APP\nInner\nMESSAGE \"never\"\n"
         "[Inner]\nMESSAGE \"pumping\"\nO.DESCRIPTION=\"never\"\n");
    TObject* app = nullptr;
    // Clear during a run only marks the clear as pending: the objects remain, and a run started
    // meanwhile returns true without running any line.
    dialogs.whileOpen = [&] {
        app = interpreter.Find("APP");
        interpreter.Clear();
        EXPECT_TRUE(interpreter.ClearPending());
        EXPECT_GT(interpreter.Count(), 0);
        // Events delivered meanwhile run nothing.
        EXPECT_TRUE(interpreter.Run(interpreter.FindProcedure("Inner"), false));
    };
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), Strings{"pumping"});
    EXPECT_NE(app, nullptr);
    // The postponed clear happens when the outermost run ends; Inner's next line and Start's last
    // line never run.
    EXPECT_EQ(interpreter.Count(), 0);
    EXPECT_FALSE(interpreter.ClearPending());
}

TEST_F(ScriptTest, RecursionEndsInALineError)
{
    // Each level shows go before calling itself, so kMaxRunDepth messages come before the single
    // depth error.
    Load("[Start]\nMESSAGE \"go\"\nStart\nMESSAGE \"never\"\n");
    EXPECT_FALSE(RunProc("Start"));
    Strings texts = Texts();
    ASSERT_EQ(texts.size(), size_t(TInterpreter::kMaxRunDepth) + 1);
    EXPECT_EQ(texts.back(), "Procedure calls nested too deeply in line 2 of procedure \"Start\".");
    EXPECT_EQ(interpreter.RunDepth(), 0);

    dialogs.entries.clear();
    int closes = 0;
    interpreter.OnClose = [&](TInterpreter&) { ++closes; };
    // Launcher_Close requests a close and so enters itself again until the depth limit. The error
    // is shown once, and OnClose is still called once.
    Load("[Start]\nCLOSELAUNCHER\n[Launcher_Close]\nCLOSELAUNCHER\nMESSAGE \"never\"\n");
    RunProc("Start");
    EXPECT_EQ(Texts(), Strings{"Procedure calls nested too deeply in line 1 of procedure \"Launcher_Close\"."});
    EXPECT_EQ(closes, 1);
}

TEST_F(ScriptTest, ReplacedObjectsStayAliveUntilTheClear)
{
    // The second NEWAPPLICATION APP makes a new object under the name. O still refers to the first
    // object, which keeps its own description.
    Load("[Start]\nNEWAPPLICATION APP\nO=APP\nNEWAPPLICATION APP\nO.DESCRIPTION=\"old\"\nAPP.DESCRIPTION=\"new\"\n");
    EXPECT_TRUE(RunProc("Start"));
    auto* current = dynamic_cast<TScriptApplication*>(interpreter.Find("APP"));
    auto* old = dynamic_cast<TScriptApplication*>(dynamic_cast<TObjectVariable*>(interpreter.Find("O"))->Object);
    ASSERT_TRUE(current && old);
    EXPECT_NE(current, old);
    EXPECT_EQ(old->Description, "old");
    EXPECT_EQ(current->Description, "new");
    interpreter.Clear(); // frees both (the sanitizer build checks for leaks and double frees)
    EXPECT_EQ(interpreter.Count(), 0);
}

TEST_F(ScriptTest, TerminatedApplicationRunsNoFurtherLine)
{
    bool terminated = false;
    // The query is made between lines. It turns true while the first message is open, so the
    // second line never runs, yet the run still counts as successful.
    interpreter.OnQueryTerminated = [&] { return terminated; };
    Load("[Start]\nMESSAGE \"one\"\nMESSAGE \"two\"\n");
    dialogs.whileOpen = [&] { terminated = true; };
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), Strings{"one"});
}

TEST_F(ScriptTest, MessageErrorWarningAndTitle)
{
    std::string title;
    interpreter.OnSetTitle = [&](const std::string& t) { title = t; };
    // MESSAGE is plain, ERROR and WARNING show typed dialogs, and SETTITLE goes to OnSetTitle. A
    // stray ENDIF with text after it is accepted.
    Load("[Start]\nMESSAGE \"m\"\nERROR \"e\"\nWARNING \"w\"\nSETTITLE \"My CD\"\nENDIF anything, at all\n");
    EXPECT_TRUE(RunProc("Start"));
    ASSERT_EQ(dialogs.entries.size(), 3u);
    EXPECT_TRUE(dialogs.entries[0].plain);
    EXPECT_EQ(dialogs.entries[1].type, mtError);
    EXPECT_EQ(dialogs.entries[2].type, mtWarning);
    EXPECT_EQ(dialogs.entries[2].text, "w");
    EXPECT_EQ(title, "My CD");
}

TEST_F(ScriptTest, IniStorageRoundTrip)
{
    // LOADFROMINI keeps each variable's kind: L gets 42, P gets Ann, and a missing key leaves M at
    // 7. A target that is not a variable is a parameter error.
    Load(
        "[Save]\nSAVETOINI \"Level\",42\nSAVETOINI \"Player\",\"Ann\"\n"
        "[Load]\nL=0\nP=\"nobody\"\nM=7\nLOADFROMINI \"Level\",L\nLOADFROMINI \"Player\",P\nLOADFROMINI \"Missing\",M\n"
        "[Bad]\nLOADFROMINI \"Level\",NOSUCHVAR\n");
    EXPECT_TRUE(RunProc("Save"));
    char buffer[64];
    // The value is stored under the Storage section of that INI file.
    GetPrivateProfileStringA("Storage", "Level", "", buffer, sizeof buffer, "Vask_Olm.ini");
    EXPECT_STREQ(buffer, "42");
    EXPECT_TRUE(RunProc("Load"));
    EXPECT_EQ(Number("L"), 42);
    EXPECT_EQ(String("P"), "Ann");
    EXPECT_EQ(Number("M"), 7);
    EXPECT_FALSE(RunProc("Bad"));
    EXPECT_EQ(Texts(), Strings{"Error in parameters in line 1 of procedure \"Bad\"."});
}

TEST_F(ScriptTest, ArgumentsSplitAtUnquotedCommas)
{
    // Commas inside quotes do not split. An empty middle argument is kept, a trailing comma adds
    // nothing, a leading comma gives an empty first argument, and spaces stay part of the
    // argument.
    EXPECT_EQ(SplitArguments("\"a,b\",1"), (Strings{"\"a,b\"", "1"}));
    EXPECT_EQ(SplitArguments("1,,2"), (Strings{"1", "", "2"}));
    EXPECT_EQ(SplitArguments("1,"), Strings{"1"});
    EXPECT_EQ(SplitArguments(""), Strings{});
    EXPECT_EQ(SplitArguments(",1, 2"), (Strings{"", "1", " 2"}));
    // A space after a comma makes the argument name nothing.
    Load("[Start]\nSAVETOINI \"k\", 1\n");
    EXPECT_FALSE(RunProc("Start"));
    EXPECT_EQ(Texts(), Strings{"Error in parameters in line 1 of procedure \"Start\"."});
}

TEST_F(ScriptTest, LoadFromFile)
{
    std::string path = machine.write("cd/launcher.qpl", "[Start]\r\nMESSAGE \"from file\"\r\n");
    interpreter.LoadFromFile(path);
    EXPECT_TRUE(RunProc("Start"));
    EXPECT_EQ(Texts(), Strings{"from file"});
    // A missing file raises EFOpenError and leaves no procedures, not even those loaded from the
    // first file.
    EXPECT_THROW(interpreter.LoadFromFile(machine.dataDir() + "/cd/missing.qpl"), EFOpenError);
    EXPECT_EQ(interpreter.Count(), 0);
}

TEST_F(ScriptTest, ProcedureLineOutsideTheBodyRaises)
{
    Load("[Start]\nA=1\n");
    TScriptProcedure* p = interpreter.FindProcedure("Start");
    ASSERT_NE(p, nullptr);
    // Line indices run from 0 to LineCount - 1; either side outside that range raises
    // EInternalInterpretterError.
    EXPECT_EQ(GetProcedureLine(*p, 0), "A=1");
    try {
        GetProcedureLine(*p, 1);
        FAIL();
    } catch (const EInternalInterpretterError& e) {
        EXPECT_EQ(e.Message, "Specified index extends outside of procedure's boundaries.");
    }
    EXPECT_THROW(GetProcedureLine(*p, -1), EInternalInterpretterError);
}

TEST_F(ScriptTest, CallLineIgnoresTextAfterADot)
{
    Load("[Start]\nHELPER.WHATEVER\nNEWAPPLICATION APP\nO=APP\nO.FLY\n[Helper]\nMESSAGE \"helper\"\n");
    EXPECT_FALSE(RunProc("Start"));
    EXPECT_EQ(Texts(),
              (Strings{"helper", "Specified method or procedure not supported in line 4 of procedure \"Start\"."}));
}

TEST_F(ScriptTest, NameListIsSortedWithoutRegardToCase)
{
    // Names sort without regard to case. IndexOf and FindProcedure ignore case, and FindProcedure
    // returns the name as it was written.
    Load("[zeta]\n[Alpha]\n[beta]\n[ALPHA2]\n");
    std::vector<std::string> names;
    for (int i = 0; i < interpreter.Count(); ++i)
        names.push_back(interpreter.NameAt(i));
    EXPECT_EQ(names, (Strings{"Alpha", "ALPHA2", "beta", "zeta"}));
    EXPECT_EQ(interpreter.IndexOf("BETA"), 2);
    EXPECT_EQ(interpreter.IndexOf("gamma"), -1);
    EXPECT_EQ(interpreter.FindProcedure("Zeta")->Name, "zeta");
    // Deleting index 0 removes Alpha; an index beyond the count throws EStringListError.
    interpreter.DeleteObject(0);
    EXPECT_EQ(interpreter.IndexOf("alpha"), -1);
    EXPECT_THROW(interpreter.DeleteObject(5), EStringListError);
}

TEST_F(ScriptTest, ObjectsMadeBeforeAFailureStay)
{
    Load("[Start]\nA=1\nNEWAPPLICATION APP\nB=1.5\nC=1\n");
    EXPECT_THROW(RunProc("Start"), EStringListError); // "1.5" reads property "5" of an object "1"
    // The lines before the throw keep their effects: A and APP stay, and C is never made.
    EXPECT_NE(interpreter.Find("APP"), nullptr);
    EXPECT_EQ(Number("A"), 1);
    EXPECT_EQ(interpreter.Find("C"), nullptr);
}

TEST(Interpreter, KnowsOnlyTheStatementsItIsGiven)
{
    // Without the program's tables the interpreter runs its own line forms and nothing more: the
    // subsystems' statements are unknown to it, while a table added later is found.
    RecordingDialogs dialogs;
    TInterpreter bare(dialogs);
    bare.LoadFromText("[Start]\nA=1\nIF A=1\nENDIF\nNEWSOUND S\n[Table]\nRegistered 7\n");
    EXPECT_FALSE(bare.Run(bare.FindProcedure("Start"), true));
    EXPECT_EQ(dialogs.Texts(),
              Strings{"Specified method or procedure not supported in line 4 of procedure \"Start\"."});
    std::string seen;
    // A statement added to Commands is matched without regard to case: Registered 7 reaches it
    // with 7 as its first argument.
    bare.Commands().AddStatement("REGISTERED", [&seen](CommandCall& call) { seen = call.args.at(0); });
    EXPECT_TRUE(bare.Run(bare.FindProcedure("Table"), true));
    EXPECT_EQ(seen, "7");
}
