// What of the place labels and the grid a globe view shows: the label and grid switches, the
// project's grid colours and belts, the distance past which labels vanish, the 32 layer-set
// switches with the scale file's layer distances, the label-set table of label groups, the
// highlighted label and the label type names of the information pages.
#pragma once

#include "globeview/label_pages.h"
#include "globeview/scale_table.h"
#include "infopages/label_record_file.h"
#include "vornik/vornik.h"

#include <memory>
#include <optional>
#include <vector>

class LabelLayers {
public:
    static constexpr int kLayerSets = 32;

    // The switch of layer set `index`; FALSE for an index outside 0 to 31.
    BOOL IsLayerSetOn(int index) const;
    // Sets the switch; false (and nothing changed) for an index outside 0 to 31.
    bool SetLayerSet(int index, BOOL on);
    // The DistData distance of a layer in kilometres, -1 when the scale file gives none.
    double GetLayerDistance(int layer) const;
    // Shows exactly the gazetteer's logical layers that the switched-on sets of `level` name; all
    // hidden without a level.
    void ShowLayers(LabelVolume* gazetteer, const ScaleLevel* level) const;

    // The member ids of label group `id` in the label-set table; nothing when there is no table or
    // no group of that id (a group may have no members).
    std::optional<std::vector<int>> GroupMembers(int id) const;

    // The grid of a frame, drawn by the library into `dc`.
    void DrawGrid(HDC dc, const double* modelView, const double* projection, const double* viewport,
                  double radius) const;

    BOOL labelsOn = TRUE;
    BOOL gridOn = FALSE;
    double labelVanishDist = 999999000;
    std::unique_ptr<LabelRecordFile> labelSets;
    COLORREF gridColor = 0xFFFFFF, gridSpecColor = 0x40FF40, gridSpecColor1 = 0xE7FFE7;
    bool isTropic = false;
    int32_t lonQuadBelts = 5, latBelts = 6;
    BOOL layerSetOn[kLayerSets] = {};
    LayerDistances layerDistances;
    int32_t highlightLabel = 0;
    std::vector<LabelTypeName> labelTypes; // for %%TYPE%%
};
