// The objects behind the library's handles: each type is its own kind in platform/base's handle
// table, so a stale, foreign or never-valid handle finds nothing and nothing is read through it.
#pragma once

#include "drawing.h"
#include "label_volume.h"
#include "platform/handle_table.h"
#include "styles.h"

namespace vornik {

constexpr handles::Kind KindOf(const LabelVolume*) { return handles::Kind::LabelVolume; }
constexpr handles::Kind KindOf(const FontStyleVolume*) { return handles::Kind::FontStyleVolume; }
constexpr handles::Kind KindOf(const IconVolume*) { return handles::Kind::IconVolume; }
constexpr handles::Kind KindOf(const LineStyleVolume*) { return handles::Kind::LineStyleVolume; }
constexpr handles::Kind KindOf(const FillingVolume*) { return handles::Kind::FillingVolume; }
constexpr handles::Kind KindOf(const AnimationList*) { return handles::Kind::AnimationList; }

// The live object behind a handle, or null.
template <typename T> T* ObjectOf(T* handle)
{
    return handles::FindAs<T>(handle, KindOf(static_cast<const T*>(nullptr)));
}

} // namespace vornik
