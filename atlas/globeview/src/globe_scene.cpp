// The globe view's library handles and the shade block.
#include "globeview/globe_scene.h"

// Only blend and gain are set here. The light direction is filled in by LightShade when Start
// runs.
GlobeScene::GlobeScene()
{
    shade.blend = 0.7;
    shade.gain = 3.0;
}

void GlobeScene::LightShade(const Vec3& light)
{
    shade.lightX = light.x;
    shade.lightY = light.y;
    shade.lightZ = light.z;
}

void GlobeScene::Start(const Vec3& light)
{
    LightShade(light);
    zeqlibInitShade(&shade);
    animationList.reset(zeqlibAnimationListCreate());
}

void GlobeScene::MakeSurface(int cx, int cy)
{
    // Makes one extent per row plus two extra, each set to {cx + 2, 0}. DrawModel resets them to
    // the same form before each render.
    rowExtents.assign(size_t(cy) + 2, RowExtents{cx + 2, 0});
    // Releases the old surface before the new one is created, so the two never exist at the same
    // time.
    surface.reset();
    surface.reset(zeqlibCreateSurface(cx + 2, cy + 2, ZEQ_SURFACE_565, nullptr));
}

void GlobeScene::Release()
{
    rowExtents.clear();
    surface.reset();
    model.reset();
    gazetteer.reset();
    fontStyles.reset();
    icons.reset();
    fillings.reset();
    lineStyles.reset();
}
