# Compiles the page scripts (page/*.js) and the program's own pages
# (page/*.html) into casement_context. Each file becomes
# a function returning its text, written as a C++ raw string literal, in
# ${CMAKE_BINARY_DIR}/generated/page/embedded_page_scripts.{h,cpp}:
#
#     namespace casement::page_scripts { std::string_view <file stem>(); }
#
# Editing or adding a script re-runs this at the next build.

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

file(GLOB _page_script_files CONFIGURE_DEPENDS ${_page_scripts_dir}/*.js ${_page_scripts_dir}/*.html)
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
    if(NOT _stem MATCHES "^[a-z][a-z0-9_]*$" OR NOT (_name STREQUAL "${_stem}.js" OR _name STREQUAL "${_stem}.html"))
        message(FATAL_ERROR "Page script ${_file}: the name must be lower case letters, digits and '_' followed by .js or .html")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
    file(READ ${_file} _text)
    string(FIND "${_text}" "${_page_script_closing}" _clash)
    if(NOT _clash EQUAL -1)
        message(FATAL_ERROR "Page script ${_file} contains ${_page_script_closing}, which ends the raw string it is embedded in; reword the script")
    endif()
    string(APPEND _page_scripts_header "// The text of page/${_name}.\nstd::string_view ${_stem}();\n\n")
    string(APPEND _page_scripts_source "\nstd::string_view ${_stem}()\n{\n    return R\"${_page_script_delimiter}(${_text})${_page_script_delimiter}\";\n}\n")
endforeach()

string(APPEND _page_scripts_header "} // namespace casement::page_scripts\n")
string(APPEND _page_scripts_source "\n} // namespace casement::page_scripts\n")

_casement_write_if_changed(${_page_scripts_out}/embedded_page_scripts.h "${_page_scripts_header}")
_casement_write_if_changed(${_page_scripts_out}/embedded_page_scripts.cpp "${_page_scripts_source}")
target_sources(casement_context PRIVATE ${_page_scripts_out}/embedded_page_scripts.cpp)
