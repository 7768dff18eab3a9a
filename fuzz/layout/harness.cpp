// Layout files: any text gives its message or a working frame. The text is parsed, read into an
// arrangement (every splitter cell filled), then built into a main frame on the headless screen,
// checked against the arrangement and destroyed again.
#include "atlas/atlas_app.h"
#include "atlas/atlas_resources.h"
#include "atlas/layout_model.h"
#include "atlas/main_frame.h"
#include "atlas/resource_ids.h"
#include "platform/mfc.h"
#include "platform/user_headless.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckNode(const LayoutNode& node, int& panesWithId)
{
    if (node.kind == LayoutNode::Kind::Pane) {
        Check(node.view == LayoutView::Html || node.view == LayoutView::Globe);
        panesWithId += node.id != -1;
        return;
    }
    Check(node.rows >= 1 && node.rows <= kMaxSplitterCells && node.cols >= 1 && node.cols <= kMaxSplitterCells);
    Check(int(node.cells.size()) == node.rows * node.cols);
    for (const LayoutNode& cell : node.cells)
        CheckNode(cell, panesWithId);
}

CAtlasApp& App()
{
    static CAtlasApp app;
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PGObject> tree;
    try {
        ReadPG(text.c_str(), tree);
    } catch (const exception_readPG&) {
        return 0;
    }
    std::string message;
    std::optional<LayoutModel> model = ReadLayoutModel(tree, message);
    if (!model) {
        Check(message == kNoMainLayout || message == kWrongMainLayout || message == kLayoutParseError);
        return 0;
    }
    int panesWithId = 0;
    CheckNode(model->main, panesWithId);

    // Hostile window sizes and hundreds of cells must still give a frame that goes away whole.
    user::headless::Start(800, 600);
    RegisterAtlasResources();
    CAtlasApp& app = App();
    app.layoutTree = tree;
    app.SaveFolder = "/nonexistent-atlas-save\\";
    CMainFrame* frame = new CMainFrame;
    app.m_pMainWnd = frame;
    // An arrangement that reads is one the frame can build.
    bool loaded = frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr);
    Check(loaded);
    // There is no globe data here: a globe pane may only say so.
    for (const auto& box : user::headless::MessageBoxes())
        Check(box.text == "3D Globe initializing failure (default)");
    Check(frame->PaneMap.size() <= size_t(panesWithId));
    for (const auto& [id, pane] : frame->PaneMap)
        Check(pane != nullptr && ::IsWindow(pane->m_hWnd));
    Check(frame->NamedWindowMap.size() <= model->windows.size());
    frame->DestroyWindow();
    Check(!CMainFrame::IsLive(frame));
    app.m_pMainWnd = nullptr;
    mfc::ResetState();
    user::headless::Stop();
    return 0;
}
