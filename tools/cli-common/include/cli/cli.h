// The conventions every command-line tool of the project follows.
//
// File names on the command line are native UTF-8 paths, opened as given ("-" is the standard
// stream where a tool reads or writes one stream). --help prints the usage on standard output and
// exits 0; --version prints the project version; a bad usage prints the reason and the usage on
// standard error and exits 2; a failure prints "TOOL: FILE: REASON" on standard error and exits 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Tool {
    const char* name;
    // Everything after "usage: ": the synopsis lines, then the option lines.
    const char* usage;
};

const char* Version();

// Handles --help and --version when they are the only argument, or appear before "--".
// Returns true when one was handled (the caller then exits 0).
bool HandleStandardOptions(const Tool& tool, int argc, char** argv);

// "TOOL: WHY" and the usage on standard error, then exit 2.
[[noreturn]] void BadUsage(const Tool& tool, const std::string& why);

// "TOOL: FILE: REASON" on standard error; returns 1 for "return cli::Fail(...)".
int Fail(const Tool& tool, const std::string& file, const std::string& reason);
// "TOOL: REASON" on standard error (a failure not tied to one file); returns 1.
int Fail(const Tool& tool, const std::string& reason);

// True for "-x" and "--xyz": an argument that must never be taken as a file name. "-" is not one.
bool IsOption(const std::string& argument);

// Reads a whole native file ("-": standard input). On failure prints "TOOL: FILE: REASON".
std::optional<std::vector<uint8_t>> ReadFile(const Tool& tool, const std::string& path);
// Writes a whole native file through a temporary file and a rename ("-": standard output). On
// failure prints "TOOL: FILE: REASON" and leaves any old file as it was.
bool WriteFile(const Tool& tool, const std::string& path, const void* data, size_t size);
inline bool WriteFile(const Tool& tool, const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteFile(tool, path, bytes.data(), bytes.size());
}
inline bool WriteFile(const Tool& tool, const std::string& path, const std::string& text)
{
    return WriteFile(tool, path, text.data(), text.size());
}

// The reason of a failed open of a native path for reading, as the system words it ("No such file
// or directory", "Is a directory"...); "" when the path opens as a regular file.
std::string ReadableReason(const std::string& path);

// The Windows-form name of a native file, for the readers that take only such names: nullopt when
// the name has characters that Windows-1252 cannot hold.
std::optional<std::string> WindowsName(const std::string& nativePath);

// Text a user wrote (UTF-8, as every Linux text is) in the system's Windows-1252, nothing
// replaced. On a character the code page cannot hold prints "TOOL: FILE:LINE: character U+XXXX has
// no Windows-1252 form" (bytes that are not UTF-8: "TOOL: FILE:LINE: bytes that are not UTF-8") and
// returns nullopt. Lines are counted from `firstLine` at the text's start; with firstLine 0 (text
// from the command line, `file` naming the argument) the message has no line.
std::optional<std::string> UserText(const Tool& tool, const std::string& file, std::string_view utf8,
                                    int firstLine = 1);

// A number option's value within [min, max], or a bad usage naming the option and the value.
double Number(const Tool& tool, const std::string& option, const char* text, double min, double max);
int Integer(const Tool& tool, const std::string& option, const char* text, int min, int max);

} // namespace cli
