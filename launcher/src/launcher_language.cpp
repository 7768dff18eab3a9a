// Composes the script language from the statement and property tables of its subsystems.
#include "launcher/launcher_language.h"

#include "launcher/app_launch.h"
#include "launcher/commands.h"
#include "launcher/interpreter.h"
#include "launcher/script_application.h"
#include "launcher/script_sound.h"
#include "launcher/scroll_list.h"

namespace launcher {

void AddLauncherLanguage(TInterpreter& interpreter)
{
    RegisterCoreStatements(interpreter.Commands());
    RegisterApplicationLaunching(interpreter.Commands());
    RegisterApplicationProperties(interpreter.Properties());
    RegisterSoundCommands(interpreter.Commands());
    RegisterSceneCommands(interpreter.Commands());
    RegisterSceneProperties(interpreter.Properties());
}

} // namespace launcher
