// Label volumes: the labels of one file, their logical layers and where they were last drawn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/windef.h"

namespace vornik {

constexpr int kLogicalLayers = 32;

struct Label {
    int32_t id = 0;
    double lat = 0; // radians
    double lon = 0;
    double size = 0; // angular size in radians; widens the fallback hit tolerance
    uint8_t layer = 0;
    uint8_t placement = 0;
    int32_t icon = 0;
    int32_t fontStyleCode = 0;
    std::string name;
    std::vector<std::string> strings;
    std::vector<double> floats;
    std::vector<int64_t> longs;
};

// Screen boxes of one drawn label; right and bottom exclusive.
struct DrawnLabel {
    int number = 0;
    RECT icon{};
    RECT text{};
};

// What the last drawing of the volume put where, for picking.
struct DrawRecord {
    bool valid = false;
    double modelView[16] = {}; // unit globe to eye (radius already applied)
    double projection[16] = {};
    int width = 0;
    int height = 0;
    std::vector<DrawnLabel> drawn; // in drawing order: later ones lie on top
    std::vector<uint8_t> isDrawn;  // per label index
};

struct LabelVolumeData {
    std::vector<Label> labels;
    int32_t nextId = 1;
    uint32_t visibleLayers = 0xFFFFFFFFu;
    DrawRecord lastDraw;

    int Count() const { return int(labels.size()); }
    const Label* At(int number) const
    {
        return number >= 1 && number <= Count() ? &labels[size_t(number - 1)] : nullptr;
    }
    bool LayerVisible(int layer) const { return layer >= 0 && layer < 32 && ((visibleLayers >> layer) & 1u); }
    // Adds a label; an id of 0 takes the next free one.
    void Add(Label label);
    bool Remove(int number);
    int FindById(int32_t id) const;
    // The topmost drawn label under the point, else the nearest undrawn one within its tolerance;
    // labels of hidden layers are never the answer.
    int Locate(double lat, double lon) const;
};

// The volume file: see docs/formats/label-volume.md.
std::optional<LabelVolumeData> ReadLabelVolume(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteLabelVolume(const LabelVolumeData& volume);

// Unit-globe point of a latitude and longitude.
void LatLonToUnit(double lat, double lon, double* p);

} // namespace vornik

struct LabelVolume {
    vornik::LabelVolumeData data;
};
