# The program's layers, lowest first:
#
#     base → context → platform interface → bridge → shell → executable
#                                  ↑
#                               backend
#
# Every layer is a library of its own that links only the layers below it.
# Headers are included by their path from the repository root ("bridge/...").
# A layer does not see the whole tree: it gets an include root of its own
# under the build folder that holds links to its own folders only, and
# inherits the roots of the layers it links. An include of a higher layer
# therefore fails to compile ("No such file or directory") instead of working
# by accident.

set(CASEMENT_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer-roots)

# casement_layer_root(<target> [FOLDERS <folder>...] [HEADERS <header>...])
#
# Makes the include root of <target>: a link for every folder (relative to the
# source root), and for every header a link inside a real folder, for layers
# that own single headers of a folder whose subfolders belong to others (the
# platform interface's headers beside the backends' folders).
function(casement_layer_root target)
    cmake_parse_arguments(ARG "" "" "FOLDERS;HEADERS" ${ARGN})
    set(root ${CASEMENT_LAYER_ROOTS}/${target})
    file(REMOVE_RECURSE ${root})
    foreach(folder IN LISTS ARG_FOLDERS)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    foreach(header IN LISTS ARG_HEADERS)
        get_filename_component(parent ${root}/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
