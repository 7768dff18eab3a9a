// The globe control inside libzeq: its four server entry points, registration into a scratch
// registry, creation by ProgID and unloading.
#include "zeq/zeq_control.h"

#include "platform/com/module_resources.h"
#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/testing/com_module.h"
#include "platform/winerror.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

void WriteGolden(const std::string& name, const std::string& text)
{
    // The golden file is overwritten only when ZEQ_WRITE_GOLDEN is set (to any value). The caller
    // then compares against the file it just wrote, so such a run refreshes the expected dump
    // rather than checking it.
    if (std::getenv("ZEQ_WRITE_GOLDEN"))
        std::ofstream(std::string(ZEQ_GOLDEN_DIR) + "/" + name, std::ios::binary) << text;
}

class ZeqModule : public testing_support::ComModuleTest {
protected:
    // The base fixture gets the module under test and the golden directory. The tests use its
    // handle_, server entry points, DumpWithoutPath and Golden.
    ZeqModule() : ComModuleTest(ZEQ_MODULE, ZEQ_GOLDEN_DIR) {}
};

TEST_F(ZeqModule, CarriesItsVersionBlockStringAndToolboxBitmap)
{
    using Resources = const com::ModuleResources* (*)();
    // dlsym gives null when the module does not export this name, and the ASSERT then stops the
    // test before the call.
    auto resources = reinterpret_cast<Resources>(dlsym(handle_, "GetModuleResources"));
    ASSERT_NE(resources, nullptr);
    const com::ModuleResources* r = resources();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(com::VersionText(r->version.fileVersion), "1.0.0.1");
    EXPECT_EQ(com::VersionText(r->version.productVersion), "1.0.0.1");
    EXPECT_EQ(r->version.fileDescription, "zeQ Module");
    EXPECT_EQ(r->version.productName, "zeQ Module");
    EXPECT_EQ(r->version.internalName, "ZEQ");
    EXPECT_EQ(r->version.originalFilename, "ZEQ.DLL");
    EXPECT_TRUE(r->version.oleSelfRegister);
    ASSERT_NE(r->FindString(7), nullptr);
    EXPECT_EQ(*r->FindString(7), "ZEQ");
    const com::BitmapResource* toolbox = r->FindBitmap(208);
    ASSERT_NE(toolbox, nullptr);
    EXPECT_EQ(toolbox->width, 16);
    EXPECT_EQ(toolbox->height, 16);
    // 256 indices is 16 × 16, one palette index per pixel of the toolbox bitmap.
    EXPECT_EQ(toolbox->indices.size(), 256u);
}

TEST_F(ZeqModule, RegistersOneTreeAndUnregistersToTheSharedKeys)
{
    ASSERT_EQ(registerServer_(), S_OK);
    std::string once = DumpWithoutPath();
    WriteGolden("registered.txt", once);
    EXPECT_EQ(once, Golden("registered.txt"));

    // A foreign subkey is planted under the control's CLSID before registering again. The dump
    // must still equal the first one, so registration has to rebuild the tree rather than add to
    // it.
    HKEY stale = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}\\Stale", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stale);
    ASSERT_EQ(registerServer_(), S_OK);
    EXPECT_EQ(DumpWithoutPath(), once);

    ASSERT_EQ(unregisterServer_(), S_OK);
    std::string after = DumpWithoutPath();
    WriteGolden("unregistered.txt", after);
    EXPECT_EQ(after, Golden("unregistered.txt"));
    // Unregistering leaves the shared CLSID key in place but removes every ZeqView entry.
    EXPECT_NE(after.find("CLSID"), std::string::npos);
    EXPECT_EQ(after.find("ZeqView"), std::string::npos);
}

TEST_F(ZeqModule, CreatesThroughCurVerAndUnloadsAfterTheLastRelease)
{
    ASSERT_EQ(registerServer_(), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ZeqView.ZeqView", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZeqControl);
    com::ComPtr<IZeqControl> control;
    ASSERT_EQ(com::CreateInstanceByName("ZeqView.ZeqView", IZeqControl::kIID, control.ReceiveVoid()), S_OK);
    // While the created object holds a reference, the module reports S_FALSE and must not be
    // unloaded.
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    double km = 0;
    EXPECT_EQ(control->get_distance(&km), S_OK);
    EXPECT_EQ(km, 15000.0);
    control.Reset();
    // Reset drops the last reference, so unloading is allowed again.
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

} // namespace
