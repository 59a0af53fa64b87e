# Microsoft's WebView2 SDK for the Windows edition, restored from NuGet with
# the .NET SDK's client at configure time into the build folder (the version
# and its hash are pinned in cmake/webview2-sdk/). Gives:
#   CASEMENT_WEBVIEW2_FOUND       whether the SDK is there
#   casement_webview2_sdk         its header as a system include, with the
#                                 EventToken.h shim mingw-w64 needs
#   CASEMENT_WEBVIEW2_LOADER      the x64 WebView2Loader.dll
#   CASEMENT_WEBVIEW2_LICENSE     the package's licence file
# Without the SDK the Windows edition builds everything but the web view host.

set(CASEMENT_WEBVIEW2_VERSION 1.0.2903.40)
set(_sdk_project ${PROJECT_SOURCE_DIR}/cmake/webview2-sdk)
set(_sdk_work ${CMAKE_BINARY_DIR}/webview2-sdk)
set(_sdk_root ${_sdk_work}/packages/microsoft.web.webview2/${CASEMENT_WEBVIEW2_VERSION})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${_sdk_project}/WebView2Sdk.csproj ${_sdk_project}/packages.lock.json)

if(NOT EXISTS ${_sdk_root}/build/native/include/WebView2.h)
    find_program(CASEMENT_DOTNET dotnet)
    if(CASEMENT_DOTNET)
        file(COPY ${_sdk_project}/WebView2Sdk.csproj ${_sdk_project}/packages.lock.json DESTINATION ${_sdk_work})
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
                ${CASEMENT_DOTNET} restore ${_sdk_work}/WebView2Sdk.csproj --locked-mode --packages ${_sdk_work}/packages
            RESULT_VARIABLE _restore_result OUTPUT_VARIABLE _restore_output ERROR_VARIABLE _restore_output)
        if(NOT _restore_result EQUAL 0)
            message(WARNING "The WebView2 SDK ${CASEMENT_WEBVIEW2_VERSION} could not be restored from NuGet:\n${_restore_output}")
        endif()
    else()
        message(WARNING "No 'dotnet' client: the WebView2 SDK cannot be restored from NuGet")
    endif()
endif()

set(CASEMENT_WEBVIEW2_LOADER ${_sdk_root}/build/native/x64/WebView2Loader.dll)
set(CASEMENT_WEBVIEW2_LICENSE ${_sdk_root}/LICENSE.txt)
if(EXISTS ${_sdk_root}/build/native/include/WebView2.h AND EXISTS ${CASEMENT_WEBVIEW2_LOADER})
    set(CASEMENT_WEBVIEW2_FOUND ON)
    # The version of the engine this SDK was made for, which the environment
    # options report to the loader.
    file(STRINGS ${_sdk_root}/build/native/include/WebView2EnvironmentOptions.h _target_line
        REGEX "^#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION L\"[0-9.]+\"")
    string(REGEX MATCH "[0-9.]+\"$" _target_version "${_target_line}")
    string(REPLACE "\"" "" _target_version "${_target_version}")
    add_library(casement_webview2_sdk INTERFACE)
    target_include_directories(casement_webview2_sdk SYSTEM INTERFACE ${_sdk_project}/shim ${_sdk_root}/build/native/include)
    target_compile_definitions(casement_webview2_sdk INTERFACE CASEMENT_WEBVIEW2_TARGET_VERSION=L"${_target_version}")
    message(STATUS "WebView2 SDK ${CASEMENT_WEBVIEW2_VERSION} (engine ${_target_version})")
else()
    set(CASEMENT_WEBVIEW2_FOUND OFF)
    message(WARNING "Building the Windows edition WITHOUT its web view host: the WebView2 SDK is missing")
endif()
