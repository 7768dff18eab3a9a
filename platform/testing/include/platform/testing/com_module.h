// The fixture of a server module's own tests: the module loaded as a container loads it (dlopen),
// its registration entry points found, on a scratch machine of its own, and its registry dumps
// compared with golden files without the build folder in them. Needs platform_com.
#pragma once

#include "platform/com/runtime.h"
#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace testing_support {

// DllRegisterServer, DllUnregisterServer and DllCanUnloadNow.
using ServerEntryPoint = HRESULT (*)();

// Each module's test derives from it with the module's path and the folder of its golden files:
//   class WidgetModule : public testing_support::ComModuleTest {
//   protected:
//       WidgetModule() : ComModuleTest(WIDGET_MODULE, WIDGET_GOLDEN_DIR) {}
//   };
class ComModuleTest : public ::testing::Test {
protected:
    ComModuleTest(std::string modulePath, std::string goldenDir)
        : modulePath_(std::move(modulePath)), goldenDir_(std::move(goldenDir))
    {}

    void SetUp() override
    {
        handle_ = dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        registerServer_ = reinterpret_cast<ServerEntryPoint>(dlsym(handle_, "DllRegisterServer"));
        unregisterServer_ = reinterpret_cast<ServerEntryPoint>(dlsym(handle_, "DllUnregisterServer"));
        canUnloadNow_ = reinterpret_cast<ServerEntryPoint>(dlsym(handle_, "DllCanUnloadNow"));
        ASSERT_TRUE(registerServer_ && unregisterServer_ && canUnloadNow_);
        ASSERT_NE(dlsym(handle_, "DllGetClassObject"), nullptr);
    }

    void TearDown() override
    {
        CoFreeUnusedLibraries();
        if (handle_)
            dlclose(handle_);
    }

    // A golden file's contents; empty when it cannot be read.
    std::string Golden(const std::string& name) const
    {
        std::ifstream in(goldenDir_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The registry as text with the module's path as "<module>" and its folder as "<folder>", so
    // that the dump does not depend on the build folder.
    std::string DumpWithoutPath() const
    {
        std::string dump = registry::Dump();
        const std::string folder = modulePath_.substr(0, modulePath_.rfind('/'));
        for (const auto& [text, mark] : {std::pair{modulePath_, "<module>"}, std::pair{folder, "<folder>"}})
            for (size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at))
                dump.replace(at, text.size(), mark);
        return dump;
    }

    const std::string modulePath_;
    const std::string goldenDir_;
    TestMachine machine_;
    void* handle_ = nullptr;
    ServerEntryPoint registerServer_ = nullptr;
    ServerEntryPoint unregisterServer_ = nullptr;
    ServerEntryPoint canUnloadNow_ = nullptr;
};

} // namespace testing_support
