// Scroll lists: sprites lined up in a container sprite, one of them centred in it at a time.
#pragma once

#include "launcher/script_objects.h"
#include "launcher/sprite.h"

#include <string>
#include <vector>

namespace launcher {

class TScrollToList : public TScriptObject {
public:
    std::string Name;
    TSprite* Container = nullptr;
    int32_t Current = -1; // -1 until the first selection

    void AddItem(TSprite* sprite) { items_.push_back(sprite); }
    int Count() const { return int(items_.size()); }
    // EListError outside 0 .. Count - 1.
    TSprite* Items(int i) const;

private:
    std::vector<TSprite*> items_;
};

class CommandTable;
class PropertyTable;
// NEWGRAPHIC, NEWWINDOW, NEWHOTSPOT, NEWANIMATION, NEWSCROLLTOLIST; the methods of windows, sprites
// and scroll lists; the properties of windows, sprites and scroll lists.
void RegisterSceneCommands(CommandTable& commands);
void RegisterSceneProperties(PropertyTable& properties);

// value x screen size div 100, with the product kept to 32 bits as the script language's numbers are.
int32_t PercentOf(int32_t value, int32_t size);

} // namespace launcher
