// The globe view's scale levels and layer sets.
#include "globeview/globe_view_core.h"

#include "globeview/diagnostics.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_view_host.h"
#include "platform/files.h"
#include "platform/startup_marks.h"

#include <cstdio>

namespace {

// Upper size handed to ReadAll for a scale file: 64 MiB.
constexpr size_t kMaxScaleFileBytes = size_t(64) << 20;

} // namespace

// An empty name fails without a report, since no scale file was named. A file that is missing,
// unreadable or empty is reported and fails. On success, text holds the file's raw bytes.
bool GlobeViewCore::ReadScaleText(const std::string& fileName, std::string& text) const
{
    if (fileName.empty())
        return false;
    std::string path = GetGlobeViewHost().ResolvePath(fileName);
    auto bytes = files::ReadAll(path, kMaxScaleFileBytes);
    if (!bytes || bytes->empty()) {
        globeview::ReportProblem(path, "the scale file is missing or empty");
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return true;
}

BOOL GlobeViewCore::ReadScaleData(const std::string& fileName)
{
    // Clearing first means a failed read leaves no levels, and UpdateScaleLevel then stops
    // switching files.
    scaleTable.clear();
    std::string text;
    if (!ReadScaleText(fileName, text))
        return FALSE;
    return ApplyScaleData(fileName, ParseScaleText(text));
}

// Always reads scalesFile and fills only layerDistances; the scale table is left alone.
BOOL GlobeViewCore::ReadDistData()
{
    std::string text;
    if (!ReadScaleText(scalesFile, text))
        return FALSE;
    return ApplyDistData(ParseScaleText(text));
}

void GlobeViewCore::ReadScaleFile()
{
    // Both blocks come from one reading and one parse of the file: ReadScaleData and then
    // ReadDistData would open, read and parse it twice.
    scaleTable.clear();
    std::string text;
    if (!ReadScaleText(scalesFile, text))
        return;
    const ScaleText parsed = ParseScaleText(text);
    ApplyScaleData(scalesFile, parsed);
    ApplyDistData(parsed);
}

BOOL GlobeViewCore::ApplyScaleData(const std::string& fileName, const ScaleText& parsed)
{
    // ScaleDataOf fills scaleTable from the parsed text; an error is reported under the file name
    // given.
    ScaleTextError error = ScaleDataOf(parsed, scaleTable);
    if (error != ScaleTextError::None) {
        globeview::ReportProblem(fileName, std::string("ScaleData ") + ScaleTextErrorText(error));
        return FALSE;
    }
    return TRUE;
}

BOOL GlobeViewCore::ApplyDistData(const ScaleText& parsed)
{
    ScaleTextError error = DistDataOf(parsed, layers.layerDistances);
    // The block is optional: only a text that cannot be read is worth a line.
    if (error == ScaleTextError::NoBlock)
        return FALSE;
    if (error != ScaleTextError::None) {
        globeview::ReportProblem(scalesFile, std::string("DistData ") + ScaleTextErrorText(error));
        return FALSE;
    }
    return TRUE;
}

double GlobeViewCore::GetLayerDistance(int layer) const { return layers.GetLayerDistance(layer); }

BOOL GlobeViewCore::UpdateScaleLevel()
{
    // With no levels, the loaded files stay as they are.
    if (scaleTable.empty())
        return TRUE;
    // The camera distance is divided by 1000 before the lookup, the same factor by which layer and
    // request distances are multiplied before SetDistance; e.g. 2,500,000 is looked up as 2500.
    int i = FindScaleLevel(scaleTable, camera.camDistance * 0.001);
    // Staying within the current level loads nothing.
    if (i == level)
        return TRUE;
    // Set so that LoadLevelFiles shows the wait cursor while the level's files load.
    waitCursor = TRUE;
    LoadLevelFiles(scaleTable[size_t(i)].modelFile, scaleTable[size_t(i)].gazetteerFile);
    level = i;
    ApplyLayerSets();
    return TRUE;
}

BOOL GlobeViewCore::LoadLevelFiles(const std::string& modelFile, const std::string& gazetteerFile)
{
    if (waitCursor)
        BeginWaitCursor();
    GlobeViewHost& host = GetGlobeViewHost();
    // The model is dropped and reloaded on every call, even for the same file. An empty name
    // leaves no model, and a failed load is reported.
    scene.model.reset();
    std::string path = host.ResolvePath(modelFile);
    currentModelPath = path;
    if (!modelFile.empty())
        scene.model.reset(zeqlibCreate(path.c_str()));
    if (!scene.model && !modelFile.empty())
        globeview::ReportProblem(path, "the globe model cannot be loaded");
    if (scene.model)
        platform::MarkStartupStage("model");
    // The gazetteer is reloaded only when its name changes. The name is recorded even when loading
    // fails, so that name is not tried again until it changes or LoadProjectFiles clears it.
    if (gazetteerFile != currentGazetteerName) {
        scene.gazetteer.reset();
        if (!gazetteerFile.empty()) {
            std::string gazetteerPath = host.ResolvePath(gazetteerFile);
            scene.gazetteer.reset(zeqlibLabelVolumeCreate(gazetteerPath.c_str()));
            if (!scene.gazetteer)
                globeview::ReportProblem(gazetteerPath, "the label volume cannot be loaded");
        }
        currentGazetteerName = gazetteerFile;
    }
    return TRUE;
}

void GlobeViewCore::ApplyLayerSets()
{
    LabelVolume* gazetteer = scene.gazetteer.get();
    if (!gazetteer)
        return;
    // Before a level is chosen (level -1 after LoadProjectFiles), all 32 logical layers are hidden
    // and no preferences are written.
    const bool levelKnown = level >= 0 && size_t(level) < scaleTable.size();
    layers.ShowLayers(gazetteer, levelKnown ? &scaleTable[size_t(level)] : nullptr);
    if (!levelKnown)
        return;
    // With a known level, the layer-set switches, shadow and grid are saved to the preferences
    // file in the save folder, which LoadProjectFiles reads back on the next globe load.
    GlobePreferences& prefs = GlobePreferences::Instance();
    for (int i = 0; i < 32; ++i)
        prefs.layerSetOn[i] = layers.layerSetOn[i] ? 1 : 0;
    prefs.shadow = scene.shadowOn ? 1 : 0;
    prefs.grid = layers.gridOn ? 1 : 0;
    prefs.Write(GetGlobeViewHost().MakeSavePath(preferencesFile));
}

void GlobeViewCore::ToggleLayerSet(int index)
{
    // An index outside the layer sets changes nothing and draws nothing.
    if (!layers.SetLayerSet(index, !layers.IsLayerSetOn(index)))
        return;
    ApplyLayerSets();
    RenderAndBlit();
}

void GlobeViewCore::ShowLayerSet(int index, BOOL on)
{
    if (!layers.SetLayerSet(index, on))
        return;
    ApplyLayerSets();
    RenderAndBlit();
}

BOOL GlobeViewCore::IsLayerSetOn(int index) const { return layers.IsLayerSetOn(index); }

void GlobeViewCore::PositionByLayer(double lat, double lon, int layer, int labelId)
{
    SetPosition(lat, lon);
    double d = GetLayerDistance(layer);
    // GetLayerDistance gives -1 for a layer without a DistData entry, so the distance then stays
    // as it is. A found entry is scaled by 1000, as in UpdateScaleLevel.
    if (d > 0)
        SetDistance(d * 1000);
    HighlightLabel(labelId);
    UpdateAndRedraw();
}
