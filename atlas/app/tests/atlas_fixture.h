// Shared test helpers of the atlas program: a scratch machine with C: and D: drives mapped to
// scratch folders, and a current folder of its own.
#pragma once

#include "atlas/data_paths.h"
#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/test_machine.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class AtlasMachine {
public:
    AtlasMachine()
    {
        std::filesystem::create_directories(cDrive());
        std::filesystem::create_directories(dDrive());
        std::filesystem::create_directories(currentFolder());
        paths::SetDrive('C', cDrive());
        paths::SetDrive('D', dDrive());
        char buffer[4096];
        oldFolder_ = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
        std::filesystem::current_path(currentFolder());
    }
    ~AtlasMachine()
    {
        std::error_code ec;
        std::filesystem::current_path(oldFolder_, ec);
        paths::ResetDrives();
    }

    std::string cDrive() const { return machine_.root() + "/c"; }
    std::string dDrive() const { return machine_.root() + "/d"; }
    std::string currentFolder() const { return machine_.root() + "/cwd"; }
    const TestMachine& machine() const { return machine_; }

    // Writes a file below a native folder, creating folders on the way.
    static std::string Write(const std::string& folder, const std::string& relative, const std::string& content)
    {
        std::filesystem::path p = std::filesystem::path(folder) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    static std::string Read(const std::string& nativePath)
    {
        std::ifstream in(nativePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    TestMachine machine_;
    std::string oldFolder_;
};
