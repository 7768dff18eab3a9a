// main() of framework programs: the run mode first, then the application object.
#include "platform/mfc/entry.h"
#include "platform/run_mode.h"

#include <string>

int main(int argc, char** argv)
{
    std::string name = argc > 0 && argv[0] ? argv[0] : "program";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (int status = user::runmode::Start(argc, argv, name))
        return status;
    int result = AfxWinMain(argc, argv);
    user::runmode::Stop();
    return result;
}
