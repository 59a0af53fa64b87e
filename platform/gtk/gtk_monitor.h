#pragma once

#include "platform/geometry.h"

typedef struct _GdkMonitor GdkMonitor;

namespace casement::platform {

// A monitor's geometry in physical pixels.
Monitor monitor_facts(GdkMonitor*);

} // namespace casement::platform
