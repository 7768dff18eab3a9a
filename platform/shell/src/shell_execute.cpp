/*
 * Carries out open requests for ShellExecuteA. A request goes through the executor that is
 * currently installed, which is the system one unless a test has put another in place with
 * SetExecutor. The system executor maps the Windows-form file and folder to native paths. It
 * starts executables through Spawn and hands documents, folders and http or https addresses to the
 * desktop opener. Spawn failures come back as SE_ERR_ codes.
 */
#include "platform/shell.h"

#include "platform/ansi.h"
#include "platform/path_mapper.h"
#include "platform/shell_command_line.h"
#include "platform/shell_spawn.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

// A relative native path is made absolute against our current folder. The result is empty when
// getcwd fails, which Execute then reports as file not found.
std::string Absolute(const std::string& native)
{
    if (!native.empty() && native[0] == '/')
        return native;
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer))
        return {};
    std::string base = buffer;
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + native;
}

intptr_t FromSpawnError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return SE_ERR_FNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOMEM:
        return SE_ERR_OOM;
    default:
        // Any other errno also reads as access denied, so every failure stays at or below 32.
        return SE_ERR_ACCESSDENIED;
    }
}

bool IsElfExecutable(const std::string& native)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    unsigned char magic[4] = {};
    const bool elf = read(fd, magic, sizeof magic) == ssize_t(sizeof magic) && magic[0] == 0x7F && magic[1] == 'E' &&
                     magic[2] == 'L' && magic[3] == 'F';
    close(fd);
    return elf;
}

// Hands one document, folder or address to the desktop. The opener takes a single operand.
intptr_t OpenWithDesktop(const std::string& operand, const std::string& workingFolder)
{
    SpawnResult r = Spawn({kOpener, {operand}, workingFolder});
    if (r)
        return kShellExecuteStarted;
    // ENOENT here means the opener itself is missing, so nothing can open the operand; this reads
    // as no association rather than a missing file.
    return r.error == ENOENT ? SE_ERR_NOASSOC : FromSpawnError(r.error);
}

class SystemShell final : public Executor {
public:
    intptr_t Execute(const ExecuteRequest& request) override
    {
        // Checks run in this order: verb, empty file, working folder, address. Because of this
        // order, an address still opens when the given folder does not exist.
        if (!request.verb.empty() && !ansi::EqualNoCase(request.verb, "open"))
            return SE_ERR_NOASSOC;
        if (request.file.empty())
            return SE_ERR_FNF;

        std::string folder;
        bool folderMissing = false;
        if (!request.directory.empty()) {
            std::optional<std::string> native = paths::ToNative(request.directory);
            struct stat st {};
            // The folder must map, exist and be a directory. A failure is only recorded here,
            // since addresses ignore it.
            if (!native || stat(native->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                folderMissing = true;
            else
                folder = Absolute(*native);
        }

        // An address is passed whole, but only the web's schemes: anything else could name a handler
        // that runs commands. An address needs no working folder, so a missing one does not matter.
        if (HasAddressScheme(request.file)) {
            if (!IsWebAddress(request.file))
                return SE_ERR_NOASSOC;
            return OpenWithDesktop(ansi::ToUtf8(request.file), folder);
        }
        if (folderMissing)
            return SE_ERR_PNF;

        std::optional<std::string> mapped = paths::ToNative(request.file);
        if (!mapped)
            return SE_ERR_FNF;
        // Absolute, so that a name beginning with "-" can never read as an option of the opener.
        std::string native = Absolute(*mapped);
        struct stat st {};
        if (native.empty() || stat(native.c_str(), &st) != 0)
            return SE_ERR_FNF;

        // A regular file with the execute bit runs only when the request asks for a program or the
        // file starts with the ELF magic. Scripts and documents marked executable go to the opener
        // instead.
        if (S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0 &&
            (request.as == ExecuteAs::Program || IsElfExecutable(native))) {
            std::vector<std::string> args;
            args.reserve(request.arguments.size());
            for (const std::string& a : request.arguments)
                args.push_back(ansi::ToUtf8(a));
            SpawnResult r = Spawn({native, std::move(args), folder});
            return r ? kShellExecuteStarted : FromSpawnError(r.error);
        }
        return OpenWithDesktop(native, folder);
    }
};

// Null stands for the system executor. The pointer is atomic so that installing and reading it may
// happen on different threads.
std::atomic<Executor*> g_executor{nullptr};

} // namespace

Executor& SystemExecutor()
{
    static SystemShell shell;
    return shell;
}

void SetExecutor(Executor* executor) { g_executor.store(executor); }

Executor& CurrentExecutor()
{
    Executor* e = g_executor.load();
    return e ? *e : SystemExecutor();
}

intptr_t Execute(const ExecuteRequest& request) { return CurrentExecutor().Execute(request); }

bool HasAddressScheme(std::string_view text)
{
    // scheme = letter *( letter / digit / "+" / "-" / "." ), at least two characters so that a
    // drive letter is never taken for one
    size_t i = 0;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !letter(text[0]))
        return false;
    for (i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (!(letter(c) || digit(c) || c == '+' || c == '-' || c == '.'))
            break;
    }
    return i >= 2 && text.substr(i, 3) == "://";
}

bool IsWebAddress(std::string_view text)
{
    auto starts = [&](std::string_view prefix) {
        return text.size() >= prefix.size() && ansi::EqualNoCase(text.substr(0, prefix.size()), prefix);
    };
    return starts("http://") || starts("https://");
}

} // namespace shell

intptr_t ShellExecuteA(void* /*parentWindow*/, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show)
{
    shell::ExecuteRequest request;
    request.verb = verb ? verb : "";
    request.file = file ? file : "";
    // A null parameter string gives no arguments, and so does one of only blanks.
    if (parameters)
        request.arguments = shell::SplitCommandLine(parameters);
    request.directory = directory ? directory : "";
    request.show = show;
    return shell::Execute(request);
}
