// Surface services for libraries built from the engine's own sources (not exported: these
// functions stay inside whichever shared library links the engine's code).
#pragma once

#include <cstdint>

#include "zeq/zeqlib.h"

namespace zeq {

// Later clears of the surface fill it with this colour in place of zero bits. False for a handle
// that is not a live surface.
bool SetSurfaceClearColor(Surface* surface, COLORREF colour);

// The live surface whose device context is `dc` while it is handed out, or null.
Surface* SurfaceOfDC(HDC dc);

// A number that changes whenever the surface's contents are thrown away (creation and every
// clear) and is never the same for two surfaces; 0 for a handle that is not a live surface.
uint64_t SurfaceContentGeneration(const Surface* surface);

} // namespace zeq
