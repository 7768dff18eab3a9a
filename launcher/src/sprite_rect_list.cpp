/*
 * Keeps hit-test entries, each a sprite with its rectangle and clip rectangle, in insertion order;
 * Add returns the new index and At throws EListError outside the list.
 */
#include "launcher/sprite_rect_list.h"

#include "platform/vcl/classes.h"

#include <string>

namespace launcher {

int TSpriteRectList::Add(TSprite* sprite, const RECT& rect, const RECT& clipRect)
{
    entries_.push_back({sprite, rect, clipRect});
    return int(entries_.size()) - 1;
}

const TSpriteRectList::Entry& TSpriteRectList::At(int i) const
{
    if (i < 0 || i >= int(entries_.size()))
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return entries_[size_t(i)];
}

} // namespace launcher
