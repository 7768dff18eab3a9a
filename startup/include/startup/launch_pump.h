// The common end of both start-up programs: start a program, then keep the windows alive a while.
#pragma once

#include <cstdint>
#include <string>

namespace startup {

constexpr uint32_t kPumpMilliseconds = 3000;

// Handles window messages until `ms` have passed on the tick count (the unsigned 32-bit
// difference, so a wrap of the count in between changes nothing), waiting between messages.
void ProcessMessagesFor(uint32_t ms);
// WinExec(command) with the result ignored, then ProcessMessagesFor(kPumpMilliseconds) counted from
// just after the start.
void StartAndProcessMessages(const std::string& command);
// Whether a Windows-form path names a file (a folder is none).
bool FileExists(const std::string& path);

} // namespace startup
