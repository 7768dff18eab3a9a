// Layout files: any text gives its message or an arrangement that fills every splitter cell.
#include "atlas/layout_model.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckNode(const LayoutNode& node)
{
    if (node.kind == LayoutNode::Kind::Pane) {
        Check(node.view == LayoutView::Html || node.view == LayoutView::Globe);
        return;
    }
    Check(node.rows >= 1 && node.rows <= kMaxSplitterCells && node.cols >= 1 && node.cols <= kMaxSplitterCells);
    Check(int(node.cells.size()) == node.rows * node.cols);
    for (const LayoutNode& cell : node.cells)
        CheckNode(cell);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PGObject> tree;
    try {
        ReadPG(text.c_str(), tree);
    } catch (exception_readPG* error) {
        delete error;
        return 0;
    }
    std::string message;
    std::optional<LayoutModel> model = ReadLayoutModel(tree, message);
    if (!model) {
        Check(message == kNoMainLayout || message == kWrongMainLayout || message == kLayoutParseError);
        return 0;
    }
    CheckNode(model->main);
    return 0;
}
