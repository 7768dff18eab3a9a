// The globe control inside libzeq: its four server entry points, registration into a scratch
// registry, creation by ProgID and unloading.
#include "zeq/zeq_control.h"

#include "platform/com/module_resources.h"
#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using EntryPoint = HRESULT (*)();

std::string Golden(const std::string& name)
{
    std::ifstream in(std::string(ZEQ_GOLDEN_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteGolden(const std::string& name, const std::string& text)
{
    if (std::getenv("ZEQ_WRITE_GOLDEN"))
        std::ofstream(std::string(ZEQ_GOLDEN_DIR) + "/" + name, std::ios::binary) << text;
}

std::string DumpWithoutPath()
{
    std::string dump = registry::Dump();
    const std::string path = ZEQ_MODULE;
    const std::string folder = path.substr(0, path.rfind('/'));
    for (const auto& [text, mark] : {std::pair{path, "<module>"}, std::pair{folder, "<folder>"}})
        for (size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at))
            dump.replace(at, text.size(), mark);
    return dump;
}

class ZeqModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle_ = dlopen(ZEQ_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        reg_ = reinterpret_cast<EntryPoint>(dlsym(handle_, "DllRegisterServer"));
        unreg_ = reinterpret_cast<EntryPoint>(dlsym(handle_, "DllUnregisterServer"));
        canUnload_ = reinterpret_cast<EntryPoint>(dlsym(handle_, "DllCanUnloadNow"));
        ASSERT_TRUE(reg_ && unreg_ && canUnload_);
        ASSERT_NE(dlsym(handle_, "DllGetClassObject"), nullptr);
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

TEST_F(ZeqModule, CarriesItsVersionBlockStringAndToolboxBitmap)
{
    using Resources = const com::ModuleResources* (*)();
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
    EXPECT_EQ(toolbox->indices.size(), 256u);
}

TEST_F(ZeqModule, RegistersOneTreeAndUnregistersToTheSharedKeys)
{
    ASSERT_EQ(reg_(), S_OK);
    std::string once = DumpWithoutPath();
    WriteGolden("registered.txt", once);
    EXPECT_EQ(once, Golden("registered.txt"));

    HKEY stale = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}\\Stale", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stale);
    ASSERT_EQ(reg_(), S_OK);
    EXPECT_EQ(DumpWithoutPath(), once);

    ASSERT_EQ(unreg_(), S_OK);
    std::string after = DumpWithoutPath();
    WriteGolden("unregistered.txt", after);
    EXPECT_EQ(after, Golden("unregistered.txt"));
    EXPECT_NE(after.find("CLSID"), std::string::npos);
    EXPECT_EQ(after.find("ZeqView"), std::string::npos);
}

TEST_F(ZeqModule, CreatesThroughCurVerAndUnloadsAfterTheLastRelease)
{
    ASSERT_EQ(reg_(), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ZeqView.ZeqView", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ZeqControl);
    com::ComPtr<IZeqControl> control;
    ASSERT_EQ(com::CreateInstanceByName("ZeqView.ZeqView", IZeqControl::kIID, control.ReceiveVoid()), S_OK);
    EXPECT_EQ(canUnload_(), S_FALSE);
    double km = 0;
    EXPECT_EQ(control->get_distance(&km), S_OK);
    EXPECT_EQ(km, 15000.0);
    control.Reset();
    EXPECT_EQ(canUnload_(), S_OK);
}

} // namespace
