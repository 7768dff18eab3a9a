// Drawing rules, pixel for pixel, against a reference that works out each pixel from what the rule
// means (frame, mask, key colour, children, clipping) instead of from raster operations.
#include "sprite_fixture.h"

#include <map>
#include <sstream>
#include <string>

using namespace launcher;
using namespace scenetest;

namespace {

using PixelFn = std::function<COLORREF(int k, int x, int y)>;

// Works out each pixel of the view from the drawing rules directly. Render asks the top-level
// sprites in z order, bottom first, what each shows over the colour below. Pixel recurses into
// children through Children, using the parent's local coordinates.
struct Reference {
    std::map<const TSprite*, PixelFn> frames; // sprites not listed use FramePixel
    // Returns frame k's pixel at frame coordinates (x, y), from the sprite's own pixel function
    // when one was registered.
    COLORREF Frame(const TSprite& s, int k, int x, int y) const
    {
        auto it = frames.find(&s);
        return it != frames.end() ? it->second(k, x, y) : FramePixel(k, x, y);
    }

    // Composes the children over base one by one, in the order ForEachInZOrder visits them, so
    // each child sees the result of the ones drawn before it.
    COLORREF Children(const TSprite& s, int64_t lx, int64_t ly, COLORREF base) const
    {
        ForEachInZOrder(s.ChildList(), [&](TSprite& c) { base = Pixel(c, lx, ly, base); });
        return base;
    }

    // The pixel at (px, py) of the sprite's container, given what lies below there.
    COLORREF Pixel(const TSprite& s, int64_t px, int64_t py, COLORREF below) const
    {
        if (!s.Visible())
            return below;
        // Local coordinates are 64-bit, so huge positions and sizes cannot overflow. Outside the
        // sprite's box, nothing changes.
        const int64_t lx = px - s.Left(), ly = py - s.Top();
        if (lx < 0 || ly < 0 || lx >= s.Width() || ly >= s.Height())
            return below;
        // Scrolling shifts the frame inside the box: with ScrollX 2, local column 2 shows frame
        // column 0.
        const int64_t fx = lx - s.ScrollX(), fy = ly - s.ScrollY();
        bool inFrameArea;
        int64_t sx = fx, sy = fy;
        // When stretched, the frame area is the whole box mapped back by integer scaling. A 4-wide
        // frame in a 9-wide sprite shows frame column 8 * 4 / 9 = 3 at local x 8.
        if (s.Stretch()) {
            inFrameArea = fx >= 0 && fy >= 0 && fx < s.Width() && fy < s.Height();
            if (inFrameArea) {
                sx = fx * s.FrameWidth() / s.Width();
                sy = fy * s.FrameHeight() / s.Height();
            }
        } else {
            // Without stretching, the frame area is the frame's own size at the scrolled origin.
            // Box pixels outside it get the fill colour or what lies below.
            inFrameArea = fx >= 0 && fy >= 0 && fx < s.FrameWidth() && fy < s.FrameHeight();
        }
        const int k = s.CurrentFrame();
        const bool frameValid = k >= 0 && k < s.FrameCount();
        // With SingleMask, every frame uses mask 0.
        const int m = s.SingleMask ? 0 : k;
        const bool maskValid = m >= 0 && m < s.MaskCount();
        const bool children = s.ChildCount() > 0;
        // Nothing to draw at all: no valid frame, no children and no fill colour.
        if (!frameValid && !children && s.Color() == clNone)
            return below;

        // Transparent sprites ignore their mask. A frame pixel shows unless it equals the key
        // colour, the bottom-left pixel of the same frame. Children still draw over the result
        // where there is no valid frame.
        if (s.Transparent()) {
            COLORREF base = below;
            if (frameValid && inFrameArea && Frame(s, k, int(sx), int(sy)) != Frame(s, k, 0, s.FrameHeight() - 1))
                base = Frame(s, k, int(sx), int(sy));
            return Children(s, lx, ly, base);
        }
        // A white mask pixel means show; outside the frame area, nothing shows.
        const bool shows = inFrameArea && maskValid && MaskPixel(m, int(sx), int(sy)) == kWhite;
        // With both a frame and a mask, masked-out pixels hide the children too.
        if (maskValid && frameValid)
            return shows ? Children(s, lx, ly, Frame(s, k, int(sx), int(sy))) : below;
        // A mask without a valid frame lets only the children show, through the mask; the fill
        // colour is never used.
        if (maskValid)
            return children && shows ? Children(s, lx, ly, below) : below;
        // Without a mask, the frame area shows the frame, else the fill colour, else what lies
        // below. The children then draw over that.
        COLORREF base = below;
        if (inFrameArea)
            base = frameValid ? Frame(s, k, int(sx), int(sy)) : s.Color() != clNone ? s.Color() : below;
        return Children(s, lx, ly, base);
    }

    // The whole view, over the previous back buffer.
    Bitmap32 Render(const TSpriteView& view, const Bitmap32& previous) const
    {
        Bitmap32 out(view.Width(), view.Height());
        for (int y = 0; y < view.Height(); ++y)
            for (int x = 0; x < view.Width(); ++x) {
                // A view colour of clNone keeps the previous back buffer as the base.
                COLORREF v = view.Color() == clNone ? previous.Pixel(x, y) : view.Color();
                // Tries z values 0, 1, 2 and so on, drawing the first sprite found at each. It
                // stops at the first z that no sprite has.
                for (int z = 0;; ++z) {
                    const TSprite* top = nullptr;
                    for (int i = 0; i < view.SpriteCount() && !top; ++i)
                        if (view.Sprites(i)->ZOrder() == z)
                            top = view.Sprites(i);
                    if (!top)
                        break;
                    v = Pixel(*top, x, y, v);
                }
                out.SetPixel(x, y, v);
            }
        return out;
    }
};

// Returns an empty string when the bitmaps match. Otherwise it returns the first differing pixel
// in row order, both colours in hex, and the count of differing pixels, so an EXPECT_EQ against ""
// prints a short report.
std::string FirstDifference(const Bitmap32& got, const Bitmap32& want)
{
    int count = 0;
    std::ostringstream text;
    for (int y = 0; y < want.Height(); ++y)
        for (int x = 0; x < want.Width(); ++x)
            if (got.Pixel(x, y) != want.Pixel(x, y)) {
                if (count++ == 0)
                    text << "first at (" << x << ", " << y << "): got " << std::hex << got.Pixel(x, y) << " want "
                         << want.Pixel(x, y) << std::dec;
            }
    if (count == 0)
        return {};
    text << "; " << count << " pixels differ";
    return text.str();
}

// Filled positionally in the tables below, so the field order here is the column order there.
// Fields after top have defaults.
struct Case {
    const char* name;
    int frameWidth, frameHeight, frames, masks;
    int width, height, left, top;
    int currentFrame = 0, scrollX = 0, scrollY = 0;
    bool stretch = false, transparent = false, singleMask = false, visible = true;
    // The default fill is 0, which is black, not clNone.
    COLORREF color = 0;
};

class SpriteDrawing : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Every test draws into a 24 x 18 view, over the background sprite at z order 0.
        view->SetBounds(24, 18);
        // The background's frame comes from BackgroundPixel, not FramePixel, so the reference is
        // given its own pixel function.
        reference.frames[&AddBackground()] = [](int, int x, int y) { return BackgroundPixel(x, y); };
    }

    // Builds a sprite from a Case, with frames and masks from the fixture's pixel functions and no
    // hot-spot images. The frame size is set by Fill before the sprite's own size and position.
    TSprite& Make(const Case& c, TSprite* parent = nullptr)
    {
        // Creates a child when a parent is given, otherwise a top-level sprite of the view.
        TSprite& s = parent ? *parent->NewChild() : *view->NewSprite();
        Fill(s, c.frameWidth, c.frameHeight, c.frames, c.masks, 0);
        s.SetWidth(c.width);
        s.SetHeight(c.height);
        s.SetLeft(c.left);
        s.SetTop(c.top);
        s.SetCurrentFrame(c.currentFrame);
        s.SetScrollX(c.scrollX);
        s.SetScrollY(c.scrollY);
        s.SetStretch(c.stretch);
        s.SetTransparent(c.transparent);
        s.SingleMask = c.singleMask;
        s.SetVisible(c.visible);
        s.SetColor(c.color);
        return s;
    }

    void ExpectMatchesReference(const char* name)
    {
        // The back buffer is copied before Render, because a view with no colour draws over it.
        const Bitmap32 previous = view->BackBuffer();
        view->Render();
        EXPECT_EQ(FirstDifference(view->BackBuffer(), reference.Render(*view, previous)), "") << name;
    }

    Reference reference;
};

const COLORREF kFill = RGB(9, 99, 199);

} // namespace

TEST_F(SpriteDrawing, EachRuleMatchesItsMeaning)
{
    const Case cases[] = {
        // name                          fw  fh fr  mk   w   h  l  t  cur sx  sy
        {"opaque, frame fills sprite", 8, 6, 1, 0, 8, 6, 3, 2},
        {"opaque, frame narrower", 5, 4, 1, 0, 9, 7, 3, 2},
        {"opaque, scrolled left and up", 8, 6, 1, 0, 8, 6, 3, 2, 0, -2, -1},
        {"opaque, scrolled right and down", 8, 6, 1, 0, 8, 6, 3, 2, 0, 2, 3},
        {"opaque, second frame", 6, 5, 3, 0, 6, 5, 1, 1, 1},
        {"opaque, stretched up", 4, 3, 1, 0, 9, 7, 2, 2, 0, 0, 0, true},
        {"opaque, stretched down", 8, 6, 1, 0, 5, 4, 2, 2, 0, 0, 0, true},
        {"opaque, stretched and scrolled left", 12, 6, 1, 0, 8, 6, 2, 2, 0, -3, -2, true},
        {"opaque, stretched and scrolled right", 4, 4, 1, 0, 8, 6, 2, 2, 0, 3, 1, true},
        {"colour fill without a frame", 5, 4, 1, 0, 9, 7, 3, 2, 4, 2, 1, false, false, false, true, kFill},
        {"no frame and no colour", 5, 4, 1, 0, 9, 7, 3, 2, 4, 0, 0, false, false, false, true, clNone},
        {"masked", 6, 5, 1, 1, 9, 8, 3, 2, 0, 1, 1},
        {"masked, single mask on frame 2", 6, 5, 3, 1, 6, 5, 3, 2, 2, 0, 0, false, false, true},
        {"masked, mask per frame", 6, 5, 2, 2, 6, 5, 3, 2, 1},
        {"masked, stretched and scrolled left", 4, 4, 1, 1, 10, 8, 3, 2, 0, -3, -2, true},
        {"masked, scrolled out of reach", 6, 5, 1, 1, 8, 6, 3, 2, 0, 9, 0},
        {"masked, no frame, no children", 6, 5, 1, 1, 6, 5, 3, 2, 3, 0, 0, false, false, true, true, kFill},
        {"transparent", 7, 5, 1, 0, 12, 9, 3, 2, 0, 2, 1, false, true},
        {"transparent, second frame", 7, 5, 2, 0, 7, 5, 3, 2, 1, 0, 0, false, true},
        {"transparent, stretched", 4, 5, 1, 0, 9, 10, 3, 2, 0, 0, 0, true, true},
        {"transparent ignores its mask", 7, 5, 1, 1, 7, 5, 3, 2, 0, 0, 0, false, true},
        {"transparent without a valid frame", 7, 5, 1, 0, 7, 5, 3, 2, 5, 0, 0, false, true},
        {"invisible", 8, 6, 1, 0, 8, 6, 3, 2, 0, 0, 0, false, false, false, false},
        {"partly outside the view", 8, 6, 1, 0, 8, 6, -3, 14},
    };
    for (const Case& c : cases) {
        Make(c);
        ExpectMatchesReference(c.name);
        // Only the case's sprite is removed, so each case draws over the background alone.
        view->DeleteSprite(view->SpriteCount() - 1);
    }
}

TEST_F(SpriteDrawing, ChildrenComposeThroughTheirParentsRule)
{
    const Case parents[] = {
        {"opaque parent", 10, 8, 1, 0, 12, 9, 4, 3},
        {"masked parent", 10, 8, 1, 1, 12, 9, 4, 3, 0, 1, 1},
        {"masked parent scrolled left", 10, 8, 1, 1, 12, 9, 4, 3, 0, -2, -1},
        {"mask without frame", 10, 8, 1, 1, 12, 9, 4, 3, 2, 1, 0},
        {"transparent parent", 10, 8, 1, 0, 12, 9, 4, 3, 0, 0, 0, false, true},
        {"stretched masked parent", 5, 4, 1, 1, 12, 9, 4, 3, 0, 0, 0, true},
        {"colour parent", 10, 8, 1, 0, 12, 9, 4, 3, 3, 0, 0, false, false, false, true, kFill},
        {"no frame, no colour", 10, 8, 1, 0, 12, 9, 4, 3, 3, 0, 0, false, false, false, true, clNone},
    };
    // Inside the view, and cut by each edge of it.
    const POINT places[] = {{4, 3}, {-5, -3}, {16, 12}};
    for (const Case& p : parents)
        for (const POINT at : places) {
            Case placed = p;
            placed.left = at.x;
            placed.top = at.y;
            TSprite& parent = Make(placed);
            // The first child is cut at the parent's right and bottom edges, the second at its left
            // edge; the transparent one is moved under them; the hidden one hides its own child.
            Make({"cut child", 6, 5, 1, 0, 6, 5, 8, 6}, &parent);
            Make({"left child", 4, 4, 1, 1, 4, 4, -2, 3}, &parent);
            TSprite& under = Make({"transparent child", 5, 5, 1, 0, 5, 5, 6, 2, 0, 0, 0, false, true}, &parent);
            // Z order 0 puts the transparent child beneath the children added before it.
            under.SetZOrder(0);
            Make({"corner child", 3, 3, 1, 0, 3, 3, 0, 0}, &parent); // over any scrolled-away edge
            TSprite& hidden = Make({"hidden child", 4, 4, 1, 0, 4, 4, 0, 0}, &parent);
            Make({"grandchild", 3, 3, 1, 0, 3, 3, 1, 1}, &hidden);
            hidden.SetVisible(false);
            ExpectMatchesReference(
                (std::string(p.name) + " at " + std::to_string(at.x) + "," + std::to_string(at.y)).c_str());
            view->DeleteSprite(view->SpriteCount() - 1);
        }
}

TEST_F(SpriteDrawing, HugeSpritesCostOnlyTheirPartOnTheTarget)
{
    TSprite& s = *view->NewSprite();
    s.SetLeft(-1000000);
    s.SetTop(-1000000);
    // The sprite covers view columns 0 to 4, since -1000000 + 1000005 = 5. Its frame area ends at
    // row 4, since -1000000 + 1000004 = 4. The child sits at view (2, 1).
    s.SetWidth(1000000 + 5);
    s.SetHeight(2000000);
    s.SetFrameWidth(2000000);
    s.SetFrameHeight(1000000 + 4);
    s.SetCurrentFrame(1); // no frame: the colour fills the frame area
    s.SetColor(kFill);
    TSprite& child = *s.NewChild();
    child.SetLeft(1000000 + 2);
    child.SetTop(1000000 + 1);
    child.SetColor(RGB(5, 5, 5));
    ExpectMatchesReference("huge sprite");
    EXPECT_EQ(view->BackBuffer().Pixel(1, 0), kFill);
    EXPECT_EQ(view->BackBuffer().Pixel(2, 1), RGB(5, 5, 5));
    EXPECT_EQ(view->BackBuffer().Pixel(1, 4), BackgroundPixel(1, 4)); // below the frame area
    EXPECT_EQ(view->BackBuffer().Pixel(5, 0), BackgroundPixel(5, 0)); // right of the sprite
}

// A sprite with only its position set is expected as a 32 x 32 black square, from (4, 5) to (35,
// 36), over the view colour.
TEST_F(SpriteDrawing, NewSpriteIsABlackSquare)
{
    view->SetBounds(40, 40);
    view->Sprites(0)->SetVisible(false);
    view->SetColor(RGB(1, 1, 1));
    TSprite& s = *view->NewSprite();
    s.SetLeft(4);
    s.SetTop(5);
    view->Render();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 4 && x < 36 && y >= 5 && y < 37;
            ASSERT_EQ(view->BackBuffer().Pixel(x, y), inside ? kBlack : RGB(1, 1, 1)) << x << "," << y;
        }
}

TEST_F(SpriteDrawing, NoBackgroundKeepsThePreviousFrame)
{
    view->Sprites(0)->SetVisible(false);
    view->SetColor(RGB(50, 60, 70));
    // The first render fills the back buffer with the view colour (50, 60, 70).
    view->Render();
    view->SetColor(clNone);
    TSprite& s = *view->NewSprite();
    s.SetWidth(2);
    s.SetHeight(2);
    s.SetFrameWidth(2);
    s.SetFrameHeight(2);
    view->Render();
    // The 2 x 2 sprite without pictures draws black. Elsewhere the earlier colour stays, because
    // the view colour is now clNone.
    EXPECT_EQ(view->BackBuffer().Pixel(1, 1), kBlack);
    EXPECT_EQ(view->BackBuffer().Pixel(5, 5), RGB(50, 60, 70));
}
