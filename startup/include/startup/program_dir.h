// The folder of the running program in Windows form.
#pragma once

#include <string>

namespace startup {

// The Windows-form folder of a native program path, with its trailing backslash. The folder lies
// on the drive whose mapped folder holds it; when none does, the first free letter from D: on is
// mapped to the program's folder (so "D:\"). Without a free letter, the native folder itself.
std::string ProgramFolder(const std::string& nativeProgramPath);

} // namespace startup
