// Loads the input as a launcher script and runs each of its procedures as an outermost event
// would, on the headless screen with the fake clock: after each procedure the frame cycles, timers
// and mouse events over the windows run too. Dialogs are recorded, INI files go to a scratch
// machine folder, nothing else leaves the process. Errors the script raises below the interpreter
// are the expected way out.
#include "headless_scene.h"
#include "launcher/app_launch.h"
#include "launcher/interpreter.h"
#include "launcher/launcher_language.h"

#include "platform/machine.h"
#include "platform/shell.h"
#include "platform/sound.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ScratchMachine {
    ScratchMachine()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "launcher-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root = pattern;
        ::setenv(machine::kEnvVar, root.c_str(), 1);
        machine::Reset();
        // Launching and sounds stay inside the process: nothing starts, nothing plays, and the
        // search for installed products finds an empty Start menu and no roots.
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        shell::SetExecutor(&starter);
        sound::SetPlayer(&player);
        launcher::Launching().searchRoots.clear();
        StartHeadlessScene();
    }
    struct NoStart final : shell::Executor {
        intptr_t Execute(const shell::ExecuteRequest&) override { return kShellExecuteStarted; }
    } starter;
    sound::SilentPlayer player;
    ~ScratchMachine()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchMachine scratch;
    if (size > 16384)
        return 0;

    launcher::RecordingDialogs dialogs;
    // Every question is answered with Cancel, so a missing program is not asked about for ever.
    dialogs.whileOpen = [&dialogs] { dialogs.answers.assign(1, launcher::mrCancel); };
    launcher::TInterpreter interpreter(dialogs);
    launcher::AddLauncherLanguage(interpreter);
    // Scripts have no loops, but calls can fan out; a budget of lines stands for the user quitting.
    long budget = 20000;
    interpreter.OnQueryTerminated = [&budget] { return --budget < 0; };
    int closes = 0;
    interpreter.OnClose = [&closes](launcher::TInterpreter& self) {
        ++closes;
        self.Clear();
    };
    interpreter.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));

    std::vector<std::string> names;
    for (int i = 0; i < interpreter.Count(); ++i)
        if (dynamic_cast<launcher::TScriptProcedure*>(interpreter.ObjectAt(i)))
            names.push_back(interpreter.NameAt(i));
    for (const std::string& name : names) {
        try {
            interpreter.Run(interpreter.FindProcedure(name), true);
        } catch (const Exception&) {}
        if (interpreter.RunDepth() != 0)
            std::abort();
        PlayUserAndClock();
        if (interpreter.RunDepth() != 0)
            std::abort();
    }
    interpreter.Clear();
    EndHeadlessScene();
    return 0;
}
