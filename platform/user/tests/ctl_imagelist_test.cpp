/*
 * Builds an 8 by 3 strip of two 4 by 3 pictures, a magenta background with a red or a blue dot,
 * and adds it twice to a masked image list with magenta as the mask colour. Drawing the second
 * picture onto green then shows the dot while the magenta turns transparent. Drawing past the last
 * image fails, and a destroyed list reports no images.
 */
#include "ctl_fixture.h"

namespace wmtest {
namespace {

class ImageListTest : public CtlTest {};

TEST_F(ImageListTest, MaskColourPixelsStayTransparent)
{
    // Two 4 x 3 pictures side by side: magenta background, a red or a blue dot in the middle.
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 8, 3);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, strip);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(mem, x, y, RGB(255, 0, 255));
    SetPixel(mem, 1, 1, RGB(255, 0, 0));
    SetPixel(mem, 5, 1, RGB(0, 0, 255));
    // The strip is deselected and its DC deleted before the image list reads it.
    SelectObject(mem, old);
    DeleteDC(mem);

    // Images are 4 by 3; 10 is the initial capacity and 5 the growth step.
    HIMAGELIST il = ImageList_Create(4, 3, ILC_COLOR24 | ILC_MASK, 10, 5);
    ASSERT_TRUE(il);
    // The return is the index of the first image added: the 8-wide strip gives images 0 and 1, so
    // the second add starts at 2.
    EXPECT_EQ(ImageList_AddMasked(il, strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(il), 2);
    EXPECT_EQ(ImageList_AddMasked(il, strip, RGB(255, 0, 255)), 2);

    screen = GetDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(screen, 10, 10);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, target);
    RECT all{0, 0, 10, 10};
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(dc, &all, green);
    EXPECT_TRUE(ImageList_Draw(il, 1, dc, 2, 2, ILD_TRANSPARENT));
    // Image 1 is the blue half; its dot at (1, 1) lands at (3, 3) when drawn at (2, 2).
    EXPECT_EQ(GetPixel(dc, 2 + 1, 2 + 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 128, 0)); // the mask colour let the background show
    // Four images were added, indices 0 to 3, so 4 is out of range.
    EXPECT_FALSE(ImageList_Draw(il, 4, dc, 0, 0, ILD_TRANSPARENT));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(green);
    DeleteObject(target);
    DeleteObject(strip);
    EXPECT_TRUE(ImageList_Destroy(il));
    EXPECT_EQ(ImageList_GetImageCount(il), 0);
}

} // namespace
} // namespace wmtest
