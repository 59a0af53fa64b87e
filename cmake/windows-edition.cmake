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

# Microsoft's WebView2 loader goes beside the executable, which loads it from
# there, with the SDK's licence, which covers it.
install(TARGETS quillet-dev RUNTIME DESTINATION .)
if(CASEMENT_WEBVIEW2_FOUND)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/WebView2Loader.dll ${CMAKE_BINARY_DIR}/WebView2-LICENSE.txt
        COMMAND ${CMAKE_COMMAND} -E copy ${CASEMENT_WEBVIEW2_LOADER} ${CMAKE_BINARY_DIR}/WebView2Loader.dll
        COMMAND ${CMAKE_COMMAND} -E copy ${CASEMENT_WEBVIEW2_LICENSE} ${CMAKE_BINARY_DIR}/WebView2-LICENSE.txt
        DEPENDS ${CASEMENT_WEBVIEW2_LOADER} ${CASEMENT_WEBVIEW2_LICENSE})
    add_custom_target(webview2_loader ALL DEPENDS ${CMAKE_BINARY_DIR}/WebView2Loader.dll ${CMAKE_BINARY_DIR}/WebView2-LICENSE.txt)
    add_dependencies(quillet-dev webview2_loader)
    install(FILES ${CASEMENT_WEBVIEW2_LOADER} DESTINATION .)
    install(FILES ${CASEMENT_WEBVIEW2_LICENSE} DESTINATION . RENAME WebView2-LICENSE.txt)
endif()

if(CASEMENT_BUILD_TESTS)
    enable_testing()
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
endif()
