#include "zeq/zeqlib.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

// The library offers the zeqlib functions by name and nothing of its inner workings.
TEST(Exports, ZeqlibFunctionsAreExportedAndTheRestIsHidden)
{
    void* lib = dlopen(ZEQ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name :
         {"zeqlibCalcShadows", "zeqlibClearSurface", "zeqlibCreate", "zeqlibCreateSurface", "zeqlibDestroy",
          "zeqlibDestroySurface", "zeqlibDrawArc", "zeqlibDrawGrid", "zeqlibGetDC", "zeqlibGetMem", "zeqlibInitShade",
          "zeqlibLockSurface", "zeqlibReleaseDC", "zeqlibRenderModel", "zeqlibRenderModel2", "zeqlibSetComprParams",
          "zeqlibSetMemoryUsage", "zeqlibSetRowsDrawnCallback", "zeqlibSetRowsToDrawCallback",
          "zeqlibUnlockSurface"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    for (const char* hidden : {"_ZN3zeq8LoadTileEP10GlobeModelP12TextureBlock", "_ZN3zeq10DecodeTileEPKhmPtijii",
                               "_Z9Vec3CrossP4Vec3PKS_S2_", "_ZN3zeq7g_shadeE"})
        EXPECT_EQ(dlsym(lib, hidden), nullptr) << hidden;
    // A call through the library behaves like the engine's: null model handle for null.
    // Called through its own type: a call through any other function type is undefined.
    using GetMem = decltype(&zeqlibGetMem);
    auto getMem = reinterpret_cast<GetMem>(dlsym(lib, "zeqlibGetMem"));
    ASSERT_NE(getMem, nullptr);
    EXPECT_EQ(getMem(nullptr), -1);
    dlclose(lib);
}

} // namespace
