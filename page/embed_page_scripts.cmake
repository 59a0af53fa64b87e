# Compiles the page scripts (page/*.js) into casement_context. Each file becomes
# a function returning its text, written as a C++ raw string literal, in
# ${CMAKE_BINARY_DIR}/generated/page/embedded_page_scripts.{h,cpp}:
#
#     namespace casement::page_scripts { std::string_view <file stem>(); }
#
# Editing or adding a script re-runs this at the next build.
#
# The names both sides use on the wire come from page/wire_format.json: every
# __WIRE_<name>__ in a script is replaced by the name's value here, at build
# time, and the header page/wire_format.h gives them to the C++ side as
#
#     namespace casement::wire { inline constexpr std::string_view <name> = "<value>"; }

set(_page_scripts_dir ${CMAKE_CURRENT_LIST_DIR})
set(_page_scripts_out ${CMAKE_BINARY_DIR}/generated/page)
# Raw string delimiter (at most 16 characters). A script that contains the
# literal's closing sequence cannot be embedded and stops the build.
set(_page_script_delimiter "casement_js")
set(_page_script_closing ")${_page_script_delimiter}\"")

# Writes `content` to `path` only when it differs, so that an unrelated
# re-configure does not rebuild everything that includes the header.
function(_casement_write_if_changed path content)
    if(EXISTS "${path}")
        file(READ "${path}" _existing)
        if("${_existing}" STREQUAL "${content}")
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

# The wire names: members of the JSON object (those beginning with "_" are
# comments), each a plain name that can stand inside any JavaScript or C++
# string literal as it is.
set(_wire_format_file ${_page_scripts_dir}/wire_format.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_wire_format_file})
file(READ ${_wire_format_file} _wire_format)
string(JSON _wire_count LENGTH "${_wire_format}")
math(EXPR _wire_last "${_wire_count} - 1")
set(_wire_names)
set(_wire_header "// Generated from page/wire_format.json by page/embed_page_scripts.cmake.\n")
string(APPEND _wire_header "#pragma once\n\n#include <string_view>\n\nnamespace casement::wire {\n\n")
foreach(_index RANGE ${_wire_last})
    string(JSON _wire_name MEMBER "${_wire_format}" ${_index})
    if(_wire_name MATCHES "^_")
        continue()
    endif()
    string(JSON _wire_value GET "${_wire_format}" ${_wire_name})
    if(NOT _wire_name MATCHES "^[a-z][a-z0-9_]*$" OR NOT _wire_value MATCHES "^[A-Za-z0-9_:|.-]+$")
        message(FATAL_ERROR "page/wire_format.json: `${_wire_name}`: names are lower case letters, digits and '_'; values letters, digits and _ : | . - only")
    endif()
    list(APPEND _wire_names ${_wire_name})
    set(_wire_value_${_wire_name} "${_wire_value}")
    string(APPEND _wire_header "inline constexpr std::string_view ${_wire_name} = \"${_wire_value}\";\n")
endforeach()
string(APPEND _wire_header "\n} // namespace casement::wire\n")

file(GLOB _page_script_files CONFIGURE_DEPENDS ${_page_scripts_dir}/*.js)
list(SORT _page_script_files)
if(NOT _page_script_files)
    message(FATAL_ERROR "No page scripts found in ${_page_scripts_dir}")
endif()

set(_page_scripts_header "// Generated from page/*.js by page/embed_page_scripts.cmake.\n")
string(APPEND _page_scripts_header "#pragma once\n\n#include <string_view>\n\nnamespace casement::page_scripts {\n\n")
set(_page_scripts_source "// Generated from page/*.js by page/embed_page_scripts.cmake.\n")
string(APPEND _page_scripts_source "#include \"page/embedded_page_scripts.h\"\n\nnamespace casement::page_scripts {\n")

foreach(_file IN LISTS _page_script_files)
    get_filename_component(_stem ${_file} NAME_WE)
    get_filename_component(_name ${_file} NAME)
    if(NOT _stem MATCHES "^[a-z][a-z0-9_]*$" OR NOT _name STREQUAL "${_stem}.js")
        message(FATAL_ERROR "Page script ${_file}: the name must be lower case letters, digits and '_' followed by .js")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
    file(READ ${_file} _text)
    foreach(_wire_name IN LISTS _wire_names)
        string(REPLACE "__WIRE_${_wire_name}__" "${_wire_value_${_wire_name}}" _text "${_text}")
    endforeach()
    string(REGEX MATCH "__WIRE_[A-Za-z0-9_]*" _unknown_wire_name "${_text}")
    if(_unknown_wire_name)
        message(FATAL_ERROR "Page script ${_file} names ${_unknown_wire_name}, which page/wire_format.json does not define")
    endif()
    string(FIND "${_text}" "${_page_script_closing}" _clash)
    if(NOT _clash EQUAL -1)
        message(FATAL_ERROR "Page script ${_file} contains ${_page_script_closing}, which ends the raw string it is embedded in; reword the script")
    endif()
    string(APPEND _page_scripts_header "// The text of page/${_name}.\nstd::string_view ${_stem}();\n\n")
    string(APPEND _page_scripts_source "\nstd::string_view ${_stem}()\n{\n    return R\"${_page_script_delimiter}(${_text})${_page_script_delimiter}\";\n}\n")
endforeach()

string(APPEND _page_scripts_header "} // namespace casement::page_scripts\n")
string(APPEND _page_scripts_source "\n} // namespace casement::page_scripts\n")

_casement_write_if_changed(${_page_scripts_out}/wire_format.h "${_wire_header}")
_casement_write_if_changed(${_page_scripts_out}/embedded_page_scripts.h "${_page_scripts_header}")
_casement_write_if_changed(${_page_scripts_out}/embedded_page_scripts.cpp "${_page_scripts_source}")
target_sources(casement_context PRIVATE ${_page_scripts_out}/embedded_page_scripts.cpp)
