// What the controls keep between calls: it lives in the window manager's state object, so
// user::Reset discards it with everything else.
#pragma once

#include "control_helpers.h"

#include "platform/handle_table.h"
#include "platform/user_classes.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace user::ctl {

struct ImageList {
    struct Image {
        std::vector<COLORREF> pixels;
        std::vector<bool> transparent;
    };
    int cx = 0, cy = 0;
    bool masked = false;
    std::vector<Image> images;
};

struct ControlsState final : ProviderState {
    // Image lists by their handles from the one handle table.
    std::unordered_map<HIMAGELIST, std::unique_ptr<ImageList>> imageLists;
    std::function<void(HWND)> modalDialogHook;

    ControlsState() = default;
    ControlsState(const ControlsState&) = delete;
    ControlsState& operator=(const ControlsState&) = delete;
    ~ControlsState() override
    {
        for (auto& [h, list] : imageLists)
            handles::Remove(h, handles::Kind::ImageList);
    }
};

ControlsState& CS();

} // namespace user::ctl
