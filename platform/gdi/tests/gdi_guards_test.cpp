// The scoped GDI guards: what they select is put back and what they own is deleted on every way out
// of a scope, and nothing is deleted twice once it has been handed over.
#include "platform/gdi_guards.h"

#include "gdi_fixture.h"

using namespace gdi_test;

namespace {

// The base disarms faults and fails a test that ends with a different live graphics object count,
// so each test deletes everything it creates.
class GdiGuards : public GdiTest {};

// Selects `brush` for the scope and leaves it early or late; the caller checks what is selected.
void PaintWithBrush(HDC dc, HBRUSH brush, bool leaveEarly)
{
    // The guard selects `brush` now. Both the early return and the fall-through leave through its
    // destructor, and the caller checks that the old brush is back.
    gdi::SelectGuard selected(dc, brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    if (leaveEarly)
        return;
    // PATCOPY paints the 2x2 corner with the selected brush, so the caller's red pixel at 1,1
    // proves the selection took effect.
    PatBlt(dc, 0, 0, 2, 2, PATCOPY);
}

TEST_F(GdiGuards, TheSelectedObjectIsPutBackOnEveryWayOut)
{
    DibDC target(4, 4, 32);
    HGDIOBJ before = GetCurrentObject(target.dc, OBJ_BRUSH);
    gdi::OwnedBrush red(CreateSolidBrush(RGB(255, 0, 0)));
    for (bool early : {true, false}) {
        PaintWithBrush(target.dc, red.Get(), early);
        EXPECT_EQ(GetCurrentObject(target.dc, OBJ_BRUSH), before) << (early ? "early return" : "late return");
    }
    EXPECT_EQ(target.At(1, 1), RGB(255, 0, 0)) << "the brush was selected while the scope ran";
}

TEST_F(GdiGuards, AFailedSelectionRestoresNothing)
{
    DibDC target(2, 2, 32);
    HGDIOBJ before = GetCurrentObject(target.dc, OBJ_BRUSH);
    {
        // Selecting null selects nothing, so the guard records no previous object, and leaving the
        // scope must change nothing.
        gdi::SelectGuard none(target.dc, nullptr);
        EXPECT_EQ(none.Previous(), nullptr);
    }
    EXPECT_EQ(GetCurrentObject(target.dc, OBJ_BRUSH), before);
}

TEST_F(GdiGuards, AnOwnedObjectIsDeletedAtTheEndOfItsScope)
{
    HBRUSH handle = nullptr;
    {
        gdi::OwnedBrush brush(CreateSolidBrush(RGB(1, 2, 3)));
        handle = brush.Get();
        ASSERT_EQ(GetObjectType(handle), DWORD(OBJ_BRUSH));
    }
    // GetObjectType gives 0 for a handle that no longer names an object, which shows the owner
    // deleted the brush.
    EXPECT_EQ(GetObjectType(handle), 0u);
}

TEST_F(GdiGuards, OwnershipMovesAndAReleasedObjectIsTheCallers)
{
    gdi::OwnedPen first(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    HPEN pen = first.Get();
    gdi::OwnedPen second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), pen);
    gdi::OwnedPen third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), pen);

    // Release gives up the pen without deleting it. Reset deletes what is held before taking the
    // new handle, and handing `mine` back lets `third` delete it.
    HPEN mine = third.Release();
    EXPECT_FALSE(third);
    EXPECT_EQ(GetObjectType(mine), DWORD(OBJ_PEN)) << "a released object outlives its owner";
    third.Reset(CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    HPEN replaced = third.Get();
    third.Reset(mine);
    EXPECT_EQ(GetObjectType(replaced), 0u) << "Reset deletes the object held before";
    EXPECT_EQ(GetObjectType(mine), DWORD(OBJ_PEN));
}

TEST_F(GdiGuards, AnOwnedDeviceContextIsDeletedUnlessHandedOver)
{
    HDC kept = nullptr;
    {
        gdi::OwnedDC memory = gdi::OwnedDC::CompatibleWith(nullptr);
        ASSERT_TRUE(memory);
        gdi::OwnedDC other = gdi::OwnedDC::CompatibleWith(memory.Get());
        ASSERT_TRUE(other);
        // Only `other` is released, so `memory` is deleted at the scope's end. `kept`, made
        // compatible with it, still works and must be deleted by the test.
        kept = other.Release();
    }
    // The handed-over context still draws; its new owner deletes it.
    gdi::OwnedBitmap bitmap(CreateCompatibleBitmap(kept, 2, 2));
    {
        gdi::SelectGuard selected(kept, bitmap.Get());
        EXPECT_TRUE(PatBlt(kept, 0, 0, 2, 2, WHITENESS));
    }
    EXPECT_TRUE(DeleteDC(kept));
}

TEST_F(GdiGuards, TheClipBoxIsGivenBackWhateverTheScopeSelected)
{
    DibDC target(10, 10, 32);
    gdi::OwnedRegion outer(CreateRectRgn(1, 1, 8, 8));
    SelectClipRgn(target.dc, outer.Get());
    RECT before{};
    ASSERT_NE(GetClipBox(target.dc, &before), ERROR);
    {
        // The saver records the clip selected now, `outer`, so HadClip is true, and selects it
        // again when the scope ends.
        gdi::ClipSaver saved(target.dc);
        EXPECT_TRUE(saved.HadClip());
        gdi::OwnedRegion inner(CreateRectRgn(3, 3, 4, 4));
        SelectClipRgn(target.dc, inner.Get());
        RECT narrowed{};
        GetClipBox(target.dc, &narrowed);
        EXPECT_EQ(narrowed.right - narrowed.left, 1);
    }
    RECT after{};
    ASSERT_NE(GetClipBox(target.dc, &after), ERROR);
    EXPECT_TRUE(EqualRect(&after, &before));
    // Black everywhere, then WHITENESS under the restored 1,1-8,8 clip. 0,0 lies outside and stays
    // black, while 7,7 lies inside and turns white.
    target.Fill(RGB(0, 0, 0));
    PatBlt(target.dc, 0, 0, 10, 10, WHITENESS);
    EXPECT_EQ(target.At(0, 0), RGB(0, 0, 0)) << "outside the restored clip";
    EXPECT_EQ(target.At(7, 7), RGB(255, 255, 255)) << "inside the restored clip";
}

} // namespace
