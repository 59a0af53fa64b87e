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
target_sources(quillet-dev-demo PRIVATE ${CMAKE_BINARY_DIR}/generated/quillet-dev.rc)
# Symbols stay in the build folder's objects; the program ships without them.
target_link_options(quillet-dev PRIVATE -s)
target_link_options(quillet-dev-demo PRIVATE -s)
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

# The demo kit for a real Windows machine: a folder "Quillet Dev Demo" with
# the demo program (the demo front end compiled in, see src/), Microsoft's
# loader and its licence, and a note on what to do and send back, zipped as
# packages/quillet-dev-demo_<version>_x64.zip. Nothing is installed: the
# folder runs where it is unpacked.
if(CASEMENT_WEBVIEW2_FOUND)
    set(_kit_name "Quillet Dev Demo")
    set(_kit_folder ${CMAKE_BINARY_DIR}/demo-kit/${_kit_name})
    set(CASEMENT_DEMO_KIT ${CMAKE_BINARY_DIR}/packages/quillet-dev-demo_${PROJECT_VERSION}_x64.zip)
    set_target_properties(quillet-dev-demo PROPERTIES
        OUTPUT_NAME "${_kit_name}"
        RUNTIME_OUTPUT_DIRECTORY ${_kit_folder})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/demo-kit/README.txt.in ${_kit_folder}/README.txt @ONLY NEWLINE_STYLE CRLF)
    add_custom_command(OUTPUT ${CASEMENT_DEMO_KIT}
        COMMAND ${CMAKE_COMMAND} -E copy ${CASEMENT_WEBVIEW2_LOADER} ${_kit_folder}/WebView2Loader.dll
        COMMAND ${CMAKE_COMMAND} -E copy ${CASEMENT_WEBVIEW2_LICENSE} ${_kit_folder}/WebView2-LICENSE.txt
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
        COMMAND ${CMAKE_COMMAND} -E rm -f ${CASEMENT_DEMO_KIT}
        COMMAND ${CMAKE_COMMAND} -E tar cf ${CASEMENT_DEMO_KIT} --format=zip
            "${_kit_name}/${_kit_name}.exe" "${_kit_name}/WebView2Loader.dll" "${_kit_name}/WebView2-LICENSE.txt" "${_kit_name}/README.txt"
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/demo-kit
        DEPENDS quillet-dev-demo ${CASEMENT_WEBVIEW2_LOADER} ${CASEMENT_WEBVIEW2_LICENSE} ${_kit_folder}/README.txt
        COMMENT "Zipping the Windows demo kit"
        VERBATIM)
    add_custom_target(demo_kit ALL DEPENDS ${CASEMENT_DEMO_KIT})
else()
    set_target_properties(quillet-dev-demo PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

if(CASEMENT_BUILD_TESTS)
    enable_testing()
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
endif()
