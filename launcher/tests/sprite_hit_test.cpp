// The hit test on one fixture scene: which sprite, hot-spot flag and colour lie under each point.
#include "sprite_fixture.h"

#include <string>

using namespace launcher;
using namespace scenetest;

namespace {

class HitTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        view->SetBounds(40, 30);
        AddBackground();
        // A: opaque 12 x 10 with a hot-spot image of four quadrants.
        Place(*view->NewSprite(), "A", 2, 2, 12, 10, 1, 0, 1);
        // B: frame through a mask (black where (x + y) % 3 == 0), with a hot-spot image.
        Place(*view->NewSprite(), "B", 20, 2, 8, 8, 1, 1, 1);
        // C: key colour; its bottom-left colour RGB(1, 2, 3) is where (3x + 5y) % 4 == 0.
        TSprite& c = Place(*view->NewSprite(), "C", 2, 16, 7, 5, 1, 0, 0);
        c.SetTransparent(true);
        // D: a 4 x 4 mask and hot-spot image stretched to 8 x 8.
        TSprite& d = Place(*view->NewSprite(), "D", 20, 16, 4, 4, 1, 1, 1);
        d.SetWidth(8);
        d.SetHeight(8);
        d.SetStretch(true);
        // P: masked parent whose mask is white on its left half only; its child Q reaches past
        // P's right and bottom edges.
        TSprite& p = Place(*view->NewSprite(), "P", 30, 2, 8, 8, 1, 0, 0);
        p.LoadPicture(TSprite::Slot::mask, 0, Picture(8, 8, [](int x, int) { return x < 4 ? kWhite : kBlack; }));
        Place(*p.NewChild(), "Q", 2, 2, 8, 8, 1, 0, 0);
        // S: a 3 x 3 frame scrolled to (2, 1) inside a 6 x 6 rectangle.
        TSprite& s = Place(*view->NewSprite(), "S", 14, 16, 3, 3, 1, 0, 0);
        s.SetWidth(6);
        s.SetHeight(6);
        s.SetScrollX(2);
        s.SetScrollY(1);
        // T: a 4 x 4 all-white mask stretched to 8 x 8 and scrolled to (2, 1); its child U covers
        // T's whole rectangle but shows only inside T's frame area.
        TSprite& t = Place(*view->NewSprite(), "T", 30, 14, 4, 4, 1, 0, 0);
        t.LoadPicture(TSprite::Slot::mask, 0, Picture(4, 4, [](int, int) { return kWhite; }));
        t.SetWidth(8);
        t.SetHeight(8);
        t.SetStretch(true);
        t.SetScrollX(2);
        t.SetScrollY(1);
        Place(*t.NewChild(), "U", 0, 0, 8, 8, 1, 0, 0);
        // H: on top of everything, invisible.
        TSprite& h = Place(*view->NewSprite(), "H", 0, 0, 40, 30, 1, 0, 0);
        h.SetVisible(false);
    }

    TSprite& Place(TSprite& s, const char* name, int left, int top, int w, int h, int frames, int masks, int hotSpots)
    {
        Fill(s, w, h, frames, masks, hotSpots);
        s.Name = name;
        s.SetLeft(left);
        s.SetTop(top);
        return s;
    }
};

struct Probe {
    int x, y;
    const char* sprite;
    bool hotSpot;
    COLORREF colour;
};

} // namespace

TEST_F(HitTest, PointsGiveSpriteFlagAndColour)
{
    const COLORREF topLeft = RGB(200, 0, 50), bottomRight = RGB(100, 0, 150);
    const Probe probes[] = {
        {0, 0, "background", false, 0},
        {3, 3, "A", true, topLeft},
        {10, 9, "A", true, bottomRight},
        {13, 11, "A", true, bottomRight}, // last pixel of A
        {14, 11, "background", false, 0}, // first one past it
        {20, 2, "background", false, 0},  // B's mask is black at (0, 0)
        {21, 2, "B", true, topLeft},
        {26, 7, "B", true, bottomRight},
        {24, 7, "background", false, 0}, // B's mask is black at (4, 5)
        {2, 16, "background", false, 0}, // C's key colour
        {3, 16, "C", false, 0},
        {8, 20, "C", false, 0},
        {22, 16, "D", true, topLeft},     // local (2, 0) -> mask (1, 0): white
        {20, 17, "background", false, 0}, // local (0, 1) -> mask (0, 0): black
        {24, 18, "background", false, 0}, // local (4, 2) -> mask (2, 1): black
        {27, 21, "D", true, bottomRight}, // local (7, 5) -> mask (3, 2): white
        {31, 3, "P", false, 0},
        {33, 5, "Q", false, 0},           // P's mask is white at (3, 3)
        {35, 5, "background", false, 0},  // P's mask hides Q there, and P itself
        {39, 5, "background", false, 0},  // Q is cut at P's edge
        {15, 16, "background", false, 0}, // inside S but left of its scrolled frame
        {16, 17, "S", false, 0},
        {18, 19, "S", false, 0},
        {19, 20, "background", false, 0},
        {30, 14, "background", false, 0}, // U outside T's frame area
        {31, 15, "background", false, 0}, // one pixel left of it: still outside
        {32, 15, "U", false, 0},
        {37, 21, "U", false, 0},
        {-1, 5, "", false, 0}, // outside the view
        {40, 5, "", false, 0},
    };
    for (const Probe& p : probes) {
        const SpriteHit hit = view->SpriteAt(p.x, p.y);
        const std::string name = hit.sprite ? hit.sprite->Name : "";
        EXPECT_EQ(name, p.sprite) << "(" << p.x << ", " << p.y << ")";
        EXPECT_EQ(hit.hotSpot, p.hotSpot) << "(" << p.x << ", " << p.y << ")";
        EXPECT_EQ(hit.hotSpotColor, p.colour) << "(" << p.x << ", " << p.y << ")";
    }
}

TEST_F(HitTest, HitsFollowWhatIsDrawn)
{
    // No sprite pixel is drawn in the background's colours, so the background shows exactly where
    // the hit test falls through to it: nothing drawn is unclickable and nothing clickable undrawn.
    view->Render();
    for (int y = 0; y < view->Height(); ++y)
        for (int x = 0; x < view->Width(); ++x) {
            const SpriteHit hit = view->SpriteAt(x, y);
            ASSERT_NE(hit.sprite, nullptr);
            EXPECT_EQ(hit.sprite->Name == "background", view->BackBuffer().Pixel(x, y) == BackgroundPixel(x, y))
                << hit.sprite->Name << " (" << x << ", " << y << ")";
        }
}

TEST_F(HitTest, SingleHotSpotAndFrameChoice)
{
    TSprite& a = *view->Sprites(1);
    ASSERT_EQ(a.Name, "A");
    a.LoadPicture(TSprite::Slot::frame, 1, Picture(12, 10, [](int, int) { return RGB(5, 5, 5); }));
    a.SetCurrentFrame(1);
    EXPECT_FALSE(view->SpriteAt(3, 3).hotSpot); // no hot-spot image 1
    EXPECT_EQ(view->SpriteAt(3, 3).sprite, &a);
    a.SingleHotSpot = true;
    EXPECT_TRUE(view->SpriteAt(3, 3).hotSpot);
    EXPECT_EQ(view->SpriteAt(3, 3).hotSpotColor, RGB(200, 0, 50));
}
