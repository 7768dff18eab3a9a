// A product of the CD that a script can start: run straight from the CD, or found installed on the
// disk through a file it leaves there, with an installer on the CD as the fall-back.
#pragma once

#include "launcher/script_objects.h"

#include <string>

namespace launcher {

class PropertyTable;

class TScriptApplication : public TScriptObject {
public:
    std::string Name;
    bool CloseLauncherAfterRunning = false;
    std::string FileToRun; // a leading "SHORTCUT:" (any case) marks a shortcut file
    std::string DirectFromCDFileName;
    std::string InstallerFileName;
    std::string UniqueFileName;
    std::string UniqueNumber; // never holds "-"
    bool DirectFromCD = false;
    std::string Description;
    std::string DirectFromCDParameters;
    TInterpreter* Interpreter = nullptr;
    std::string FileToRunParameters;
};

// The readable and assignable script properties of applications.
void RegisterApplicationProperties(PropertyTable& table);

} // namespace launcher
