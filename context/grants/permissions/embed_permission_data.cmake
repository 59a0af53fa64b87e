# Compiles the permission data files into casement_context: each JSON file
# becomes a byte array in a generated source defining the accessors of
# context/grants/permission_data.h. Editing a data file re-runs this at the next
# build, so grants change by editing data, not code.

set(_permission_data_dir ${CMAKE_CURRENT_LIST_DIR})
set(_permission_data_names catalogue capability)
set(_permission_data_source ${CMAKE_BINARY_DIR}/generated/context/permission_data.cpp)

set(_permission_data_text "// Generated from context/permissions/*.json by embed_permission_data.cmake.\n")
string(APPEND _permission_data_text "#include \"context/grants/permission_data.h\"\n\nnamespace casement::permission_data {\n\nnamespace {\n\n")
foreach(_name IN LISTS _permission_data_names)
    set(_file ${_permission_data_dir}/${_name}.json)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
    file(READ ${_file} _hex HEX)
    if(_hex STREQUAL "")
        message(FATAL_ERROR "Permission data file ${_file} is empty")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
    # Sixteen bytes to a line keeps the generated file readable (CMake
    # regular expressions have no counted repetition).
    string(REPEAT "0x[0-9a-f][0-9a-f]," 16 _line_of_bytes)
    string(REGEX REPLACE "(${_line_of_bytes})" "\\1\n    " _bytes "${_bytes}")
    string(APPEND _permission_data_text "unsigned char const ${_name}_bytes[] = {\n    ${_bytes}\n};\n\n")
endforeach()
string(APPEND _permission_data_text "} // namespace\n")
foreach(_name IN LISTS _permission_data_names)
    string(APPEND _permission_data_text "\nstd::string_view ${_name}_json()\n{\n    return { reinterpret_cast<char const*>(${_name}_bytes), sizeof(${_name}_bytes) };\n}\n")
endforeach()
string(APPEND _permission_data_text "\n} // namespace casement::permission_data\n")

# Written only when the text changed, so an unrelated re-configure does not
# rebuild the data.
file(CONFIGURE OUTPUT ${_permission_data_source} CONTENT "${_permission_data_text}" @ONLY)
target_sources(casement_context PRIVATE ${_permission_data_source})
