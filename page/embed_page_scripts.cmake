# Compiles the page scripts (page/*.js) and the program's own pages
# (page/*.html) into casement_context. Each file becomes
# a function returning its text, written as a C++ raw string literal, in
# ${CMAKE_BINARY_DIR}/generated/page/embedded_page_scripts.{h,cpp}:
#
#     namespace casement::page_scripts { std::string_view <file stem>(); }
#
# The global page API's core bundle, page_api(), is joined from the files of
# page/page_api/: bundle.js, whose marker line the parts replace, in the order
# of _page_api_parts. The page sees one script; each part is a file of its own
# for its readers, and all of them share the bundle's function scope. The
# joined text, with the page channel class put in its place as the program
# does, is also written to ${CMAKE_BINARY_DIR}/generated/page/checked/ for the
# TypeScript check (tests/page/CMakeLists.txt).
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

file(GLOB _page_script_files CONFIGURE_DEPENDS ${_page_scripts_dir}/*.js ${_page_scripts_dir}/*.html)
list(SORT _page_script_files)
if(NOT _page_script_files)
    message(FATAL_ERROR "No page scripts found in ${_page_scripts_dir}")
endif()

# The parts of the page API bundle, in the bundle's order.
set(_page_api_parts core dpi event image menu path tray window webview webview_window app mocks)
set(_page_api_dir ${_page_scripts_dir}/page_api)
set(_page_api_marker "  // @page-api-parts: here the build puts page/page_api/<part>.js, in the order of page/embed_page_scripts.cmake\n")
file(GLOB _page_api_files CONFIGURE_DEPENDS ${_page_api_dir}/*.js)
set(_page_api_expected ${_page_api_dir}/bundle.js)
set(_page_api_text "")
foreach(_part IN LISTS _page_api_parts)
    set(_part_file ${_page_api_dir}/${_part}.js)
    list(APPEND _page_api_expected ${_part_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_part_file})
    file(READ ${_part_file} _part_text)
    string(APPEND _page_api_text "${_part_text}")
endforeach()
foreach(_file IN LISTS _page_api_files)
    if(NOT _file IN_LIST _page_api_expected)
        message(FATAL_ERROR "${_file} is not a part of the page API bundle: add it to _page_api_parts in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_page_api_dir}/bundle.js)
file(READ ${_page_api_dir}/bundle.js _page_api_bundle)
string(FIND "${_page_api_bundle}" "${_page_api_marker}" _marker_at)
string(FIND "${_page_api_bundle}" "${_page_api_marker}" _marker_last REVERSE)
if(_marker_at EQUAL -1 OR NOT _marker_at EQUAL _marker_last)
    message(FATAL_ERROR "page/page_api/bundle.js must hold the parts' marker line exactly once")
endif()
string(REPLACE "${_page_api_marker}" "${_page_api_text}" _page_api_bundle "${_page_api_bundle}")

set(_page_scripts_header "// Generated from page/*.js by page/embed_page_scripts.cmake.\n")
string(APPEND _page_scripts_header "#pragma once\n\n#include <string_view>\n\nnamespace casement::page_scripts {\n\n")
set(_page_scripts_source "// Generated from page/*.js by page/embed_page_scripts.cmake.\n")
string(APPEND _page_scripts_source "#include \"page/embedded_page_scripts.h\"\n\nnamespace casement::page_scripts {\n")

foreach(_file IN LISTS _page_script_files ITEMS ${_page_api_dir}.js)
    get_filename_component(_stem ${_file} NAME_WE)
    get_filename_component(_name ${_file} NAME)
    if(NOT _stem MATCHES "^[a-z][a-z0-9_]*$" OR NOT (_name STREQUAL "${_stem}.js" OR _name STREQUAL "${_stem}.html"))
        message(FATAL_ERROR "Page script ${_file}: the name must be lower case letters, digits and '_' followed by .js or .html")
    endif()
    if(_file STREQUAL "${_page_api_dir}.js")
        if(EXISTS ${_file})
            message(FATAL_ERROR "${_file} stands beside page/page_api/, whose parts make the page API bundle: remove one")
        endif()
        set(_text "${_page_api_bundle}")
        set(_name "page_api/*.js")
    else()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
        file(READ ${_file} _text)
    endif()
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

# The bundle as the page sees it, for the TypeScript check of the page API's
# JavaScript against page/casement.d.ts.
file(READ ${_page_scripts_dir}/channel.js _channel_class)
string(REPLACE "__RAW_channel_class__" "${_channel_class}" _page_api_checked "${_page_api_bundle}")
foreach(_wire_name IN LISTS _wire_names)
    string(REPLACE "__WIRE_${_wire_name}__" "${_wire_value_${_wire_name}}" _page_api_checked "${_page_api_checked}")
endforeach()
_casement_write_if_changed(${_page_scripts_out}/checked/page_api.js "${_page_api_checked}")

_casement_write_if_changed(${_page_scripts_out}/wire_format.h "${_wire_header}")
_casement_write_if_changed(${_page_scripts_out}/embedded_page_scripts.h "${_page_scripts_header}")
_casement_write_if_changed(${_page_scripts_out}/embedded_page_scripts.cpp "${_page_scripts_source}")
target_sources(casement_context PRIVATE ${_page_scripts_out}/embedded_page_scripts.cpp)
