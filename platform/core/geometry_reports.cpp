#include "platform/core/geometry_reports.h"

namespace casement::platform {

void GeometryReports::reported(Size size, Position position)
{
    m_size = size;
    m_position = position;
}

std::vector<WindowEvent> GeometryReports::changes(Size size, Position position)
{
    std::vector<WindowEvent> events;
    if (size.width != m_size.width || size.height != m_size.height) {
        m_size = size;
        events.push_back(WindowEvent { .kind = WindowEvent::Kind::Resized, .size = size });
    }
    if (position.x != m_position.x || position.y != m_position.y) {
        m_position = position;
        events.push_back(WindowEvent { .kind = WindowEvent::Kind::Moved, .position = position });
    }
    return events;
}

} // namespace casement::platform
