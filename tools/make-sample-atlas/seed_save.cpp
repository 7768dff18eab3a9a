// seed-save-folder: prepares the atlas's save folder for a demo run: makes the folder, puts the
// sample's bookmark file in it unless the user already has one, and points the registry value
// "savepath" at it (in the machine folder of $ATLAS_MACHINE_DIR).
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "platform/registry.h"
#include "platform/winerror.h"

int main(int argc, char** argv)
{
    const cli::Tool tool{"seed-save-folder", "seed-save-folder SAVE_FOLDER ATLAS_FOLDER"};
    if (cli::HandleStandardOptions(tool, argc, argv))
        return 0;
    if (argc != 3 || cli::IsOption(argv[1]) || cli::IsOption(argv[2]))
        cli::BadUsage(tool, argc == 1 ? "" : "expected a save folder and an atlas folder");
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path save = fs::absolute(argv[1]).lexically_normal();
    // The atlas reads the value as Windows-1252 text: a folder it could not name is refused
    // before anything is made.
    const auto value = cli::UserText(tool, argv[1], save.string(), 0);
    if (!value)
        return 1;
    fs::create_directories(save, ec);
    const fs::path seed = fs::path(argv[2]) / "BM.BIN";
    if (fs::exists(seed) && !fs::exists(save / "BM.BIN"))
        fs::copy_file(seed, save / "BM.BIN", ec);
    if (ec) {
        std::cerr << "seed-save-folder: " << ec.message() << "\n";
        return 1;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Marlowby Software\\Farwander", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        std::cerr << "seed-save-folder: cannot open the registry key\n";
        return 1;
    }
    const LONG result = RegSetValueExA(key, "savepath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                                       DWORD(value->size() + 1));
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        std::cerr << "seed-save-folder: cannot set savepath\n";
        return 1;
    }
    return 0;
}
