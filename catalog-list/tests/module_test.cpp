// The OklamoObjects module end to end: registration into a scratch registry, creation by ProgID and
// unloading.
#include "oklamo/oklamo_llist.h"

#include "platform/com/module_resources.h"

#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using EntryPoint = HRESULT (*)();

std::string Golden(const std::string& name)
{
    std::ifstream in(std::string(OKLAMO_GOLDEN_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DumpWithoutPath()
{
    std::string dump = registry::Dump();
    const std::string path = OKLAMO_MODULE;
    const std::string folder = path.substr(0, path.rfind('/'));
    for (const auto& [text, mark] : {std::pair{path, "<module>"}, std::pair{folder, "<folder>"}})
        for (size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at))
            dump.replace(at, text.size(), mark);
    return dump;
}

class OklamoModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle_ = dlopen(OKLAMO_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        reg_ = reinterpret_cast<EntryPoint>(dlsym(handle_, "DllRegisterServer"));
        unreg_ = reinterpret_cast<EntryPoint>(dlsym(handle_, "DllUnregisterServer"));
        canUnload_ = reinterpret_cast<EntryPoint>(dlsym(handle_, "DllCanUnloadNow"));
        ASSERT_TRUE(reg_ && unreg_ && canUnload_);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        if (handle_)
            dlclose(handle_);
    }

    TestMachine machine_;
    void* handle_ = nullptr;
    EntryPoint reg_ = nullptr;
    EntryPoint unreg_ = nullptr;
    EntryPoint canUnload_ = nullptr;
};

// The version block, the project name string and the 16 x 16, 16-colour toolbox bitmap the
// registration's ToolboxBitmap32 names.
TEST_F(OklamoModuleTest, CarriesItsVersionBlockStringAndToolboxBitmap)
{
    using Resources = const com::ModuleResources* (*)();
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
    EXPECT_EQ(r->FindString(101), nullptr);
    const com::BitmapResource* toolbox = r->FindBitmap(101);
    ASSERT_NE(toolbox, nullptr);
    EXPECT_EQ(toolbox->width, 16);
    EXPECT_EQ(toolbox->height, 16);
    ASSERT_EQ(toolbox->indices.size(), 256u);
    for (uint8_t index : toolbox->indices)
        EXPECT_LT(index, 16);
}

TEST_F(OklamoModuleTest, RegistersOneTreeAndUnregistersToTheSharedKeys)
{
    ASSERT_EQ(reg_(), S_OK);
    std::string once = DumpWithoutPath();
    if (std::getenv("OKLAMO_WRITE_GOLDEN"))
        std::ofstream(std::string(OKLAMO_GOLDEN_DIR) + "/registered.txt", std::ios::binary) << once;
    EXPECT_EQ(once, Golden("registered.txt"));

    // A stale subkey under the class goes on the next registration; twice gives one tree.
    HKEY stale = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{55A6237D-00AA-421F-A5B2-46A793497F8A}\\Stale", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stale);
    ASSERT_EQ(reg_(), S_OK);
    EXPECT_EQ(DumpWithoutPath(), once);

    ASSERT_EQ(unreg_(), S_OK);
    std::string after = DumpWithoutPath();
    if (std::getenv("OKLAMO_WRITE_GOLDEN"))
        std::ofstream(std::string(OKLAMO_GOLDEN_DIR) + "/unregistered.txt", std::ios::binary) << after;
    EXPECT_EQ(after, Golden("unregistered.txt"));
    EXPECT_NE(after.find("CLSID"), std::string::npos);
}

TEST_F(OklamoModuleTest, CreatesThroughTheVersionIndependentProgIdAndUnloadsAfterTheLastRelease)
{
    ASSERT_EQ(reg_(), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"OklamoObjects.OklamoLList", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_OklamoLList);
    com::ComPtr<IOklamoLList> list;
    ASSERT_EQ(com::CreateInstanceByName("OklamoObjects.OklamoLList", IOklamoLList::kIID, list.ReceiveVoid()), S_OK);
    EXPECT_EQ(canUnload_(), S_FALSE);
    LONG count = -1;
    EXPECT_EQ(list->get_ItemCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    list.Reset();
    EXPECT_EQ(canUnload_(), S_OK);
}

} // namespace
