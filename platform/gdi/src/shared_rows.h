// Large transfers shared out over the transfer threads a piece of rows at a time: a big frame copy
// runs at memory speed on one core, and several cores together reach further, above all when the
// source was just drawn by other cores and sits in their caches. Small transfers stay on the
// calling thread, where waking helpers would cost more than it saves.
#pragma once

#include "platform/wingdi.h"

#include <vector>

namespace gdi {

using RowPieceFunction = void (*)(void* context, const RECT& piece);

// Calls function(context, piece) for pieces that together cover each of `areas` (disjoint
// rectangles) exactly once, each piece a band of whole rows of one area. All on the calling thread
// when the areas hold fewer pixels than the sharing threshold, else on the transfer threads at
// once. The function must write nothing outside its piece's pixels and must not throw.
void ForEachRowPiece(const std::vector<RECT>& areas, RowPieceFunction function, void* context);

// The same with a callable taking the piece.
template <class Rows> void ForEachRowPiece(const std::vector<RECT>& areas, Rows& rows)
{
    ForEachRowPiece(
        areas, [](void* context, const RECT& piece) { (*static_cast<Rows*>(context))(piece); }, &rows);
}

} // namespace gdi
