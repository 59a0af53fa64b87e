#include "bridge/scripts/module_page_scripts.h"
#include "context/scripts/script_template.h"

#include "page/embedded_page_scripts.h"

namespace casement {

ErrorOr<std::string> build_path_module_script(std::string_view separator, std::string_view delimiter)
{
    ScriptTemplate script(page_scripts::path_module());
    TRY(script.fill_value("sep", std::string(separator)));
    TRY(script.fill_value("delimiter", std::string(delimiter)));
    return std::move(script).take_text();
}

ErrorOr<std::string> build_drag_region_script(std::string_view os_name)
{
    ScriptTemplate script(page_scripts::drag_region());
    TRY(script.fill_value("os_name", std::string(os_name)));
    return std::move(script).take_text();
}

} // namespace casement
