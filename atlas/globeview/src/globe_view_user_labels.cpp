// The globe view's user-label operations: the user-label store does the work, the view redraws.
#include "globeview/globe_view_core.h"

#include "globeview/globe_view_host.h"

void GlobeViewCore::ReadUserLabelStyles(const std::string& fileName)
{
    // An empty style name stays empty rather than being resolved by the host.
    userLabels.ReadStyles(fileName.empty() ? std::string() : GetGlobeViewHost().ResolvePath(fileName));
}

BOOL GlobeViewCore::AddUserLabel(int icon, int styleIndex, const std::string& name, const std::string& comment,
                                 double lon, double lat)
{
    // Each edit returns FALSE without redrawing when the user-label store refuses it; on success,
    // the view redraws so the change shows.
    if (!userLabels.Add(icon, styleIndex, name, comment, lon, lat))
        return FALSE;
    Redraw();
    return TRUE;
}

BOOL GlobeViewCore::ChangeUserLabel(int number, int icon, int styleIndex, const std::string& name,
                                    const std::string& comment)
{
    if (!userLabels.Change(number, icon, styleIndex, name, comment))
        return FALSE;
    Redraw();
    return TRUE;
}

BOOL GlobeViewCore::DeleteUserLabel(int number)
{
    if (!userLabels.Delete(number))
        return FALSE;
    Redraw();
    return TRUE;
}
