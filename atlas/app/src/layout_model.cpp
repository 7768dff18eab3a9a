// Reading the layout file's blocks into a checked window arrangement.
#include "atlas/layout_model.h"

#include "atlas/window_names.h"
#include "platform/ansi.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Upper(const std::string& text) { return ansi::ToUpper(text); }

// Null when the block lacks the parameter or it is not a string, so callers treat a wrongly typed
// value as absent.
const std::string* StringParam(const PGObject& block, const char* name)
{
    const PGParam* param = FindPGParam(block, name);
    if (!param || param->type != PGParam::String)
        return nullptr;
    return &param->strValue;
}

// Compares the upper-cased value with upperValue exactly as given, so callers must pass upperValue
// in upper case. A missing or non-string parameter never matches.
bool IsStringEqual(const PGObject& block, const char* name, const char* upperValue)
{
    const std::string* value = StringParam(block, name);
    return value && Upper(*value) == upperValue;
}

// Each component keeps only its low byte: 300 becomes 44, and -1 becomes 255.
COLORREF ColourOf(int r, int g, int b) { return RGB(BYTE(r & 0xFF), BYTE(g & 0xFF), BYTE(b & 0xFF)); }

// A ROWS or COLS child block: its k-th parameter must be the integer "<letter>k"; the first
// fifteen fill the table.
bool ReadSizes(const PGObject& block, char letter, int* table)
{
    int k = 1;
    for (const PGParam& param : block.params) {
        if (k > kMaxSplitterCells - 1)
            break;
        char expected[16];
        std::snprintf(expected, sizeof expected, "%c%d", letter, k);
        // Example: a ROWS block H1=30, H2=70 sets heights 30 and 70 and leaves the rest at 50. A
        // block that starts with H2 fails the splitter. Parameters past the table's end are
        // ignored.
        if (param.type != PGParam::Integer || Upper(param.name) != expected)
            return false;
        table[k - 1] = param.intValue;
        ++k;
    }
    return true;
}

bool ReadPane(const PGObject& block, LayoutNode& node)
{
    node.kind = LayoutNode::Kind::Pane;
    std::string type;
    // ID defaults to -1 when absent. If TYPE or ID is repeated, the last one wins.
    node.id = -1;
    for (const PGParam& param : block.params) {
        std::string key = Upper(param.name);
        if (key == "TYPE" && param.type == PGParam::String)
            type = Upper(param.strValue);
        else if (key == "ID" && param.type == PGParam::Integer)
            node.id = param.intValue;
    }
    // The type is matched in any case. Any other type fails the pane, and with it the whole
    // layout.
    if (type == "HTML")
        node.view = LayoutView::Html;
    else if (type == "GLOBE")
        node.view = LayoutView::Globe;
    else
        return false;
    // Only HTML panes read a params block here.
    if (node.view == LayoutView::Html) {
        if (const PGObject* params = FindPGObject(block.children, "params")) {
            node.hasParams = true;
            GetUrlParam(*params, node.url);
        }
    }
    return true;
}

// Declared ahead because ReadNode and ReadSplitter call each other.
bool ReadSplitter(const PGObject& block, LayoutNode& node);

bool ReadNode(const PGObject& block, LayoutNode& node)
{
    std::string name = Upper(block.name);
    if (name == "PANE")
        return ReadPane(block, node);
    if (name == "SPLITTER")
        return ReadSplitter(block, node);
    return false;
}

bool ReadSplitter(const PGObject& block, LayoutNode& node)
{
    // Recursion over nested splitters is bounded by the parser's nesting limit.
    node.kind = LayoutNode::Kind::Splitter;
    int rows = 0;
    int cols = 0;
    for (const PGParam& param : block.params) {
        std::string key = Upper(param.name);
        if (key == "ROWS" && param.type == PGParam::Integer)
            rows = param.intValue;
        else if (key == "COLS" && param.type == PGParam::Integer)
            cols = param.intValue;
    }
    if (rows < 1 || cols < 1 || rows > kMaxSplitterCells || cols > kMaxSplitterCells)
        return false;
    node.rows = rows;
    node.cols = cols;
    // Every size defaults to 50. ROWS and COLS blocks are read before any cell, wherever they sit
    // among the children.
    std::fill(std::begin(node.heights), std::end(node.heights), 50);
    std::fill(std::begin(node.widths), std::end(node.widths), 50);
    for (const PGObject& child : block.children) {
        std::string name = Upper(child.name);
        if (name == "ROWS" && !ReadSizes(child, 'H', node.heights))
            return false;
        if (name == "COLS" && !ReadSizes(child, 'W', node.widths))
            return false;
    }
    // Only PANE and SPLITTER children become cells, in order, and those past rows*cols are
    // ignored. Example: a 2x2 splitter needs four; three fails, and five keeps the first four.
    for (const PGObject& child : block.children) {
        if (int(node.cells.size()) == rows * cols)
            break;
        std::string name = Upper(child.name);
        if (name != "PANE" && name != "SPLITTER")
            continue;
        LayoutNode cell;
        if (!ReadNode(child, cell))
            return false;
        node.cells.push_back(std::move(cell));
    }
    // The splitter lays out a window in every cell.
    return int(node.cells.size()) == rows * cols;
}

std::optional<FloatingWindowSpec> ReadWindow(const PGObject& block)
{
    const PGParam* name = FindPGParam(block, "NAME");
    const PGParam* type = FindPGParam(block, "TYPE");
    const PGParam* title = FindPGParam(block, "TITLE");
    // NAME and TYPE must be strings, and so must a TITLE when present. ReadLayoutModel skips a
    // window that fails here; the layout as a whole does not fail.
    if (!name || name->type != PGParam::String || !type || type->type != PGParam::String)
        return std::nullopt;
    if (title && title->type != PGParam::String)
        return std::nullopt;

    FloatingWindowSpec spec;
    spec.name = Upper(name->strValue);
    spec.type = Upper(type->strValue);
    // Name and type are upper-cased for matching, but a missing title falls back to the name as
    // written.
    spec.title = title ? title->strValue : name->strValue;
    // Any value other than TRUE, in any case, or no parameter at all, leaves the flag off.
    spec.visible = IsStringEqual(block, "VISIBLE", "TRUE");
    spec.resizable = IsStringEqual(block, "RESIZE", "TRUE");

    const PGObject* params = FindPGObject(block.children, "params");
    // A type other than these three still gives a spec, with its view left as FloatingWindowSpec
    // sets it.
    if (spec.type == "HTML") {
        spec.view = LayoutView::Html;
        if (params)
            GetUrlParam(*params, spec.url);
    } else if (spec.type == "GLOBE") {
        spec.view = LayoutView::Globe;
        if (params)
            GetGlobeParams(*params, spec.globe, spec.lat, spec.lon, spec.dist);
    } else if (spec.type == "DIALOG") {
        // A DIALOG window must be one of the two locators; any other name drops the window.
        if (spec.name == kLocatorWindow)
            spec.view = LayoutView::PlanetLabels;
        else if (spec.name == kUserLocatorWindow)
            spec.view = LayoutView::UserLocator;
        else
            return std::nullopt;
        if (const PGObject* colours = FindPGObject(block.children, "colors")) {
            struct Entry {
                const char* name;
                COLORREF* colour;
            } entries[] = {{"bgnd", &spec.background}, {"list", &spec.list}, {"edit", &spec.edit}};
            for (const Entry& entry : entries) {
                if (const PGObject* sub = FindPGObject(colours->children, entry.name)) {
                    // The spec's current colour gives GetColorParams its starting r, g and b.
                    int r = GetRValue(*entry.colour);
                    int g = GetGValue(*entry.colour);
                    int b = GetBValue(*entry.colour);
                    GetColorParams(*sub, r, g, b);
                    *entry.colour = ColourOf(r, g, b);
                }
            }
        }
    }

    const PGObject* position = FindPGObject(block.children, "position");
    // A window with no position block is dropped.
    if (!position)
        return std::nullopt;
    // Defaults before GetPositionParams: position 50, 50, and a size of 200 by 200.
    int x = 50;
    int y = 50;
    int width = 200;
    int height = 200;
    GetPositionParams(*position, x, y, width, height);
    // Window coordinates travel in 16-bit message halves: larger values are kept to that range, so
    // no sum or difference of them can overflow.
    auto clamp = [](int value) { return std::clamp(value, -32768, 32767); };
    x = clamp(x);
    y = clamp(y);
    width = clamp(width);
    height = clamp(height);
    // Example: x 40000 and width 40000 each clamp to 32767, so right becomes 65534, well inside
    // int.
    spec.rect = {x, y, x + width, y + height};
    return spec;
}

FrameSettings ReadFrameSettings(const std::vector<PGObject>& tree)
{
    FrameSettings settings;
    if (const PGObject* application = FindPGObject(tree, "APPLICATION")) {
        if (const std::string* name = StringParam(*application, "NAME"))
            settings.caption = *name;
    }
    if (const PGObject* format = FindPGObject(tree, "FORMAT")) {
        // These flags are only ever switched on here; an absent or different value keeps the
        // defaults.
        if (IsStringEqual(*format, "DIST_UNIT", "MILE"))
            settings.miles = 1;
        if (IsStringEqual(*format, "COORDS", "DECIMAL"))
            settings.decimalCoords = 1;
    }
    if (const PGObject* colours = FindPGObject(tree, "COLORS")) {
        if (const PGObject* scale = FindPGObject(colours->children, "scale")) {
            // A scale block starts from red before GetColorParams reads it.
            int r = 255;
            int g = 0;
            int b = 0;
            GetColorParams(*scale, r, g, b);
            settings.scaleColour = ColourOf(r, g, b);
        }
    }
    return settings;
}

} // namespace

bool ReadLayoutNode(const PGObject& block, LayoutNode& node) { return ReadNode(block, node); }

std::optional<LayoutModel> ReadLayoutModel(const std::vector<PGObject>& tree, std::string& message)
{
    const PGObject* layout = FindPGObject(tree, "LAYOUT");
    // The LAYOUT block must be named MAIN, in any case, and hold exactly one child, the root pane
    // or splitter. message is set only when nothing is returned.
    if (!layout || !IsStringEqual(*layout, "NAME", "MAIN")) {
        message = kNoMainLayout;
        return std::nullopt;
    }
    if (layout->children.size() != 1) {
        message = kWrongMainLayout;
        return std::nullopt;
    }
    LayoutModel model;
    if (!ReadLayoutNode(layout->children[0], model.main)) {
        message = kLayoutParseError;
        return std::nullopt;
    }
    // Every top-level WINDOW block is read in file order, whether it comes before or after LAYOUT.
    for (const PGObject& block : tree) {
        if (Upper(block.name) != "WINDOW")
            continue;
        if (std::optional<FloatingWindowSpec> spec = ReadWindow(block))
            model.windows.push_back(std::move(*spec));
    }
    model.settings = ReadFrameSettings(tree);
    return model;
}
