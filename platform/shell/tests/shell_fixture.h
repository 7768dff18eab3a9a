// Scratch folders and small file helpers for the shell tests.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace shelltest {

// Owns a fresh folder made by mkdtemp under the system temporary folder and removes it, contents
// and all, when destroyed. Copying is deleted so only one owner removes it.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "shelltest.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path_ = mkdtemp(buffer.data());
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    // Joins with a single slash, so scratch / "bin" gives path() + "/bin".
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content)
{
    // The temporary stream truncates any existing file and closes when the statement ends.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits up to five seconds for a file that a child writes.
inline std::optional<std::string> WaitForFile(const std::string& path)
{
    // 500 tries 10 ms apart make the five seconds. It returns the first time the file opens, which
    // is why the writers rename a finished temporary file into place.
    for (int i = 0; i < 500; ++i) {
        if (auto content = ReadFile(path))
            return content;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

inline std::vector<std::string> SplitNul(const std::string& data)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos)
            end = data.size();
        out.push_back(data.substr(start, end - start));
        // Each NUL ends a record. "a\0b\0" gives {"a", "b"}, "a\0\0b" gives {"a", "", "b"}, and a
        // final NUL adds no empty record.
        start = end + 1;
    }
    return out;
}

// Sets an environment variable for the scope and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Stores the pointer, not a copy, so the name must outlive the object, as string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// Changes the current folder for the scope.
class ScopedCwd {
public:
    // The old folder is captured in the initializer, before the change, so the destructor can
    // return to it.
    explicit ScopedCwd(const std::string& folder) : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path old_;
};

} // namespace shelltest
