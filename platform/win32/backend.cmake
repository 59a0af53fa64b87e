# The Win32 backend of the Windows edition. Everything it imports is a
# system DLL; the WebView2 loader and the newer DPI calls are looked up at
# run time. The web view host needs Microsoft's WebView2 SDK
# (cmake/webview2-sdk.cmake).
if(CASEMENT_WEBVIEW2_FOUND)
    set(_web_view_host_sources
        ${CMAKE_CURRENT_LIST_DIR}/webview2/creation_failure.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/environment_options.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/file_drag_messages.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/scheme_address.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2_downloads.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2_environments.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2_frames.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2_process_failures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2_recovery.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/web_message.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2_host.cpp
        ${CMAKE_CURRENT_LIST_DIR}/webview2/webview2_request.cpp)
else()
    set(_web_view_host_sources ${CMAKE_CURRENT_LIST_DIR}/no_web_view_host.cpp)
endif()
add_library(casement_backend STATIC
    ${_web_view_host_sources}
    ${CMAKE_CURRENT_LIST_DIR}/random.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recovery_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/error_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/known_folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_launcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_missing_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_view_runtime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_app_identity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_backend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_drop_target.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_monitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_native_menus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_recovery_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_theme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_window_changes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_window_events.cpp
)
casement_layer_root(casement_backend FOLDERS platform/win32)
target_compile_definitions(casement_backend PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(casement_backend PUBLIC casement_platform_interface casement_backend_core PRIVATE casement_warnings
    user32 gdi32 shell32 shlwapi ole32 uuid comctl32 advapi32 bcrypt)
if(CASEMENT_WEBVIEW2_FOUND)
    target_link_libraries(casement_backend PRIVATE casement_webview2_sdk)
endif()
