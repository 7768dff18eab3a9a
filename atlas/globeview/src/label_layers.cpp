// The globe view's label and layer switches, label groups and grid.
#include "globeview/label_layers.h"

BOOL LabelLayers::IsLayerSetOn(int index) const
{
    // Indexes outside [0, kLayerSets) read as off.
    if (index < 0 || index >= kLayerSets)
        return 0;
    return layerSetOn[index];
}

bool LabelLayers::SetLayerSet(int index, BOOL on)
{
    if (index < 0 || index >= kLayerSets)
        return false;
    layerSetOn[index] = on;
    return true;
}

double LabelLayers::GetLayerDistance(int layer) const
{
    auto found = layerDistances.find(layer);
    // -1 marks a layer with no DistData entry.
    return found == layerDistances.end() ? -1 : found->second;
}

// All 32 logical layers are hidden first. With a level, a layer shows when any switched-on set's
// mask has its bit, e.g. mask 0x5 shows layers 0 and 2.
void LabelLayers::ShowLayers(LabelVolume* gazetteer, const ScaleLevel* level) const
{
    for (int j = 0; j < 32; ++j)
        zeqlibLabelVolumeSetLogicalLayerVisible(gazetteer, j, FALSE);
    if (!level)
        return;
    for (int i = 0; i < kLayerSets; ++i) {
        if (!layerSetOn[i])
            continue;
        for (int j = 0; j < 32; ++j) {
            if (level->layerMask[i] & (1u << j))
                zeqlibLabelVolumeSetLogicalLayerVisible(gazetteer, j, TRUE);
        }
    }
}

std::optional<std::vector<int>> LabelLayers::GroupMembers(int id) const
{
    // No label set file, or no row (Find gives 0), means no group. A group row without member data
    // gives an empty list.
    if (!labelSets)
        return std::nullopt;
    int row = labelSets->Find(DWORD(id));
    if (row == 0)
        return std::nullopt;
    std::vector<int> ids;
    DWORD count = labelSets->GetMemberCount(row);
    const BYTE* members = labelSets->GetMembers(row);
    for (DWORD k = 0; members && k < count; ++k)
        ids.push_back(int(LabelRecordFile::MemberAt(members, k)));
    return ids;
}

void LabelLayers::DrawGrid(HDC dc, const double* modelView, const double* projection, const double* viewport,
                           double radius) const
{
    // The belt count is passed as 2 * latBelts - 1, so 3 becomes 5.
    zeqlibDrawGrid(dc, modelView, projection, viewport, 2 * latBelts - 1, lonQuadBelts, isTropic ? 1 : 0, gridColor,
                   gridSpecColor, gridSpecColor1, radius);
}
