// For tests: a scratch machine folder (registry, Windows folder, drive map) and a scratch data
// folder, removed again at the end. Header-only so any test program can use it.
#pragma once

#include "platform/machine.h"
#include "platform/path_mapper.h"
#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

class TestMachine {
public:
    TestMachine()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "atlas-test-XXXXXX").string();
        // Without its folder a test would write below "/": it fails instead.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder like " + pattern);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/machine");
        std::filesystem::create_directories(root_ + "/data");
        ::setenv(machine::kEnvVar, (root_ + "/machine").c_str(), 1);
        machine::Reset();
        registry::Reload();
    }
    ~TestMachine()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        ::unsetenv(machine::kEnvVar);
        machine::Reset();
        registry::Reload();
    }
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::string& root() const { return root_; }
    std::string machineDir() const { return root_ + "/machine"; }
    // A scratch folder for data files (native path).
    std::string dataDir() const { return root_ + "/data"; }

    // Writes a file below the data folder (native relative path), creating folders.
    std::string write(const std::string& relative, const std::string& content) const
    {
        std::filesystem::path p = std::filesystem::path(dataDir()) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

private:
    std::string root_;
};
