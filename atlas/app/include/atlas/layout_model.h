// The window arrangement the layout file describes, read and checked before any window is made:
// the main pane or splitter tree, the floating tool windows and the frame settings.
#pragma once

#include "pgformat/pg_format.h"
#include "platform/windef.h"

#include <optional>
#include <string>
#include <vector>

// The class of view a pane or a floating window holds.
enum class LayoutView { None, Html, Globe, PlanetLabels, UserLocator };

constexpr int kMaxSplitterCells = 16; // rows or columns of one splitter

struct LayoutNode {
    enum class Kind { Pane, Splitter };
    Kind kind = Kind::Pane;

    // Pane: Html or Globe, its ID (-1: not registered), and for HTML the first page when the block
    // has a params block (an empty URL then names the bare folder HTML\).
    LayoutView view = LayoutView::None;
    int id = -1;
    bool hasParams = false;
    std::string url;

    // Splitter: rows x cols cells in row order, the ideal sizes of every row and column but the
    // last (the last take the remaining space).
    int rows = 0;
    int cols = 0;
    int heights[kMaxSplitterCells] = {};
    int widths[kMaxSplitterCells] = {};
    std::vector<LayoutNode> cells;
};

struct FloatingWindowSpec {
    std::string name;  // upper case
    std::string type;  // upper case
    std::string title; // as written
    bool visible = false;
    bool resizable = false;
    LayoutView view = LayoutView::None;
    std::string url;
    int globe = -1;
    float lat = 0.0f;
    float lon = 0.0f;
    float dist = 1000.0f;
    COLORREF background = RGB(0, 231, 231);
    COLORREF list = RGB(231, 0, 231);
    COLORREF edit = RGB(231, 231, 0);
    RECT rect = {50, 50, 250, 250};
};

struct FrameSettings {
    std::string caption; // empty: the frame keeps its own
    int miles = 0;
    int decimalCoords = 0;
    COLORREF scaleColour = RGB(255, 0, 0);
};

struct LayoutModel {
    LayoutNode main;
    std::vector<FloatingWindowSpec> windows; // in file order, skipped blocks left out
    FrameSettings settings;
};

// The three texts that end start-up.
inline constexpr const char* kNoMainLayout = "No Main layout block in application data";
inline constexpr const char* kWrongMainLayout = "Wrong data in Main layout block in application data";
inline constexpr const char* kLayoutParseError = "Error while parsing layout.txt";

// Reads the layout; nullopt with the message to show when the main layout is wrong anywhere (a
// splitter must be able to fill every cell, at most 16 x 16). Floating-window blocks that are
// wrong are left out without a message.
std::optional<LayoutModel> ReadLayoutModel(const std::vector<PGObject>& tree, std::string& message);

// One pane or splitter block (exposed for the fuzz harness and tests); false when it is wrong.
bool ReadLayoutNode(const PGObject& block, LayoutNode& node);
