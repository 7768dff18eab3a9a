// TImage with AutoSize and JPEG pictures, the check box, word-wrapped labels, and the form's own
// click, key and mouse-move events.
#include "platform/vcl/checkbox.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/image.h"
#include "platform/vcl/stdctrls.h"

#include "platform/pictures.h"
#include "platform/test_machine.h"
#include "platform/user_headless.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test gets a 640 by 480 headless screen. TearDown resets the application before the headless
// layer stops.
class Controls : public ::testing::Test {
protected:
    void SetUp() override { user::headless::Start(640, 480); }
    void TearDown() override
    {
        ResetApplication();
        user::headless::Stop();
    }
    // A black 400 by 300 borderless form at screen 0,0, so client coordinates equal screen pixels
    // and any pixel not covered by a control reads black.
    TForm* ShownForm()
    {
        TForm* form = Application->CreateForm<TForm>();
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 400, 300);
        form->SetColor(clBlack);
        form->Show();
        return form;
    }
};

// Fills a 24-bit picture with a single colour and returns its JPEG encoding as a byte string,
// ready for writing to a file.
std::string Jpeg(int width, int height, COLORREF colour)
{
    auto dib = pictures::Dib::Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel(x, y, colour);
    auto bytes = pictures::EncodeJpeg(*dib);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// With AutoSize set, loading a picture keeps Left and Top and takes the picture's 60 by 20 size.
// Truncated and non-JPEG data throw EInvalidGraphic, and a missing file throws Exception. In each
// failed case the control and its bitmap keep the earlier size.
TEST_F(Controls, AnAutoSizedImageTakesEachPictureSizeAtItsTopLeftAndKeepsItOnAFailedLoad)
{
    TestMachine machine;
    TForm* form = ShownForm();
    auto* image = new TImage(form);
    image->AutoSize = true;
    image->SetParent(form);
    image->SetBounds(30, 40, 10, 10);
    image->LoadFromFile(machine.write("red.jpg", Jpeg(60, 20, RGB(255, 0, 0))));
    EXPECT_EQ(image->Left(), 30);
    EXPECT_EQ(image->Top(), 40);
    EXPECT_EQ(image->Width(), 60);
    EXPECT_EQ(image->Height(), 20);
    user::headless::Pump();
    COLORREF inside = user::headless::ScreenPixel(50, 50);
    // JPEG is lossy, so the red is checked within margins rather than exactly.
    EXPECT_GT(GetRValue(inside), 200);
    EXPECT_LT(GetGValue(inside), 60);
    // The image spans x 30..89, so x 95 shows the black form.
    EXPECT_EQ(user::headless::ScreenPixel(95, 50), RGB(0, 0, 0)); // beyond the picture: the form

    const std::string jpeg = Jpeg(30, 30, RGB(0, 0, 255));
    EXPECT_THROW(image->LoadFromFile(machine.write("cut.jpg", jpeg.substr(0, jpeg.size() / 4))), EInvalidGraphic);
    EXPECT_THROW(image->LoadFromFile(machine.write("text.jpg", "hello")), EInvalidGraphic);
    EXPECT_THROW(image->LoadFromFile(machine.dataDir() + "/missing.jpg"), Exception);
    EXPECT_EQ(image->Width(), 60);
    EXPECT_EQ(image->Bitmap().Width(), 60);

    image->AutoSize = false;
    image->LoadFromFile(machine.write("blue.jpg", jpeg));
    EXPECT_EQ(image->Width(), 60); // without AutoSize the bounds stay
}

// The box covers x 20..156 and y 20..36. A click at 30,25 checks it. A press inside with its
// release outside changes nothing. A click at 150,30, still inside, unchecks it. OnClick runs only
// for the two toggles.
TEST_F(Controls, ACheckBoxTogglesOnAClickInsideItOnly)
{
    TForm* form = ShownForm();
    auto* box = new TCheckBox(form);
    box->SetParent(form);
    box->SetBounds(20, 20, 137, 17);
    int clicks = 0;
    box->OnClick = [&](TCheckBox&) { ++clicks; };
    user::headless::Click(user::MouseButton::Left, 30, 25);
    user::headless::Pump();
    EXPECT_TRUE(box->Checked);
    // A press inside released outside does not toggle.
    user::headless::MouseDown(user::MouseButton::Left, 30, 25);
    user::headless::MouseUp(user::MouseButton::Left, 300, 200);
    user::headless::Pump();
    EXPECT_TRUE(box->Checked);
    user::headless::Click(user::MouseButton::Left, 150, 30);
    user::headless::Pump();
    EXPECT_FALSE(box->Checked);
    EXPECT_EQ(clicks, 2);
}

// The move at 100,120 misses the image and reaches the form. The move at 10,20 lands on the image
// and reaches only the image's handler. A left click reaches OnClick, but a right click does not.
// The key 'A' typed as "a" reaches OnKeyPress as 'a'.
TEST_F(Controls, TheFormHearsClicksKeysAndMovesThatNoControlTakes)
{
    TForm* form = ShownForm();
    auto* probe = new TImage(form);
    probe->SetParent(form);
    probe->SetBounds(0, 0, 50, 50);
    std::vector<std::string> events;
    form->OnClick = [&](TForm&) { events.push_back("click"); };
    form->OnKeyPress = [&](TForm&, char& key) { events.push_back(std::string("key ") + key); };
    form->OnMouseMove = [&](TForm&, TShiftState, int x, int y) {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    probe->OnMouseMove = [&](TImage&, TShiftState, int x, int y) {
        events.push_back("image move " + std::to_string(x) + "," + std::to_string(y));
    };
    user::headless::MouseMove(100, 120);
    user::headless::MouseMove(10, 20);
    user::headless::Click(user::MouseButton::Left, 200, 200);
    user::headless::Click(user::MouseButton::Right, 200, 200);
    user::headless::KeyDown('A', "a");
    user::headless::Pump();
    const std::vector<std::string> expected = {"move 100,120", "image move 10,20", "click", "key a"};
    EXPECT_EQ(events, expected);
}

// Lines breaks at blanks to fit 120 pixels, and the explicit newline puts "last" on a line of its
// own. Rejoining the other lines with single spaces must restore the first sentence, so no word
// may be split or lost.
TEST_F(Controls, AWrappedLabelBreaksAtBlanksWithinItsWidth)
{
    TForm* form = ShownForm();
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(0, 0, 120, 100);
    label->WordWrap = true;
    label->Caption = "one two three four five six seven eight nine ten\nlast";
    HDC dc = GetDC(form->Handle());
    std::vector<std::string> lines = label->Lines(dc);
    ReleaseDC(form->Handle(), dc);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "last");
    std::string joined;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        joined += (i ? " " : "") + lines[i];
    EXPECT_EQ(joined, "one two three four five six seven eight nine ten");
}
