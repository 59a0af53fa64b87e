#include "platform/gtk/gtk_monitor.h"

#include <gdk/gdk.h>

namespace casement::platform {

Monitor monitor_facts(GdkMonitor* monitor)
{
    double scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry {};
    GdkRectangle work_area {};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    Monitor facts;
    if (char const* model = gdk_monitor_get_model(monitor))
        facts.name = model;
    facts.size = { geometry.width * scale, geometry.height * scale };
    facts.position = { geometry.x * scale, geometry.y * scale };
    facts.work_area_size = { work_area.width * scale, work_area.height * scale };
    facts.work_area_position = { work_area.x * scale, work_area.y * scale };
    facts.scale_factor = scale;
    return facts;
}

} // namespace casement::platform
