# What the build holds of the order of the layers (CMakeLists.txt, DEWLIGHT_LAYERS), and what it
# tells the layering check (scripts/check-layers.sh).
include(${CMAKE_CURRENT_LIST_DIR}/LinkGraph.cmake)

# The check reads the targets the build made, their sources, include paths and link closures,
# through CMake's file API. CMake reads the query when a configure starts, so that a new build
# tree has its reply from its second configure on (the layering test's setup makes it).
file(WRITE ${CMAKE_BINARY_DIR}/.cmake/api/v1/query/client-dewlight/codemodel-v2 "")

# dewlight_folder_root(<folder> <out>): a directory of the build that shows one folder of the
# source tree and nothing else, under its own name ("core" shows as core/), so that its headers
# are still named from the top ("core/Date.h").
function(dewlight_folder_root folder out)
    string(REPLACE "/" "." key "${folder}")
    set(root ${CMAKE_BINARY_DIR}/folders/${key})
    if(NOT IS_SYMLINK ${root}/${folder})
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    set(${out} ${root} PARENT_SCOPE)
endfunction()

# dewlight_expose_own_folders(<directory>): each target made in the directory, or below it, has
# on its include path its own folder, and hands on to what links it only that folder. A target's
# include path then holds the folders of what it links and nothing more: a header of a layer it
# may not use does not compile. Interface libraries and custom targets have no sources of their
# own to show.
function(dewlight_expose_own_folders directory)
    dewlight_collect_targets(${directory} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set(scope PRIVATE)
        elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
            set(scope PUBLIC)
        else()
            continue()
        endif()
        get_target_property(source ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source})
        dewlight_folder_root(${folder} root)
        target_include_directories(${target} ${scope} ${root})
    endforeach()
endfunction()
