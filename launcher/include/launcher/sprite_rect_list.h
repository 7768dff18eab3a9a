// The candidate list of a sprite view's hit test: each sprite with its rectangle in view
// coordinates and the part of it inside all its ancestors.
#pragma once

#include "platform/vcl/sysutils.h"
#include "platform/windef.h"

#include <vector>

namespace launcher {

class TSprite;

class TSpriteRectList : public TObject {
public:
    int Add(TSprite* sprite, const RECT& rect, const RECT& clipRect);
    int Count() const { return int(entries_.size()); }
    // An index outside the list raises EListError.
    TSprite* Sprite(int i) const { return At(i).sprite; }
    RECT Rect(int i) const { return At(i).rect; }
    RECT ClipRect(int i) const { return At(i).clip; }

private:
    struct Entry {
        TSprite* sprite;
        RECT rect;
        RECT clip;
    };
    const Entry& At(int i) const;
    std::vector<Entry> entries_;
};

} // namespace launcher
