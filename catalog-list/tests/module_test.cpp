// The OklamoObjects module end to end: registration into a scratch registry, creation by ProgID and
// unloading.
#include "oklamo/oklamo_llist.h"

#include "platform/com/module_resources.h"

#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/testing/com_module.h"
#include "platform/winerror.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Hands the module and its golden directory to ComModuleTest, which supplies the handle_,
// registerServer_, unregisterServer_, canUnloadNow_, DumpWithoutPath and Golden used by the tests
// below.
class OklamoModuleTest : public testing_support::ComModuleTest {
protected:
    OklamoModuleTest() : ComModuleTest(OKLAMO_MODULE, OKLAMO_GOLDEN_DIR) {}
};

// The version block, the project name string and the 16 x 16, 16-colour toolbox bitmap the
// registration's ToolboxBitmap32 names.
TEST_F(OklamoModuleTest, CarriesItsVersionBlockStringAndToolboxBitmap)
{
    using Resources = const com::ModuleResources* (*)();
    // dlsym gives null when the module exports no such symbol, so the assertion that follows stops
    // the test before a null function is called.
    auto resources = reinterpret_cast<Resources>(dlsym(handle_, "GetModuleResources"));
    ASSERT_NE(resources, nullptr);
    const com::ModuleResources* r = resources();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(com::VersionText(r->version.fileVersion), "1.0.0.1");
    EXPECT_EQ(com::VersionText(r->version.productVersion), "1.0.0.1");
    EXPECT_EQ(r->version.fileDescription, "OklamoObjects Module");
    EXPECT_EQ(r->version.productName, "OklamoObjects Module");
    EXPECT_EQ(r->version.internalName, "OklamoObjects");
    EXPECT_EQ(r->version.originalFilename, "OklamoObjects.DLL");
    EXPECT_TRUE(r->version.oleSelfRegister);
    ASSERT_NE(r->FindString(100), nullptr);
    EXPECT_EQ(*r->FindString(100), "OklamoObjects");
    // String id 101 is absent even though bitmap 101 exists, so ids are looked up separately for
    // each resource kind.
    EXPECT_EQ(r->FindString(101), nullptr);
    const com::BitmapResource* toolbox = r->FindBitmap(101);
    ASSERT_NE(toolbox, nullptr);
    EXPECT_EQ(toolbox->width, 16);
    EXPECT_EQ(toolbox->height, 16);
    // A 16 x 16 bitmap with one index byte per pixel holds 256 indices, and a 16-colour palette
    // allows only values 0 to 15.
    ASSERT_EQ(toolbox->indices.size(), 256u);
    for (uint8_t index : toolbox->indices)
        EXPECT_LT(index, 16);
}

TEST_F(OklamoModuleTest, RegistersOneTreeAndUnregistersToTheSharedKeys)
{
    ASSERT_EQ(registerServer_(), S_OK);
    // With OKLAMO_WRITE_GOLDEN set, the dump is written over the golden file first, so the
    // comparison below then passes by construction; without it, the dump must match the stored
    // file.
    std::string once = DumpWithoutPath();
    if (std::getenv("OKLAMO_WRITE_GOLDEN"))
        std::ofstream(std::string(OKLAMO_GOLDEN_DIR) + "/registered.txt", std::ios::binary) << once;
    EXPECT_EQ(once, Golden("registered.txt"));

    // A stale subkey under the class goes on the next registration; twice gives one tree.
    HKEY stale = nullptr;
    // The extra subkey goes under the class's own CLSID key, so the second registration must
    // remove it for the dump to equal the first one.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{55A6237D-00AA-421F-A5B2-46A793497F8A}\\Stale", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stale);
    ASSERT_EQ(registerServer_(), S_OK);
    EXPECT_EQ(DumpWithoutPath(), once);

    ASSERT_EQ(unregisterServer_(), S_OK);
    std::string after = DumpWithoutPath();
    if (std::getenv("OKLAMO_WRITE_GOLDEN"))
        std::ofstream(std::string(OKLAMO_GOLDEN_DIR) + "/unregistered.txt", std::ios::binary) << after;
    EXPECT_EQ(after, Golden("unregistered.txt"));
    // Unregistering removes the module's entries but leaves the shared CLSID key in place.
    EXPECT_NE(after.find("CLSID"), std::string::npos);
}

TEST_F(OklamoModuleTest, CreatesThroughTheVersionIndependentProgIdAndUnloadsAfterTheLastRelease)
{
    ASSERT_EQ(registerServer_(), S_OK);
    CLSID clsid{};
    // The version-independent ProgID has to resolve to the class's CLSID before creation by name
    // is tried.
    ASSERT_EQ(CLSIDFromProgID(u"OklamoObjects.OklamoLList", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_OklamoLList);
    com::ComPtr<IOklamoLList> list;
    ASSERT_EQ(com::CreateInstanceByName("OklamoObjects.OklamoLList", IOklamoLList::kIID, list.ReceiveVoid()), S_OK);
    // While the object is alive the module reports S_FALSE; releasing the last reference with
    // Reset turns this into S_OK.
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    // Starting at -1 means a getter that returns S_OK without writing the count still fails the
    // check against 0.
    LONG count = -1;
    EXPECT_EQ(list->get_ItemCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    list.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

} // namespace
