// The launcher program.
#include "launcher/main_form.h"

int main(int argc, char** argv) { return launcher::LauncherMain(argc, argv); }
