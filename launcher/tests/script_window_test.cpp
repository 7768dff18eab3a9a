/*
 * Drives the script interpreter through the window fixture, and checks what the script's windows,
 * sprites and events do. Each test loads a script made of the shared scene kScene plus its own
 * procedures, and runs Setup to build window W with sprites A and B. It then runs further
 * procedures, or feeds headless mouse input and advances the fake clock. Event procedures show a
 * MESSAGE, so Texts() lists which events ran and in what order; reported script errors also appear
 * there. Looping tests clear the interpreter and pump pending messages between cases, so each case
 * starts from a fresh Load.
 */
#include "window_fixture.h"

using namespace launcher;
using Strings = std::vector<std::string>;

namespace {

// A window W (300 x 200 at 100, 100, shown) with two sprites side by side, A at 0..49 and B at
// 50..99, each 50 x 50 with a 50 x 50 slot; every event procedure records its name.
const char* const kScene = "[Setup]\n"
                           "NEWWINDOW W\n"
                           "W.LEFT=100\nW.TOP=100\nW.WIDTH=300\nW.HEIGHT=200\n"
                           "NEWGRAPHIC A,W\nA.WIDTH=50\nA.HEIGHT=50\nA.FRAMEWIDTH=50\nA.FRAMEHEIGHT=50\nA.COLOR=255\n"
                           "NEWGRAPHIC B,W\nB.LEFT=50\nB.WIDTH=50\nB.HEIGHT=50\nB.FRAMEWIDTH=50\nB.FRAMEHEIGHT=50\n"
                           "W.SHOW\n";

// Builds one procedure per name whose only statement shows that name. For {"A_Click"} it gives
// "[A_Click]\nMESSAGE \"A_Click\"\n", so a fired event shows up in Texts() under its own name. An
// empty list gives an empty string, which adds no procedures.
std::string Recorders(const Strings& names)
{
    std::string text;
    for (const auto& n : names)
        text += "[" + n + "]\nMESSAGE \"" + n + "\"\n";
    return text;
}

} // namespace

// Each case becomes the one-line procedure Case after a fresh Setup. A non-empty report must be
// the only message, as its lead plus "1 of procedure \"Case\".". An empty report means the line
// must pass silently, including calls with extra or unusual arguments such as W.CENTER 1 or
// W.LOADSHAPE 5.
TEST_F(WindowTest, NewStatementsAndMethodsReportOrPassOverTheirArguments)
{
    struct Case {
        const char* line;
        const char* report; // the message lead, or empty for a silent call
    } cases[] = {
        {"NEWWINDOW W", "Error in parameters in line "},
        {"NEWWINDOW", "Incorrect number of parameters in line "},
        {"NEWGRAPHIC G", "Incorrect number of parameters in line "},
        {"NEWGRAPHIC G, W", "Error in parameters in line "}, // " W" names nothing
        {"NEWGRAPHIC G,N", "Error in parameters in line "},
        {"NEWGRAPHIC C,A", ""},
        {"NEWHOTSPOT H,255,W", "Error in parameters in line "},
        {"NEWHOTSPOT H,\"red\",A", "Error in parameters in line "},
        {"NEWANIMATION M,A,\"FORWARD\",1,1", "Incorrect number of parameters in line "},
        {"NEWANIMATION M,A,\"sideways\",1,1,100", "Error in parameters in line "},
        {"NEWANIMATION A,A,\"NONE\",1,1,100", "Error in parameters in line "}, // name in use
        {"NEWANIMATION M,A,\"pingpong\",1,1,100,2", ""},
        {"NEWSCROLLTOLIST L,A", "Incorrect number of parameters in line "},
        {"NEWSCROLLTOLIST L,W,A", "Error in parameters in line "},
        {"NEWSCROLLTOLIST L,A,B,W,A", "Error in parameters in line "},
        {"W.CENTER 1", ""},
        {"W.DRAG 1", ""},
        {"W.LOADSHAPE 5", ""},
        {"W.LOADSHAPE", ""},
        {"A.LOADFRAME 1", "Incorrect number of parameters in line "},
        {"A.LOADFRAME \"x\",\"none.bmp\"", ""},
        {"A.PLAYANIMATION W", "Error in parameters in line "},
        {"A.PLAYANIMATION", "Incorrect number of parameters in line "},
        {"A.STOPANIMATION 1", "Incorrect number of parameters in line "},
        {"A.SCROLL 1", "Incorrect number of parameters in line "},
        {"A.SCROLL 1,\"x\"", ""},
        {"A.BOUNCE", "Specified method or procedure not supported in line "},
    };
    for (const Case& c : cases) {
        Load(std::string(kScene) + "[Case]\n" + c.line + "\n");
        Run("Setup");
        // Only what Case reports is compared, so anything shown while Setup ran is dropped first.
        dialogs.entries.clear();
        Run("Case");
        // Every case is a single statement, so the reported line is always 1.
        const std::string expected = *c.report ? std::string(c.report) + "1 of procedure \"Case\"." : "";
        EXPECT_EQ(Texts(), *c.report ? Strings{expected} : Strings{}) << c.line;
        // Resets the interpreter and lets pending window messages run, so the next Load does not
        // see this case's objects.
        interpreter->Clear();
        user::headless::Pump();
    }

    // Objects stored before a later argument failed stay in the list with what was set.
    Load(std::string(kScene) + "[Case]\nNEWHOTSPOT H,255,W\nNEWANIMATION M,A,\"FORWARD\",2,3,100,\"x\",5\n"
                               "NEWSCROLLTOLIST L,A,B,W,A\n");
    Run("Setup");
    // The first line fails at W, a window where a sprite is needed, and that error ends the
    // procedure. Only H, built before the failure, is checked.
    interpreter->Run(interpreter->FindProcedure("Case"), true);
    auto* h = Object<THotSpot>("H");
    ASSERT_NE(h, nullptr);
    // H keeps the colour argument read before the bad sprite argument, and its sprite stays unset.
    EXPECT_EQ(h->Color, 255u);
    EXPECT_EQ(h->Sprite, nullptr);
}

// Checks how far NEWANIMATION and NEWSCROLLTOLIST get before a bad argument. The mode names
// "FORWARD" and "Backward" are both accepted, so letter case does not matter. For M, the argument
// 2 is expected as LoopStart 1, and the pair 3,100 as Frames(0) 2 with Durations(0) 100.
TEST_F(WindowTest, PartlyMadeObjectsAndTheirFields)
{
    Load(std::string(kScene) + "[Anim]\nNEWANIMATION M,A,\"FORWARD\",2,3,100,\"x\",5\n"
                               "[Anim7]\nNEWANIMATION N,A,\"Backward\",1,4,40,9\n"
                               "[List]\nNEWSCROLLTOLIST L,A,B,W,A\n");
    Run("Setup");
    Run("Anim");
    auto* m = Object<TScriptAnimation>("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Mode, amForward);
    EXPECT_EQ(m->LoopStart, 1);
    // The pair "x",5 fails after its step was already counted, so M holds two steps.
    EXPECT_EQ(m->StepCount(), 2); // the failing pair's step was added
    EXPECT_EQ(m->Frames(0), 2);
    EXPECT_EQ(m->Durations(0), 100);
    Run("Anim7");
    auto* n = Object<TScriptAnimation>("N");
    ASSERT_NE(n, nullptr);
    // N's arguments after the mode are 1, then the pair 4,40, then a lone 9 with no partner.
    EXPECT_EQ(n->StepCount(), 1); // the lone seventh argument is ignored
    EXPECT_EQ(n->Mode, amBackward);
    Run("List");
    auto* l = Object<TScrollToList>("L");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Count(), 2); // B and A; W was reported after the rest was gone through
    EXPECT_EQ(l->Items(0), Sprite("B"));
}

// Props must run without any report, and every value is read back into a numeric variable for the
// checks below. Bad then checks the report for a property that cannot be written.
TEST_F(WindowTest, WindowAndSpritePropertiesReadAndWrite)
{
    Load(std::string(kScene) + "[Props]\n"
                               "W.LEFTASPERCENTAGEOFSCREENWIDTH=50\n"
                               "W.TOPASPERCENTAGEOFSCREENHEIGHT=25\n"
                               "X=W.LEFT\nY=W.TOP\n"
                               "W.WIDTHASPERCENTAGEOFSCREENWIDTH=4194354\n"
                               "WW=W.WIDTH\n"
                               "W.STAYONTOP=1\nT=W.STAYONTOP\n"
                               "W.CLOSEAFTER=-5\nCA=W.CLOSEAFTER\n"
                               "W.COLOR=65280\nC=W.COLOR\n"
                               "A.CURRENTFRAME=3\nF=A.CURRENTFRAME\n"
                               "A.SINGLEMASK=7\nSM=A.SINGLEMASK\n"
                               "A.CLICKREPEATTIME=200\nCR=A.CLICKREPEATTIME\n"
                               "V=W.VISIBLE\n"
                               "W.VISIBLE=0\nV2=W.VISIBLE\n"
                               "NEWSCROLLTOLIST L,A,B\nNO=L.CURRENTNO\nIF L.CURRENT=B THEN\nFIRSTISB=1\nENDIF\n"
                               "[Bad]\nW.ZORDER=1\n");
    Run("Setup");
    // If Props fails, the printed Texts() shows the report that stopped it.
    EXPECT_TRUE(Run("Props")) << ::testing::PrintToString(Texts());
    // -999 marks a variable that was never assigned, so a missing assignment fails the comparison
    // instead of dereferencing null.
    auto number = [&](const char* name) {
        return Object<TNumericVariable>(name) ? Object<TNumericVariable>(name)->Value : -999;
    };
    EXPECT_EQ(number("X"), 512); // 50 % of 1024
    // TOP follows the same percentage rule as LEFT, against the screen height.
    EXPECT_EQ(number("Y"), 75);
    // 4194354 * 1024 overflows 32 bits: the product wraps as the script's numbers do (to 51200),
    // then div 100. Unwrapped it would be a width no window can have, and the window would stay.
    EXPECT_EQ(number("WW"), int32_t(uint32_t(4194354ull * 1024)) / 100);
    EXPECT_EQ(number("WW"), 512);
    EXPECT_EQ(number("T"), 1);
    // A negative CLOSEAFTER is stored and read back as given.
    EXPECT_EQ(number("CA"), -5);
    EXPECT_EQ(number("C"), 65280);
    EXPECT_EQ(number("F"), 3);
    // CURRENTFRAME is one-based in scripts: writing 3 stores frame index 2, and reading gives 3
    // back.
    EXPECT_EQ(Sprite("A")->CurrentFrame(), 2);
    // A written 7 reads back as 1, so SINGLEMASK is kept as a true/false flag.
    EXPECT_EQ(number("SM"), 1);
    EXPECT_EQ(number("CR"), 200);
    EXPECT_EQ(number("V"), 1);
    EXPECT_EQ(number("V2"), 0);
    // A list that has not moved yet reports 0 as its current number.
    EXPECT_EQ(number("NO"), 0);
    EXPECT_EQ(number("FIRSTISB"), 1); // CURRENT of a new list (container A) is its first item, B
    // ZORDER cannot be written from a script, so Bad fails at its only line with the property
    // report.
    EXPECT_FALSE(Run("Bad"));
    EXPECT_EQ(Texts().back(), "Unknown or read-only property, or wrong property type - line 1 of procedure \"Bad\".");
}

// K is a 200 x 100 container holding three 100 x 40 items side by side at 0, 100 and 200.
// Selecting an item moves all three together so that the selected one sits centred in K. OUT is
// outside the list.
TEST_F(WindowTest, ScrollListCentresItsItemsAndReportsChanges)
{
    Load("[Setup]\nNEWWINDOW W\nNEWGRAPHIC K,W\nK.WIDTH=200\nK.HEIGHT=100\n"
         "NEWGRAPHIC I1,K\nI1.WIDTH=100\nI1.HEIGHT=40\n"
         "NEWGRAPHIC I2,K\nI2.LEFT=100\nI2.WIDTH=100\nI2.HEIGHT=40\n"
         "NEWGRAPHIC I3,K\nI3.LEFT=200\nI3.WIDTH=100\nI3.HEIGHT=40\n"
         "NEWGRAPHIC OUT,W\n"
         "NEWSCROLLTOLIST L,K,I1,I2,I3\n"
         "[First]\nL.FIRST\n[Next]\nL.NEXT\n[Last]\nL.LAST\n[ToOut]\nL.SCROLLTO OUT\n[To2Timed]\nL.SCROLLTO 2,400\n"
         "[L_Change]\nMESSAGE \"change\"\n");
    Run("Setup");
    auto lefts = [&] { return std::vector<int>{Sprite("I1")->Left(), Sprite("I2")->Left(), Sprite("I3")->Left()}; };
    Run("First"); // the first selection fires no event
    // (200 - 100) / 2 = 50 centres I1 in K, and every item moves by the same 50.
    EXPECT_EQ(lefts(), (std::vector<int>{50, 150, 250}));
    // The item's top is centred too: (100 - 40) / 2 = 30.
    EXPECT_EQ(Sprite("I1")->Top(), 30);
    EXPECT_TRUE(Texts().empty());
    Run("Next");
    // Next centres I2: its left goes from 150 to 50, so every item moves back by 100, and L_Change
    // fires.
    EXPECT_EQ(lefts(), (std::vector<int>{-50, 50, 150}));
    EXPECT_EQ(Texts(), Strings{"change"});
    Run("Last");
    Run("Next");  // already the last: nothing
    Run("ToOut"); // not in the list: nothing
    // Last centres I3 at 50. The Next past the end and the SCROLLTO to an object outside the list
    // add no change message.
    EXPECT_EQ(lefts(), (std::vector<int>{-150, -50, 50}));
    EXPECT_EQ(Texts(), (Strings{"change", "change"}));
    // SCROLLTO with a duration counts items from 1, so 2 is I2, and it starts a 400 ms motion
    // instead of jumping.
    Run("To2Timed");
    EXPECT_EQ(lefts(), (std::vector<int>{-150, -50, 50})); // moving on the master clock
    EXPECT_TRUE(Sprite("I1")->MotionRunning());
    Advance(500);
    Window("W")->SpriteView->Render();
    // After 500 ms the motion has ended with I2 centred, the same layout as after the earlier
    // Next.
    EXPECT_EQ(lefts(), (std::vector<int>{-50, 50, 150}));
}

// CLOSEAFTER hides the window once its delay has run. W_Hide fires as it hides, and 0 turns the
// delay off.
TEST_F(WindowTest, ShowHideAndCloseAfter)
{
    Load(std::string(kScene) + Recorders({"W_Show", "W_Hide"}) +
         "[Close3]\nW.CLOSEAFTER=3000\n[Show]\nW.SHOW\n"
         "[Never]\nW.CLOSEAFTER=0\n");
    Run("Setup");
    EXPECT_EQ(Texts(), Strings{"W_Show"});
    Run("Close3");
    // At 2990 ms of a 3000 ms delay the window is still shown; 20 ms later it is hidden.
    Advance(2990);
    EXPECT_TRUE(Window("W")->Visible());
    Advance(20);
    EXPECT_FALSE(Window("W")->Visible());
    EXPECT_EQ(Texts(), (Strings{"W_Show", "W_Hide"}));
    Advance(5000); // set while hidden: counts from the next show
    Run("Show");
    Advance(2990);
    EXPECT_TRUE(Window("W")->Visible());
    Advance(20);
    EXPECT_FALSE(Window("W")->Visible());
    // With CLOSEAFTER 0, the window stays shown for the full 10 s.
    Run("Never");
    Run("Show");
    Advance(10000);
    EXPECT_TRUE(Window("W")->Visible());
}

// Moving, pressing and leaving are traced through A, B and W. While the mouse is over a sprite,
// only the sprite's events are expected, not W's enter or move.
TEST_F(WindowTest, MouseEventsNameTheSpriteHotSpotOrWindow)
{
    Load(std::string(kScene) + Recorders({"A_MouseEnter", "A_MouseMove", "A_MouseExit", "B_MouseEnter", "B_MouseMove",
                                          "B_MouseExit", "A_MouseDown", "A_MouseUp", "B_MouseUp", "A_Click", "B_Click",
                                          "W_Click", "W_MouseMove", "W_MouseEnter", "W_MouseExit"}));
    Run("Setup");
    dialogs.entries.clear();
    user::headless::MouseMove(110, 110); // A
    user::headless::MouseMove(160, 110); // B
    user::headless::Pump();
    // Crossing from A to B fires A's exit before B's enter, with one move event each.
    EXPECT_EQ(Texts(), (Strings{"A_MouseEnter", "A_MouseMove", "A_MouseExit", "B_MouseEnter", "B_MouseMove"}));
    dialogs.entries.clear();
    user::headless::MouseDown(user::MouseButton::Left, 110, 110);
    user::headless::MouseUp(user::MouseButton::Left, 160, 110); // released over B
    user::headless::Pump();
    // Press over A and release over B fires A's down and up, then a click on W instead of on
    // either sprite.
    EXPECT_EQ(Texts(), (Strings{"A_MouseDown", "A_MouseUp", "W_Click"}));
    dialogs.entries.clear();
    user::headless::MouseMove(700, 700); // outside the window: no move event inside reaches it
    // Leaving the window brings no move event inside it, so B's exit is expected only after the
    // clock has advanced 260 ms.
    Advance(260);
    EXPECT_EQ(Texts(), Strings{"B_MouseExit"});
    EXPECT_EQ(Window("W")->NameUnderMouse(), "");

    // While a close is pending, mouse events fire nothing.
    dialogs.entries.clear();
    // With a close pending, a full click over A must fire none of the recorded events.
    interpreter->CloseRequested = true;
    user::headless::Click(user::MouseButton::Left, 110, 110);
    user::headless::Pump();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(WindowTest, HotSpotColoursPickTheHotSpotOrNothing)
{
    // A 2 x 1 hot-spot image over A: left half red (a hot spot), right half blue (none).
    Load(std::string(kScene) + "[Spots]\nNEWHOTSPOT RED,255,A\nNEWHOTSPOT OTHER,255,B\n" +
         Recorders({"RED_MouseEnter", "RED_MouseMove", "RED_Click", "A_Click", "A_MouseEnter", "A_MouseMove"}));
    Run("Setup");
    Run("Spots");
    TSprite* a = Sprite("A");
    Bitmap32 spots(50, 50);
    // COLORREF keeps red in the low byte, so 0x0000FF is the red that matches RED's 255, and
    // 0xFF0000 is blue. OTHER sits on B and so has no say over A's pixels.
    spots.Fill(Bounds(0, 0, 25, 50), 0x0000FF);
    spots.Fill(Bounds(25, 0, 25, 50), 0xFF0000);
    a->LoadPicture(TSprite::Slot::hotSpot, 0, spots);
    dialogs.entries.clear();
    user::headless::MouseMove(110, 110); // red
    // Moving onto a colour with no hot spot fires nothing, not even RED's exit or A's events, and
    // RED stays the name under the mouse.
    user::headless::MouseMove(140, 110); // blue: no hot spot, nothing fires
    user::headless::Pump();
    EXPECT_EQ(Texts(), (Strings{"RED_MouseEnter", "RED_MouseMove"}));
    EXPECT_EQ(Window("W")->NameUnderMouse(), "RED");
    dialogs.entries.clear();
    user::headless::MouseDown(user::MouseButton::Left, 110, 110);
    user::headless::MouseUp(user::MouseButton::Left, 140, 110); // same sprite, other colour
    user::headless::Click(user::MouseButton::Left, 112, 112);   // same colour
    user::headless::Pump();
    // A press on red released on blue counts as a click on sprite A; a press and release both on
    // red counts as a click on RED.
    EXPECT_EQ(Texts(), (Strings{"A_Click", "RED_Click"}));
}

// The right button gives down and up but no click. With CLICKREPEATTIME 200, holding the left
// button fires a click every 200 ms until release.
TEST_F(WindowTest, RightButtonAndClickRepeat)
{
    Load(std::string(kScene) + Recorders({"A_MouseDown", "A_MouseUp", "A_Click"}) + "[Init]\nA.CLICKREPEATTIME=200\n");
    Run("Setup");
    Run("Init");
    dialogs.entries.clear();
    user::headless::Click(user::MouseButton::Right, 110, 110);
    user::headless::Pump();
    EXPECT_EQ(Texts(), (Strings{"A_MouseDown", "A_MouseUp"})); // no click for the right button

    dialogs.entries.clear();
    user::headless::MouseDown(user::MouseButton::Left, 110, 110);
    user::headless::Pump();
    Advance(1000);
    // Holding for 1000 ms at a 200 ms repeat gives five repeated clicks after the down.
    EXPECT_EQ(Texts(), (Strings{"A_MouseDown", "A_Click", "A_Click", "A_Click", "A_Click", "A_Click"}));
    user::headless::MouseUp(user::MouseButton::Left, 110, 110);
    user::headless::Pump();
    Advance(1000);
    EXPECT_EQ(Texts(), (Strings{"A_MouseDown", "A_Click", "A_Click", "A_Click", "A_Click", "A_Click", "A_MouseUp",
                                "A_Click"})); // the release's own click, then nothing
    // Once the button is up, no repeat timer remains.
    EXPECT_EQ(Window("W")->SpriteView->ClickRepeatTimer(), nullptr);
}

TEST_F(WindowTest, ReleaseInsideARepeatHandlerThatPumpsAndAMessageInARepeatingClick)
{
    // The first repeat's handler pumps (POSHHIDE of another window) and the release arrives meanwhile.
    Load(std::string(kScene) +
         "[Init]\nNEWWINDOW P\nP.WIDTH=100\nP.HEIGHT=100\nP.SHOW\nA.CLICKREPEATTIME=100\nFIRST=1\n"
         "[A_Click]\nMESSAGE \"click\"\nIF FIRST=1 THEN\nFIRST=0\nP.POSHHIDE\nENDIF\n");
    Run("Setup");
    Run("Init");
    dialogs.entries.clear();
    user::headless::MouseDown(user::MouseButton::Left, 110, 110);
    user::headless::Pump();
    // The release is queued 150 ms ahead, so it arrives while the first repeat's handler is still
    // pumping inside POSHHIDE, not between events.
    user::QueueMouseButtonAt(platform_clock::NowMs() + 150, user::MouseButton::Left, false, POINT{110, 110});
    Advance(100);
    Advance(2000);
    EXPECT_EQ(Texts(), (Strings{"click", "click"})); // the repeat and the release's click, nothing after
    EXPECT_EQ(Window("W")->SpriteView->ClickRepeatTimer(), nullptr);

    // A MESSAGE in a repeating click handler takes the mouse away: one dialog, no repeats.
    Load(std::string(kScene) + "[Init]\nA.CLICKREPEATTIME=100\n[A_Click]\nMESSAGE \"again\"\n");
    Run("Setup");
    Run("Init");
    dialogs.entries.clear();
    dialogs.whileOpen = [] { ReleaseCapture(); }; // as the modal dialog's disabling of the windows does
    user::headless::MouseDown(user::MouseButton::Left, 110, 110);
    user::headless::Pump();
    Advance(1000);
    user::headless::MouseUp(user::MouseButton::Left, 110, 110);
    Advance(1000);
    // Only one MESSAGE appears: losing the capture stops later repeats, and the release adds no
    // click of its own.
    EXPECT_EQ(Texts(), Strings{"again"});
}

// POSHHIDE shrinks the window about its centre, hides it and fires W_Hide. Its stored position and
// size stay as they were before the shrink.
TEST_F(WindowTest, PoshHideShrinksToTheCentreThenHidesAndRestores)
{
    Load("[Setup]\nNEWWINDOW W\nW.LEFT=100\nW.TOP=100\nW.WIDTH=800\nW.HEIGHT=600\nW.SHOW\n[Go]\nW.POSHHIDE\n"
         "[W_Hide]\nMESSAGE \"hide\"\n");
    Run("Setup");
    TWindow* w = Window("W");
    RECT at200{};
    // The probe copies the window rectangle once, on its first 200 ms tick, while POSHHIDE is
    // still running inside Go.
    TTimer probe(nullptr);
    probe.SetInterval(200);
    probe.SetOnTimer([&] {
        if (at200.right == 0)
            GetWindowRect(w->Handle(), &at200);
    });
    Run("Go");
    probe.SetEnabled(false);
    // Half of 800 x 600 about the centre (500, 400) is 400 x 300 at (300, 250), the shape expected
    // 200 ms in.
    EXPECT_NEAR(at200.left, 300, 10);
    EXPECT_NEAR(at200.top, 250, 10);
    EXPECT_NEAR(at200.right - at200.left, 400, 20);
    EXPECT_NEAR(at200.bottom - at200.top, 300, 20);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(Texts(), Strings{"hide"});
    // After the hide, the window reports its pre-shrink position and size again.
    EXPECT_EQ(w->Left(), 100);
    EXPECT_EQ(w->Top(), 100);
    EXPECT_EQ(w->Width(), 800);
    EXPECT_EQ(w->Height(), 600);
    EXPECT_TRUE(w->SpriteView->Active()); // the frame cycle runs on while hidden
}

// Each case makes A_Click load one bad or missing file. Exactly one message box must appear, the
// rest of the handler must not run, and the window must stay shown with its frame timer running.
TEST_F(WindowTest, BrokenFilesEndTheEventWithTheReadersMessageAndTheWindowGoesOn)
{
    const std::string jpegHead = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'j');
    struct Case {
        const char* what;
        std::string file;
        std::string content;
        std::string line;
        std::string message;
    } cases[] = {
        {"truncated bitmap", "cut.bmp", "BM\x10\x00", "A.LOADFRAME 1,\"cut.bmp\"", "Bitmap image is not valid"},
        {"a JPEG named .BMP", "photo.BMP", jpegHead, "A.LOADFRAME 1,\"photo.BMP\"", "Bitmap image is not valid"},
        {"missing picture", "", "", "A.LOADMASK 1,\"none.bmp\"", ""},
        {"bad region file", "bad.rgn", "\x05\x00\x00\x00\x07xxxxx", "W.LOADSHAPE \"bad.rgn\"",
         "Region data is either invalid or corrupt"},
        {"missing archive", "", "", "A.LOADFRAME 1,\"none.dat:a.bmp\"", ""},
    };
    for (const Case& c : cases) {
        // Cases with no file rely on that name being absent from the cd folder.
        if (!c.file.empty())
            machine.write("cd/" + c.file, c.content);
        // Makes the script's relative file names resolve against the cd data folder.
        SetCurrentDirectoryA((machine.dataDir() + "/cd").c_str());
        Load(std::string(kScene) + "[A_Click]\n" + c.line + "\nMESSAGE \"not reached\"\n");
        Run("Setup");
        boxes.clear();
        dialogs.entries.clear();
        // A click on A runs A_Click, where the load fails.
        user::headless::Click(user::MouseButton::Left, 110, 110);
        user::headless::Pump();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        // Cases with an empty message only require that the box text is not empty.
        if (!c.message.empty()) {
            EXPECT_EQ(boxes[0], c.message) << c.what;
        }
        EXPECT_FALSE(boxes[0].empty()) << c.what;
        EXPECT_TRUE(Texts().empty()) << c.what; // the event ended at the failing line
        EXPECT_TRUE(Window("W")->Visible()) << c.what;
        EXPECT_TRUE(Window("W")->SpriteView->FrameTimer().Running()) << c.what;
        interpreter->Clear();
        user::headless::Pump();
    }
    // None of the failed loads may create this ini file under the machine directory.
    EXPECT_FALSE(files::Exists(machine.machineDir() + "/windows/Vask_Olm.ini"));
}

TEST_F(WindowTest, DragMovesTheWindowWithTheMouseUntilTheRelease)
{
    // A_MouseDown starts the drag. A_MouseUp is recorded to show whether the release reaches the
    // sprite.
    Load(std::string(kScene) + "[A_MouseDown]\nW.DRAG\n[A_MouseUp]\nMESSAGE \"up\"\n");
    Run("Setup");
    const uint64_t now = platform_clock::NowMs();
    user::headless::MouseMove(110, 110);
    user::headless::MouseDown(user::MouseButton::Left, 110, 110);
    // The move and the release are queued 50 and 100 ms after the press, so they arrive while the
    // drag loop runs.
    user::QueueMouseMoveAt(now + 50, POINT{160, 140});
    user::QueueMouseButtonAt(now + 100, user::MouseButton::Left, false, POINT{160, 140});
    Advance(200);
    // The mouse moved by (50, 30), from (110, 110) to (160, 140), so the window goes from (100,
    // 100) to (150, 130) and keeps its size.
    EXPECT_EQ(Window("W")->Left(), 150);
    EXPECT_EQ(Window("W")->Top(), 130);
    EXPECT_EQ(Window("W")->Width(), 300);
    EXPECT_TRUE(Texts().empty()); // the move loop took the release; the press ended without one
}
