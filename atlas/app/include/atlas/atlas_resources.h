// The atlas program's resources (menu, accelerators, strings, dialog templates, icon), registered
// with the framework by id.
#pragma once

// Registers every resource of the program; safe to call again (tests reset the framework).
void RegisterAtlasResources();
