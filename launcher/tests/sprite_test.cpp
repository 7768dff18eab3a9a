// Sprite trees: strip slots and loads, z orders, timed moves and scrolls on the fake clock.
#include "sprite_fixture.h"

#include "compound_archive_writer.h"
#include "launcher/compound_file.h"
#include "platform/pictures.h"
#include "platform/test_machine.h"

#include <string>
#include <vector>

using namespace launcher;
using namespace scenetest;

namespace {

using Slot = TSprite::Slot;

Bitmap32 Solid(int w, int h, COLORREF c)
{
    return Picture(w, h, [c](int, int) { return c; });
}

// Every pixel of strip slot `slot` (counted over all kinds) is c.
::testing::AssertionResult SlotIs(const TSprite& s, int64_t x, COLORREF c)
{
    for (int y = 0; y < s.FrameHeight(); ++y)
        for (int i = 0; i < s.FrameWidth(); ++i)
            if (s.Strip().Pixel(int(x + i), y) != c)
                return ::testing::AssertionFailure() << "pixel (" << x + i << ", " << y << ") is " << std::hex
                                                     << s.Strip().Pixel(int(x + i), y) << ", not " << c;
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> BmpOf(const Bitmap32& b)
{
    auto dib = pictures::Dib::Create(b.Width(), b.Height(), 24);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            dib->SetPixel(x, y, b.Pixel(x, y));
    return pictures::WriteBmp(*dib);
}

TMemoryStream StreamOf(const std::vector<uint8_t>& bytes)
{
    TMemoryStream m;
    m.Write(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    return m;
}

class Sprites : public SceneTest {};

} // namespace

// Loading frame 0 into an empty sprite sets both the slot size and the sprite's own size from the
// picture, here 6 x 4. A second picture of another size is then scaled to that slot size.
TEST_F(Sprites, FirstPictureSizesTheSpriteAndLaterOnesAreScaledIntoTheirSlot)
{
    TSprite& s = *view->NewSprite();
    s.LoadPicture(Slot::frame, 0, Solid(6, 4, RGB(1, 2, 3)));
    EXPECT_EQ(s.FrameWidth(), 6);
    EXPECT_EQ(s.FrameHeight(), 4);
    EXPECT_EQ(s.Width(), 6);
    EXPECT_EQ(s.Height(), 4);
    // A 2 x 1 picture: left half red, right half green, scaled to 6 x 4.
    s.LoadPicture(Slot::frame, 1, Picture(2, 1, [](int x, int) { return x == 0 ? RGB(255, 0, 0) : RGB(0, 255, 0); }));
    EXPECT_EQ(s.FrameCount(), 2);
    EXPECT_EQ(s.Width(), 6);
    // Frame slot 1 starts at strip column 6, one slot width in. Each of the two source columns is
    // stretched over three of the six, so columns 0 to 2 are red and columns 3 to 5 are green.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(s.Strip().Pixel(6 + x, y), x < 3 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << x << "," << y;
}

// Loads given out of order (a mask before any frame, frame 2 before frame 1) must still give one
// strip of slots of the first picture's size.
TEST_F(Sprites, StripLayoutAfterMixedLoads)
{
    TSprite& s = *view->NewSprite();
    const COLORREF f0 = RGB(10, 0, 0), f2 = RGB(30, 0, 0), m0 = RGB(255, 255, 255), m1 = RGB(0, 0, 0);
    const COLORREF h0 = RGB(0, 0, 77), f0b = RGB(11, 0, 0);
    s.LoadPicture(Slot::mask, 0, Solid(4, 3, m0));
    s.LoadPicture(Slot::hotSpot, 0, Solid(4, 3, h0));
    s.LoadPicture(Slot::frame, 0, Solid(4, 3, f0));
    s.LoadPicture(Slot::mask, 1, Solid(4, 3, m1));
    s.LoadPicture(Slot::frame, 2, Solid(4, 3, f2));
    // Loading frame index 2 grows the frame count to 3. The mask count follows the highest mask
    // index loaded, so it is 2.
    EXPECT_EQ(s.FrameCount(), 3);
    EXPECT_EQ(s.MaskCount(), 2);
    EXPECT_EQ(s.HotSpotCount(), 1);
    // Six slots (3 frames, 2 masks, 1 hot-spot image) of 4 columns each give a strip 24 wide and
    // one slot high.
    EXPECT_EQ(s.Strip().Width(), 6 * 4);
    EXPECT_EQ(s.Strip().Height(), 3);
    // Frames, then masks, then hot-spot images; frame slot 1 was made black by the load of frame 2.
    EXPECT_EQ(s.MaskX(0), 12);
    EXPECT_EQ(s.HotSpotX(0), 20);
    // The second argument of SlotIs is a strip column, not a slot index, so slots 0 to 5 are
    // checked at 0, 4, 8, 12, 16 and 20.
    EXPECT_TRUE(SlotIs(s, 0, f0));
    EXPECT_TRUE(SlotIs(s, 4, kBlack));
    EXPECT_TRUE(SlotIs(s, 8, f2));
    EXPECT_TRUE(SlotIs(s, 12, m0));
    EXPECT_TRUE(SlotIs(s, 16, m1));
    EXPECT_TRUE(SlotIs(s, 20, h0));
    // Replacing a frame touches its slot only; MaskBitmap copies one mask.
    s.LoadPicture(Slot::frame, 0, Solid(4, 3, f0b));
    EXPECT_TRUE(SlotIs(s, 0, f0b));
    EXPECT_TRUE(SlotIs(s, 12, m0));
    // MaskBitmap returns a separate picture of one slot size, so it can be compared whole with a
    // solid 4 x 3 picture.
    const Bitmap32 mask = s.MaskBitmap(1);
    EXPECT_EQ(mask, Solid(4, 3, m1));
    // Shrinking the frames removes the last ones; masks and hot spots move left with their content.
    s.SetFrameCount(1);
    // One frame, two masks and one hot-spot image leave 4 slots, so the strip is 16 wide. The
    // masks now start at column 4 instead of 12.
    EXPECT_EQ(s.Strip().Width(), 4 * 4);
    EXPECT_TRUE(SlotIs(s, 0, f0b));
    EXPECT_TRUE(SlotIs(s, 4, m0));
    EXPECT_TRUE(SlotIs(s, 8, m1));
    EXPECT_TRUE(SlotIs(s, 12, h0));
    // A new slot size discards everything.
    s.SetFrameWidth(5);
    EXPECT_EQ(s.FrameCount() + s.MaskCount() + s.HotSpotCount(), 0);
    EXPECT_EQ(s.Strip().Width(), 0);
}

// Every call below must throw the exception for its kind of index before it touches the sprite.
// The strip and the frame count are compared with the copies taken before the calls.
TEST_F(Sprites, IndexErrorsChangeNothing)
{
    TSprite& s = *view->NewSprite();
    Fill(s, 4, 3, 1, 1, 1);
    const Bitmap32 before = s.Strip();
    EXPECT_THROW(s.LoadPicture(Slot::frame, -1, Solid(4, 3, kWhite)), EFrameIndexOutOfBounds);
    EXPECT_THROW(s.LoadPicture(Slot::mask, -1, Solid(4, 3, kWhite)), EMaskIndexOutOfBounds);
    EXPECT_THROW(s.LoadPicture(Slot::hotSpot, -2, Solid(4, 3, kWhite)), EHotSpotIndexOutOfBounds);
    // The sprite has one mask, so index 1 is one past the end. Index -1 is below it.
    EXPECT_THROW(s.MaskBitmap(1), EMaskIndexOutOfBounds);
    EXPECT_THROW(s.MaskBitmap(-1), EMaskIndexOutOfBounds);
    // The sprite has no children, so even index 0 is out of range. For the view, SpriteCount() is
    // one past the last valid index.
    EXPECT_THROW(s.Children(0), ESpriteIndexOutOfBounds);
    EXPECT_THROW(view->Sprites(-1), ESpriteIndexOutOfBounds);
    EXPECT_THROW(view->Sprites(view->SpriteCount()), ESpriteIndexOutOfBounds);
    EXPECT_EQ(s.Strip(), before);
    EXPECT_EQ(s.FrameCount(), 1);
    try {
        // Index 7 is past the single mask, so the handler can check the message text carried by
        // the exception.
        s.MaskBitmap(7);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Mask index out of bounds");
    }
    // A strip that could never be held fails cleanly.
    EXPECT_THROW(s.LoadPicture(Slot::frame, 200000000, Solid(4, 3, kWhite)), EOutOfResources);
    EXPECT_THROW(s.LoadPicture(Slot::hotSpot, INT32_MAX, Solid(4, 3, kWhite)), EOutOfResources);
    EXPECT_THROW(s.SetMaskCount(INT32_MAX), EOutOfResources);
    EXPECT_EQ(s.Strip(), before);
}

TEST_F(Sprites, LoadsFromBmpJpegFilesStreamsAndArchiveMembers)
{
    TestMachine machine;
    // A 5 x 4 picture with distinct pixels, so any shift or flip in loading would show in the
    // pixel-by-pixel check below.
    const Bitmap32 picture = Picture(5, 4, [](int x, int y) { return FramePixel(0, x, y); });
    const std::vector<uint8_t> bmp = BmpOf(picture);
    const std::string bmpPath = machine.write("pic.bmp", std::string(bmp.begin(), bmp.end()));

    TSprite& s = *view->NewSprite();
    // The file is named .bmp, so the loader reads it as a BMP. As the first picture, it sizes the
    // sprite to 5 x 4.
    s.LoadFrameFromFile(0, bmpPath);
    EXPECT_EQ(s.Width(), 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(s.Strip().Pixel(x, y), picture.Pixel(x, y));

    // An archive member read from its stream.
    std::vector<uint8_t> archive;
    // A junk member comes first, so the reader has to find the second member by name rather than
    // read from the start of the archive.
    compound_archive::AppendEntry(archive, "other.bmp", "junk");
    compound_archive::AppendEntry(archive, "mask.bmp", std::string(bmp.begin(), bmp.end()));
    const std::string archivePath = machine.write("pics.dat", std::string(archive.begin(), archive.end()));
    // The member is stored as "mask.bmp" but asked for as "MASK.BMP". The load below succeeds, so
    // the name lookup ignores case.
    TCompoundReaderStream member(archivePath, "MASK.BMP");
    s.LoadMaskFromBMPStream(0, member);
    EXPECT_EQ(s.MaskBitmap(0), picture);

    // JPEG by extension: a flat grey picture survives the coding within a step or two.
    auto grey = pictures::Dib::Create(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            grey->SetPixel(x, y, RGB(128, 128, 128));
    const std::vector<uint8_t> jpeg = pictures::EncodeJpeg(*grey);
    const std::string jpegPath = machine.write("pic.jpg", std::string(jpeg.begin(), jpeg.end()));
    // The 8 x 8 JPEG is scaled into the existing 5 x 4 hot-spot slot, since the sprite's slot size
    // is already set.
    s.LoadHotSpotFromFile(0, jpegPath);
    EXPECT_EQ(s.HotSpotCount(), 1);
    // Column HotSpotX(0) + 2, row 2 lies inside the hot-spot slot. JPEG coding is lossy, so red
    // and blue are allowed to differ from 128 by up to 3.
    const COLORREF c = s.Strip().Pixel(int(s.HotSpotX(0)) + 2, 2);
    EXPECT_NEAR(GetRValue(c), 128, 3);
    EXPECT_NEAR(GetBValue(c), 128, 3);
}

TEST_F(Sprites, BrokenPicturesRaiseAndLeaveTheStripAlone)
{
    TestMachine machine;
    TSprite& s = *view->NewSprite();
    Fill(s, 4, 3, 1, 0, 0);
    const Bitmap32 before = s.Strip();
    std::vector<uint8_t> bmp = BmpOf(Solid(4, 3, kWhite));
    // Only the first 20 bytes are kept: the 14-byte file header and 6 bytes of the 40-byte info
    // header. The loader has to notice the cut rather than read past it.
    std::vector<uint8_t> cut(bmp.begin(), bmp.begin() + 20);
    TMemoryStream cutStream = StreamOf(cut);
    EXPECT_THROW(s.LoadFrameFromBMPStream(0, cutStream), EInvalidGraphic);
    TMemoryStream notJpeg = StreamOf(bmp);
    // Valid BMP bytes given to the JPEG loader must be rejected as an invalid graphic.
    EXPECT_THROW(s.LoadFrameFromJPEGStream(0, notJpeg), EInvalidGraphic);
    // A BMP named .jpg is read as JPEG and fails; a missing file raises the file error.
    const std::string path = machine.write("wrong.JPG", std::string(bmp.begin(), bmp.end()));
    EXPECT_THROW(s.LoadFrameFromFile(0, path), EInvalidGraphic);
    // A file that cannot be opened raises EFOpenError rather than EInvalidGraphic, so callers can
    // tell a missing file from a bad one.
    EXPECT_THROW(s.LoadFrameFromFile(0, machine.dataDir() + "/missing.bmp"), EFOpenError);
    TMemoryStream empty;
    EXPECT_THROW(s.LoadFrameFromBMPStream(0, empty), EInvalidGraphic);
    // None of the failed loads may leave part of a picture in the strip.
    EXPECT_EQ(s.Strip(), before);
}

// A few bytes of run-length data may declare a picture of gigabytes: sides past 4096 are refused
// before anything is decoded.
TEST_F(Sprites, PicturesLargerThanAScreenAreRefusedBeforeDecoding)
{
    TSprite& s = *view->NewSprite();
    // File header, 40-byte header (RLE8, 16384 x 16384), a 256-entry colour table, end of bitmap.
    std::vector<uint8_t> bomb = {'B', 'M'};
    // Appends v as four little-endian bytes, the byte order of BMP header fields.
    auto put32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bomb.push_back(uint8_t(v >> (8 * k)));
    };
    // The file size field: 14-byte file header, 40-byte info header, 1024-byte colour table and 2
    // bytes of pixel data, 1080 in all.
    put32(14 + 40 + 1024 + 2);
    // The two reserved 16-bit fields, both zero.
    put32(0);
    // The pixel data offset is 1078, just after the colour table.
    put32(14 + 40 + 1024);
    put32(40);
    // The width and height are 16384 each, so a full decode would need 268435456 pixels from 2
    // bytes of data.
    put32(16384);
    put32(16384);
    put32(1 | (8u << 16)); // planes, bits per pixel
    put32(1);              // BI_RLE8
    // The five remaining info-header fields are all zero: image size, the two resolutions, colours
    // used and important colours. With colours used 0, an 8-bit picture has a 256-entry table of 4
    // bytes each, 1024 bytes.
    for (int k = 0; k < 5; ++k)
        put32(0);
    bomb.resize(bomb.size() + 1024);
    // The RLE8 escape 0, 1 means end of bitmap, so the only thing that can reject the file is the
    // declared size.
    bomb.push_back(0);
    bomb.push_back(1);
    TMemoryStream bombStream = StreamOf(bomb);
    EXPECT_THROW(s.LoadFrameFromBMPStream(0, bombStream), EInvalidGraphic);

    // The bound is inclusive: a 4097-wide picture is refused, while a 4096-wide one loads.
    TMemoryStream wide = StreamOf(BmpOf(Solid(4097, 1, kWhite)));
    EXPECT_THROW(s.LoadFrameFromBMPStream(0, wide), EInvalidGraphic);
    TMemoryStream widest = StreamOf(BmpOf(Solid(4096, 1, kWhite)));
    EXPECT_NO_THROW(s.LoadFrameFromBMPStream(0, widest));
}

// ---- z order ------------------------------------------------------------------------------------

namespace {
struct ZCase {
    int count; // siblings created in order, z orders 0 .. count - 1
    int which; // the sibling whose z order is set
    // The value passed to SetZOrder. It may be negative or past the highest order.
    int requested;
    std::vector<int> expected; // z order of each sibling afterwards, in list order
};
} // namespace

TEST_F(Sprites, ZOrderTable)
{
    // A traced case is {4, 3, 1}. Sibling 3 moves to order 1, and the siblings that held orders 1
    // and 2 move up to 2 and 3, giving {0, 2, 3, 1}. Requests past the top stop at count - 1, and
    // negative ones stop at 0.
    const ZCase cases[] = {
        {3, 0, 5, {2, 0, 1}}, // past the top: to the top
        {3, 0, 1, {1, 0, 2}}, // one up
        {3, 2, 0, {1, 2, 0}}, // to the bottom
        {3, 1, 2, {0, 2, 1}}, // swap the upper two
        {4, 3, 1, {0, 2, 3, 1}},
        {3, 1, 1, {0, 1, 2}}, // unchanged
        // The negative cases: clamped back to the current order, the sprite keeps its place and
        // the orders stay distinct.
        {3, 0, -1, {0, 1, 2}},
        {3, 0, -7, {0, 1, 2}},
        {3, 2, 9, {0, 1, 2}},
        {3, 2, -1, {1, 2, 0}}, // clamped to 0 from 2: a real move
        {1, 0, -1, {0}},
    };
    for (const ZCase& c : cases) {
        // Each case makes a fresh parent, so its children are the only siblings involved. Parents
        // from earlier cases stay in the view but do not touch these orders.
        TSprite& parent = *view->NewSprite();
        std::vector<TSprite*> kids;
        for (int k = 0; k < c.count; ++k)
            kids.push_back(parent.NewChild());
        // This is a precondition of each case: children are numbered 0 upward in creation order.
        for (int k = 0; k < c.count; ++k)
            ASSERT_EQ(kids[size_t(k)]->ZOrder(), k);
        kids[size_t(c.which)]->SetZOrder(c.requested);
        std::vector<int> got;
        for (TSprite* k : kids)
            got.push_back(k->ZOrder());
        EXPECT_EQ(got, c.expected) << "sibling " << c.which << " set to " << c.requested;
    }
}

TEST_F(Sprites, ZOrderDecidesDrawingAndEveryOrderIsDrawn)
{
    view->SetBounds(4, 4);
    TSprite& a = *view->NewSprite();
    TSprite& b = *view->NewSprite();
    TSprite& c = *view->NewSprite();
    a.SetColor(RGB(1, 0, 0));
    b.SetColor(RGB(2, 0, 0));
    c.SetColor(RGB(3, 0, 0));
    view->Render();
    // With no z order set, c was created last and so has the highest order, 2. It is drawn over a
    // and b.
    EXPECT_EQ(view->BackBuffer().Pixel(0, 0), RGB(3, 0, 0));
    c.SetZOrder(9); // clamped to its own order: stays on top, orders stay distinct
    // Raising a from 0 to 2 moves b and c down one each, to 0 and 1.
    a.SetZOrder(2); // a to the top
    view->Render();
    EXPECT_EQ(view->BackBuffer().Pixel(0, 0), RGB(1, 0, 0));
    EXPECT_EQ(view->SpriteAt(0, 0).sprite, &a);
    a.SetVisible(false);
    view->Render();
    // With a hidden, c (order 1) is both the pixel drawn and the sprite the hit test finds. Hidden
    // sprites are skipped by both.
    EXPECT_EQ(view->BackBuffer().Pixel(0, 0), RGB(3, 0, 0));
    EXPECT_EQ(view->SpriteAt(0, 0).sprite, &c);
    // Deleting renumbers the rest.
    view->DeleteSprite(1);
    EXPECT_EQ(a.ZOrder(), 1);
    EXPECT_EQ(c.ZOrder(), 0);
}

TEST_F(Sprites, NewSpritesGoOnTopOfTheirSiblings)
{
    TSprite& p = *view->NewSprite();
    TSprite& first = *p.NewChild();
    TSprite& second = *p.NewChild();
    first.SetZOrder(1);
    // After the swap, first holds 1 and second holds 0. A new child takes the next order above all
    // its siblings, 2, rather than its list position.
    TSprite& third = *p.NewChild();
    EXPECT_EQ(second.ZOrder(), 0);
    EXPECT_EQ(first.ZOrder(), 1);
    EXPECT_EQ(third.ZOrder(), 2);
    EXPECT_EQ(view->Sprites(0)->ZOrder(), 0);
}

// ---- timed moves and scrolls --------------------------------------------------------------------

TEST_F(Sprites, TimedMoveFollowsTheMasterClock)
{
    TSprite& s = *view->NewSprite();
    // The move flag is set and the resize flag is not, so only left and top change. The target 32
    // x 32 is ignored. The motion runs 1000 ms from the current master time.
    s.StartMotion(100, -50, 32, 32, view->MasterTime() + 1000, true, false);
    EXPECT_TRUE(view->NeedsRender());
    struct Step {
        int advance;
        int left, top;
        bool running;
    };
    // The advances add up: 0, 333, 500, 999, 1000, 1500 ms. Positions are the linear fraction
    // truncated toward zero. At 333 ms, left is 100 x 0.333 = 33.3, giving 33, and top is -50 x
    // 0.333 = -16.65, giving -16. At 999 ms they are 99 and -49. At 1000 ms the target is reached
    // and the motion ends.
    const Step steps[] = {{0, 0, 0, true},      {333, 33, -16, true}, {167, 50, -25, true},
                          {499, 99, -49, true}, {1, 100, -50, false}, {500, 100, -50, false}};
    for (const Step& st : steps) {
        platform_clock::Advance(uint64_t(st.advance));
        view->Render();
        EXPECT_EQ(s.Left(), st.left) << st.advance;
        EXPECT_EQ(s.Top(), st.top) << st.advance;
        EXPECT_EQ(s.MotionRunning(), st.running);
        // A running motion keeps asking for renders; once it ends the flag clears after the
        // render.
        EXPECT_EQ(view->NeedsRender(), st.running);
    }
}

TEST_F(Sprites, TimedResizeAndMovesThatEndBeforeTheyStart)
{
    TSprite& s = *view->NewSprite();
    // The clock is moved first so the motion does not start at master time 0.
    platform_clock::Advance(400);
    // Resize only, from the default 32 x 32 to 132 x 2 over 100 ms. Halfway, the width is 32 +
    // (132 - 32) x 0.5 = 82.
    s.StartMotion(0, 0, 132, 2, view->MasterTime() + 100, false, true);
    platform_clock::Advance(50);
    view->Render();
    EXPECT_EQ(s.Width(), 82);
    EXPECT_EQ(s.Height(), 17); // 32 + (2 - 32) * 0.5
    EXPECT_EQ(s.Left(), 0);
    // An end time in the past completes at the next render.
    s.StartMotion(70, 80, 1, 1, 0, true, false);
    view->Render();
    EXPECT_EQ(s.Left(), 70);
    EXPECT_EQ(s.Top(), 80);
    EXPECT_EQ(s.Width(), 82); // no resize asked for
    EXPECT_FALSE(s.MotionRunning());
}

TEST_F(Sprites, TimedScrollRestartsFromTheCurrentOffsets)
{
    TSprite& s = *view->NewSprite();
    // Over 200 ms from offsets (0, 0), 50 ms is a quarter of the way: -200 / 4 = -50 and 40 / 4 =
    // 10.
    s.StartScroll(-200, 40, view->MasterTime() + 200);
    platform_clock::Advance(50);
    view->Render();
    EXPECT_EQ(s.ScrollX(), -50);
    EXPECT_EQ(s.ScrollY(), 10);
    // The new scroll starts from the current (-50, 10), not from 0. Halfway through its 100 ms it
    // gives -25 and 5.
    s.StartScroll(0, 0, view->MasterTime() + 100);
    platform_clock::Advance(50);
    view->Render();
    EXPECT_EQ(s.ScrollX(), -25);
    EXPECT_EQ(s.ScrollY(), 5);
    // Any time past the end clamps to the target and stops the scroll, so no further render is
    // asked for.
    platform_clock::Advance(1000);
    view->Render();
    EXPECT_EQ(s.ScrollX(), 0);
    EXPECT_FALSE(s.ScrollRunning());
    EXPECT_FALSE(view->NeedsRender());
}

TEST_F(Sprites, AnimationSetsTheFrameAtEachDrawEvenWhenHidden)
{
    TSprite& s = *view->NewSprite();
    // Three 2 x 2 frames each, so animation frames 0 to 2 exist for both sprites.
    Fill(s, 2, 2, 3, 0, 0);
    TSprite& child = *s.NewChild();
    Fill(child, 2, 2, 3, 0, 0);
    TAnimation a;
    a.Mode = amForward;
    // Three steps show frames 0, 1 and 2 for 100 ms each. At 150 ms the animation is in step 1.
    a.SetStepCount(3);
    for (int k = 0; k < 3; ++k)
        a.SetFrame(k, k);
    for (int k = 0; k < 3; ++k)
        a.SetDuration(k, 100);
    s.Playback().Animation = &a;
    child.Playback().Animation = &a;
    s.PlayAnimation();
    child.PlayAnimation();
    EXPECT_TRUE(view->AnyPlaying());
    s.SetVisible(false);
    platform_clock::Advance(150);
    view->Render();
    EXPECT_EQ(s.CurrentFrame(), 1);     // its own animation advances
    EXPECT_EQ(child.CurrentFrame(), 0); // the hidden subtree is not drawn
    // Once stopped, a later render leaves the frame where it was, even after a full step length
    // passes.
    s.StopAnimation();
    platform_clock::Advance(100);
    view->Render();
    EXPECT_EQ(s.CurrentFrame(), 1);
}

TEST_F(Sprites, WhatAsksForARender)
{
    TSprite& s = *view->NewSprite();
    // Creating a sprite by itself asks for a render.
    EXPECT_TRUE(view->NeedsRender()); // creation
    Fill(s, 4, 4, 1, 0, 0);
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool renders;
    };
    // A setter asks for a render only when it changes what is drawn. Setting the same left twice
    // asks once, and hot-spot images, a replaced frame picture, the name and SingleMask do not
    // ask.
    const Change changes[] = {
        {"left", [&] { s.SetLeft(3); }, true},
        {"same left", [&] { s.SetLeft(3); }, false},
        {"colour", [&] { s.SetColor(RGB(1, 1, 1)); }, true},
        {"current frame", [&] { s.SetCurrentFrame(1); }, true},
        {"frame count", [&] { s.SetFrameCount(2); }, true},
        {"hot-spot count", [&] { s.SetHotSpotCount(1); }, false},
        {"replacing a frame", [&] { s.LoadPicture(Slot::frame, 0, Solid(4, 4, kWhite)); }, false},
        {"name and single mask",
         [&] {
             s.Name = "x";
             s.SingleMask = true;
         },
         false},
        {"z order",
         [&] {
             // A second sprite is needed for s to have an order to move to. The render clears the
             // request its creation made, so only the z order change is measured.
             view->NewSprite();
             view->Render();
             s.SetZOrder(1);
         },
         true},
        {"view colour", [&] { view->SetColor(RGB(2, 2, 2)); }, true},
        {"scroll started", [&] { s.StartScroll(1, 1, 0); }, true},
    };
    // Each change starts from a render that clears the flag, so the check after it sees only that
    // change.
    for (const Change& c : changes) {
        view->Render();
        ASSERT_FALSE(view->NeedsRender()) << c.what;
        c.apply();
        EXPECT_EQ(view->NeedsRender(), c.renders) << c.what;
    }
}
