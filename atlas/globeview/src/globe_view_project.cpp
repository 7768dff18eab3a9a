// Loading a globe into the view: its project file, its data files and globe requests.
#include "globeview/globe_view_core.h"

#include "globeview/diagnostics.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_project.h"
#include "globeview/globe_view_host.h"

#include <cmath>
#include <cstdio>

namespace {

// Radians per degree (π/180): 90 degrees become π/2.
constexpr double kDegree = 0.017453292519943295;

} // namespace

std::string GlobeViewCore::GetProjectFileName(int globe) const
{
    // The first list entry for the globe wins. An unknown globe gives an empty name, which
    // ReadGlobeProject takes as no file.
    for (const GlobeListEntry& entry : globeList) {
        if (entry.globe == globe)
            return entry.projectFile;
    }
    return {};
}

BOOL GlobeViewCore::ReadGlobeProject(const std::string& projectFile, BOOL usePos)
{
    GlobeViewHost& host = GetGlobeViewHost();
    // An empty project name is not resolved, so ReadGlobeProjectFile gets an empty path.
    std::string path = projectFile.empty() ? std::string() : host.ResolvePath(projectFile);
    GlobeProject p = ReadGlobeProjectFile(path);

    maxSlowdown = p.maxSlowdown;
    minSlowdown = p.minSlowdown;
    nonlinear = p.nonlinear;
    clearColor = p.clearColor;
    camera.radius = p.radius;
    camera.distMin = p.distMin;
    camera.distMax = p.distMax;
    layers.labelVanishDist = p.labelVanishDist;
    layers.gridOn = p.grid;
    layers.labelsOn = p.labels;
    scene.shadowOn = p.shadow;
    camera.lightFollowsScreen = p.shadowRelativeScreen;
    camera.freeMotion = p.freeMotion;
    statusText = p.status;
    scalesFile = p.scales;
    labelSetFile = p.labelSet;
    // A USER1 that names no file of its own ("", "..", "LABELS\\") counts as not given.
    const bool user1Named = !LastPathElement(p.user1).empty();
    // user1File is a save-folder path: the named USER1 file if there is one, otherwise a name
    // derived from the project file. With neither, it is left empty.
    user1File = host.MakeSavePath(user1Named ? p.user1 : DerivedUserLabelFileName(projectFile));
    if (!user1Named && projectFile.empty())
        user1File.clear();
    user2File = p.user2;
    labelStyleFile = p.labelStyle;
    iconStyleFile = p.iconStyle;
    lineStyleFile = p.lineStyle;
    fillStyleFile = p.fillStyle;
    gazetteerIndexFile = p.gazetteer;
    // Only the last element is kept, the same part MakeSavePath puts into the save folder.
    preferencesFile = LastPathElement(p.preferences);
    ReadUserLabelStyles(p.userIconStyle);
    layers.gridColor = p.gridColor;
    layers.gridSpecColor = p.gridSpecColor;
    layers.gridSpecColor1 = p.gridSpecColor1;
    layers.latBelts = p.latBelts;
    layers.lonQuadBelts = p.lonQuadBelts;
    layers.isTropic = p.isTropic;
    for (int i = 0; i < 32; ++i)
        layers.layerSetOn[i] = p.layerSetOn[i] ? TRUE : FALSE;

    camera.fragmentOn = p.fragmentOn;
    // The fragment centre is stored as a unit vector: lat 0, lon 0 gives (1, 0, 0), and lat 90
    // gives (0, 0, 1). Width and height are kept in radians.
    if (camera.fragmentOn) {
        camera.fragmentWidth = p.arcWidth * kDegree;
        camera.fragmentHeight = p.arcHeight * kDegree;
        double lat = p.centerLat * kDegree;
        double lon = p.centerLon * kDegree;
        camera.fragmentCentre = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    }

    // Without a scales file, the settings above stay applied, but the camera is not moved and
    // FALSE is returned.
    if (scalesFile.empty())
        return FALSE;
    // With usePos, the file's position and distance are taken, the distance passed as is.
    // Otherwise the current distance is only clamped into [distMin, distMax].
    if (usePos) {
        SetPosition(p.lat * kDegree, p.lon * kDegree);
        SetDistance(p.dist);
    } else if (camera.camDistance < camera.distMin) {
        camera.camDistance = camera.distMin;
    } else if (camera.camDistance > camera.distMax) {
        camera.camDistance = camera.distMax;
    }
    if (camera.fragmentOn)
        camera.ClampToFragment();
    // The program's idle pass copies statusText into the status bar; nothing to write from here.
    return TRUE;
}

BOOL GlobeViewCore::LoadProjectFiles()
{
    GlobeViewHost& host = GetGlobeViewHost();
    auto resolved = [&host](const std::string& name) { return host.ResolvePath(name); };

    // Clearing the name makes the next LoadLevelFiles reload the gazetteer, even if the new level
    // names the same file.
    currentGazetteerName.clear();
    layers.highlightLabel = 0;
    // Read from LABEL_TYPE.TXT through the host; an unreadable file leaves the list empty, and
    // pages then show raw type codes.
    layers.labelTypes = ReadLabelTypes(resolved("LABEL_TYPE.TXT"));
    // A new globe never shows the previous globe's labels.
    scene.gazetteer.reset();
    ReadScaleFile();
    // -1 is no index of scaleTable, so ApplyLayerSets hides all layers until UpdateScaleLevel
    // picks a level.
    level = -1;

    // Labels a failed save left in memory go to their own file before the volume is replaced.
    userLabels.Load(user1File.empty() ? std::string() : resolved(user1File),
                    user2File.empty() ? std::string() : resolved(user2File));

    scene.fontStyles.reset();
    if (!labelStyleFile.empty())
        scene.fontStyles.reset(zeqlibFontStyleVolumeCreateFromTextFile(resolved(labelStyleFile).c_str()));
    // User-label styles are registered into the newly created style volume, which is null when no
    // label style file is named.
    userLabels.RegisterStyles(scene.fontStyles.get());
    scene.icons.reset();
    if (!iconStyleFile.empty())
        scene.icons.reset(zeqlibIconVolumeCreateFromTextFile(resolved(iconStyleFile).c_str()));

    layers.labelSets.reset();
    if (!labelSetFile.empty()) {
        auto table = std::make_unique<LabelRecordFile>();
        std::string path = resolved(labelSetFile);
        // A set file that fails to read is reported and leaves labelSets empty, so GroupMembers
        // finds no groups.
        if (table->Read(path.c_str()))
            layers.labelSets = std::move(table);
        else
            globeview::ReportProblem(path, "the label set file cannot be read");
    }

    scene.lineStyles.reset();
    if (!lineStyleFile.empty())
        scene.lineStyles.reset(zeqlibLineStyleVolumeCreateFromTextFile(resolved(lineStyleFile).c_str()));
    scene.fillings.reset();
    if (!fillStyleFile.empty())
        scene.fillings.reset(zeqlibFillingVolumeCreateFromTextFile(resolved(fillStyleFile).c_str()));

    GlobePreferences& prefs = GlobePreferences::Instance();
    // Saved preferences, when they can be read, override the project's shadow, grid and layer-set
    // switches. This must come after ReadGlobeProject, which set them from the project.
    if (prefs.Read(GetGlobeViewHost().MakeSavePath(preferencesFile))) {
        scene.shadowOn = prefs.shadow;
        layers.gridOn = prefs.grid;
        for (int i = 0; i < 32; ++i)
            layers.layerSetOn[i] = prefs.layerSetOn[i];
    }
    return TRUE;
}

void GlobeViewCore::ApplyGlobeRequest(const GlobeRequest& request)
{
    auto applyCamera = [this, &request] {
        // A full camera wins over position and distance. A request distance is scaled by 1000
        // before SetDistance.
        if (request.HasFullCamera()) {
            Vec3 eye{request.eye[0], request.eye[1], request.eye[2]};
            Vec3 look{request.viewDir[0], request.viewDir[1], request.viewDir[2]};
            Vec3 up{request.up[0], request.up[1], request.up[2]};
            SetCamera(eye, look, up);
            SetRotation(request.rot);
            return;
        }
        if (request.HasPosition())
            SetPosition(request.lat * kDegree, request.lon * kDegree);
        if (request.HasDistance())
            SetDistance(request.dist * 1000);
    };
    // A request for the globe already shown only moves the camera.
    if (request.globe == globeNumber) {
        applyCamera();
        UpdateAndRedraw();
        return;
    }
    // The project's own position is used when no globe was loaded yet or the request does not keep
    // the current one. With currentPos 0, the request's camera is then applied on top of it.
    BOOL usePos = (globeNumber == -1 || request.currentPos == 0) ? TRUE : FALSE;
    ReadGlobeProject(GetProjectFileName(request.globe), usePos);
    if (request.currentPos == 0)
        applyCamera();
    globeNumber = request.globe;
    // Runs after ReadGlobeProject, because it opens the file names that call stored.
    LoadProjectFiles();
    UpdateAndRedraw();
    GetGlobeViewHost().RefreshLocators();
}
