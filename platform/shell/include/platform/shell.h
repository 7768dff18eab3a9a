// Starting programs and opening documents and web addresses, in the form the system's code calls.
//
// Programs start from an argument vector through posix_spawn, never through a shell: a parameter
// string is split by the C-runtime quoting rules of the system the programs were written for. Each
// child runs in its own session with the given working folder, sees no descriptor of ours beyond
// 0 to 2, and is reaped when it ends. Documents, folders and web addresses go to xdg-open.
#pragma once

#include "platform/show_commands.h"
#include "platform/windef.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Show commands are passed on to the executor; the programs we start choose their own window state.

// Results at or below 32 are errors.
constexpr intptr_t SE_ERR_FNF = 2; // file not found
constexpr intptr_t SE_ERR_PNF = 3; // working folder not found
constexpr intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr intptr_t SE_ERR_OOM = 8;
constexpr intptr_t SE_ERR_NOASSOC = 31;       // nothing here opens it (unknown verb, refused scheme)
constexpr intptr_t kShellExecuteStarted = 42; // any value above 32 means started

namespace shell {

// One request to open something. `arguments` is the already split argument vector for a program.
// What the file of a request is taken for. A document runs as a program only when it is an ELF
// executable with the execute bit (a read-only disc marks every file executable, and a text file
// may begin with "#!"); a named program also runs when it is a script.
enum class ExecuteAs { Document, Program };

struct ExecuteRequest {
    std::string verb; // "open" in any case, or empty
    std::string file; // Windows-form path or web address
    std::vector<std::string> arguments;
    std::string directory; // Windows-form working folder, or empty
    INT show = SW_SHOWNORMAL;
    ExecuteAs as = ExecuteAs::Document;
    friend bool operator==(const ExecuteRequest&, const ExecuteRequest&) = default;
};

// What carries requests out. The system one starts processes; tests install one that records.
class Executor {
public:
    virtual ~Executor() = default;
    // A value above 32 when started, else one of the SE_ERR_ codes.
    virtual intptr_t Execute(const ExecuteRequest& request) = 0;
};

Executor& SystemExecutor();
// Installs the executor that ShellExecuteA and Execute use; null restores the system one.
void SetExecutor(Executor* executor);
Executor& CurrentExecutor();

// Routes one request through the current executor.
intptr_t Execute(const ExecuteRequest& request);

// True for text that starts with an address scheme followed by "://" ("http://", "HTTPS://", ...).
bool HasAddressScheme(std::string_view text);
// True for the schemes handed to the desktop as web addresses: http and https, any case.
bool IsWebAddress(std::string_view text);

// The program that opens documents and addresses, looked up on PATH when it starts.
inline constexpr const char* kOpener = "xdg-open";

} // namespace shell

// Opens `file` with the verb "open" (or none): a program starts with `parameters` split into its
// arguments, anything else is handed to the desktop. The parent window is not used.
intptr_t ShellExecuteA(void* parentWindow, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
