// The launcher's script language as the program offers it: the interpreter's tables filled from
// each subsystem in turn.
#pragma once

namespace launcher {

class TInterpreter;

// Adds the launcher's own statements (messages, INI storage, title, closing, applications), the
// launching of applications and documents, sounds, and the windows with their sprites, hot spots,
// animations and scroll lists, with the properties of each.
void AddLauncherLanguage(TInterpreter& interpreter);

} // namespace launcher
