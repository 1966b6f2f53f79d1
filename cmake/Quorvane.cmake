# Shared build settings and helpers, used by the main build and by the fuzz build.

# The repository's root (PROJECT_SOURCE_DIR is another folder in the fuzz build).
get_filename_component(QUORVANE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(QUORVANE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                      -Woverloaded-virtual -Wimplicit-fallthrough)

# quorvane_library(<name> [SOURCES ...] [DEPENDS ...])
# One static library per folder under src/; DEPENDS names the libraries below it. A folder without
# sources is an interface library that only carries its dependencies.
#
# A library does not see src/ as a whole: it publishes the headers of its own folder, and only
# those, through an include root of its own in the build tree (a link per header, at the path the
# code includes it by, "grid/SheetModel.h"). So a file can include its own folder's headers and
# the headers of what its library links, and any other include fails to compile.
function(quorvane_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    file(RELATIVE_PATH folder ${QUORVANE_ROOT}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS headers)
        get_filename_component(file ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${folder}/${file} SYMBOLIC)
    endforeach()
    # For the layering test: the folder, its library and what the library links.
    string(REPLACE ";" "," links "${ARG_DEPENDS}")
    set_property(GLOBAL APPEND PROPERTY QUORVANE_LIBRARIES "${folder} ${name} ${links}")
    if(NOT ARG_SOURCES)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${root})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE ${QUORVANE_WARNINGS})
endfunction()
