# find_package(QScintilla): QScintilla built for Qt 6, the editor component of the Script tab.
#
# Debian's libqscintilla2-qt6-dev ships neither a CMake package nor a pkg-config file: the headers
# sit in Qt's own include folder under Qsci/ (included as <Qsci/qsciscintilla.h>) and the library
# is libqscintilla2_qt6. Call after find_package(Qt6 ... Widgets).
#
# Result: QScintilla_FOUND, QScintilla_VERSION and the imported target QScintilla::QScintilla.

set(_qsci_hints)
if(TARGET Qt6::Core)
    get_target_property(_qsci_hints Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
endif()
if(QT6_INSTALL_PREFIX AND QT6_INSTALL_HEADERS)
    list(APPEND _qsci_hints ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
endif()

find_path(QScintilla_INCLUDE_DIR Qsci/qsciscintilla.h HINTS ${_qsci_hints} PATH_SUFFIXES qt6)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6)

if(QScintilla_INCLUDE_DIR AND EXISTS ${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h)
    file(STRINGS ${QScintilla_INCLUDE_DIR}/Qsci/qsciglobal.h _qsci_version_line
         REGEX "^#define QSCINTILLA_VERSION_STR ")
    string(REGEX REPLACE ".*\"(.*)\".*" "\\1" QScintilla_VERSION "${_qsci_version_line}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
    REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR
    VERSION_VAR QScintilla_VERSION)

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
    add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
    set_target_properties(QScintilla::QScintilla PROPERTIES
        IMPORTED_LOCATION ${QScintilla_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${QScintilla_INCLUDE_DIR}
        INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL
        INTERFACE_LINK_LIBRARIES Qt6::Widgets)
endif()
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)
