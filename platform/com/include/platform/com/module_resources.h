// What a server module carries beside its code, kept in code as the platform keeps every resource:
// the version block, the string table and its bitmaps (palette pictures), found by id. A module
// built with COM_SERVER_EXPORTS hands them out through its GetModuleResources entry point.
#pragma once

#include "platform/com/types.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace com {

struct VersionBlock {
    std::array<WORD, 4> fileVersion{};
    std::array<WORD, 4> productVersion{};
    std::string fileDescription;
    std::string productName;
    std::string internalName;
    std::string originalFilename;
    bool oleSelfRegister = false; // the module registers itself (DllRegisterServer)
};

// A 4-bit picture: one index into the standard 16-colour palette a pixel, rows top down.
struct BitmapResource {
    UINT id = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
};

struct ModuleResources {
    VersionBlock version;
    std::vector<std::pair<UINT, std::string>> strings;
    std::vector<BitmapResource> bitmaps;

    // Null when the module has no such entry.
    const std::string* FindString(UINT id) const;
    const BitmapResource* FindBitmap(UINT id) const;
};

// "1.0.0.1" for {1, 0, 0, 1}.
std::string VersionText(const std::array<WORD, 4>& version);

// A picture from rows of hexadecimal digits, one a pixel ("0".."F", the palette index); rows of
// unequal length give an empty picture.
BitmapResource BitmapFromRows(UINT id, const std::vector<std::string>& rows);

// The standard 16-colour palette's colour `index` (0 black .. 15 white) as 0x00BBGGRR.
DWORD StandardPaletteColour(int index);

} // namespace com
