// Owning wrappers for the globe library's handles. Each holds one handle and frees it with the
// library's own release call when it is reset, replaced or goes out of scope, so no path of the
// view can forget a handle or free one twice.
#pragma once

#include "vornik/vornik.h"

#include <memory>

namespace globeview {

// The deleter of a handle whose release call is `Release`.
template <auto Release> struct ReleaseWith {
    template <class T> void operator()(T* handle) const noexcept { Release(handle); }
};

using ModelHandle = std::unique_ptr<GlobeModel, ReleaseWith<zeqlibDestroy>>;
using SurfaceHandle = std::unique_ptr<Surface, ReleaseWith<zeqlibDestroySurface>>;
using LabelVolumeHandle = std::unique_ptr<LabelVolume, ReleaseWith<zeqlibLabelVolumeDestroy>>;
using FontStyleVolumeHandle = std::unique_ptr<FontStyleVolume, ReleaseWith<zeqlibFontStyleVolumeDestroy>>;
using IconVolumeHandle = std::unique_ptr<IconVolume, ReleaseWith<zeqlibIconVolumeDestroy>>;
using FillingVolumeHandle = std::unique_ptr<FillingVolume, ReleaseWith<zeqlibFillingVolumeDestroy>>;
using LineStyleVolumeHandle = std::unique_ptr<LineStyleVolume, ReleaseWith<zeqlibLineStyleVolumeDestroy>>;
using AnimationListHandle = std::unique_ptr<AnimationList, ReleaseWith<zeqlibAnimationListDestroy>>;

} // namespace globeview
