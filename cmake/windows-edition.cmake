# The Windows edition: the executable "Quillet Dev.exe" at the top of the
# build folder, its resources (icon group, version block, manifest), and the
# Windows tests, which run under Wine through CTest's cross-compiling
# emulator.

if(NOT EXISTS "${CASEMENT_BROTLIDEC_LIBRARY}")
    message(FATAL_ERROR "No Windows libbrotlidec at '${CASEMENT_BROTLIDEC_LIBRARY}': run scripts/install-deps.sh (or scripts/windows-brotli.sh)")
endif()

set(QUILLET_DISPLAY_NAME "Quillet Dev")
set(QUILLET_MAKER "norvane")
set(QUILLET_VERSION_TEXT "${PROJECT_VERSION}")
string(REPLACE "." "," QUILLET_VERSION_NUMBERS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(QUILLET_ICON_FILE "${PROJECT_SOURCE_DIR}/icons/icon.ico")
set(QUILLET_MANIFEST_FILE "${PROJECT_SOURCE_DIR}/context/quillet-dev.manifest")
configure_file(${PROJECT_SOURCE_DIR}/context/quillet-dev.rc.in ${CMAKE_BINARY_DIR}/generated/quillet-dev.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/quillet-dev.rc PROPERTIES
    OBJECT_DEPENDS "${QUILLET_ICON_FILE};${QUILLET_MANIFEST_FILE}")

target_sources(quillet-dev PRIVATE ${CMAKE_BINARY_DIR}/generated/quillet-dev.rc)
# Symbols stay in the build folder's objects; the program ships without them.
target_link_options(quillet-dev PRIVATE -s)
set_target_properties(quillet-dev PROPERTIES
    OUTPUT_NAME "Quillet Dev"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(CASEMENT_BUILD_TESTS)
    enable_testing()
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
endif()
