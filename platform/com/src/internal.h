// Parts of the layer that its own sources share.
#pragma once

#include "platform/com/types.h"

namespace com::internal {

// The font object's class, created by CoCreateInstance(CLSID_StdFont) and by streams holding fonts.
HRESULT CreateStdFont(IUnknown* outer, REFIID riid, void** out);

} // namespace com::internal

#include "platform/registry.h"

#include <optional>
#include <string>

namespace com::internal {

// The string value `valueName` (null: the default value) of root\subKey; nullopt when the key or the
// value is missing or is not a string.
std::optional<std::string> ReadRegistryString(HKEY root, const std::string& subKey, const char* valueName = nullptr);

} // namespace com::internal
