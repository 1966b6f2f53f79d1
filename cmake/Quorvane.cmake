# Shared build settings and helpers, used by the main build and by the fuzz build.

# The repository's root (PROJECT_SOURCE_DIR is another folder in the fuzz build).
get_filename_component(QUORVANE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(QUORVANE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                      -Woverloaded-virtual -Wimplicit-fallthrough)

# quorvane_library(<name> SOURCES ... [DEPENDS ...])
# One static library per subsystem layer; DEPENDS names the libraries below it.
# A subsystem without sources yet is an interface library that only carries its dependencies.
function(quorvane_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${QUORVANE_ROOT}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${QUORVANE_ROOT}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE ${QUORVANE_WARNINGS})
endfunction()
