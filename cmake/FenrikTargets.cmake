# Shared helpers for FenrikStudio targets: warnings, precompiled headers and
# the layout rule that src/<area>/ is one library whose public headers are
# included as <area/Header.h>.

set(FENRIK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Qt's logging macros pass empty variadic arguments.
    list(APPEND FENRIK_WARNINGS -Wno-gnu-zero-variadic-macro-arguments)
endif()

# Qt and standard headers that nearly every translation unit pulls in.
set(FENRIK_PCH_QT <QtCore/QObject> <QtCore/QString> <QtCore/QStringList>
    <QtCore/QList> <QtCore/QVector> <QtCore/QMap> <QtCore/QByteArray>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue>
    <QtCore/QJsonDocument> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <QtCore/QDebug> <QtCore/QLoggingCategory>
    <memory> <vector> <string> <map> <functional> <algorithm>)

# Unity batches cut a cold build by more than a third. "none" builds file by
# file (quicker to rebuild one changed file); a list builds only the named
# area folders (src/<area>, tests/<area>) as batches.
set(FENRIK_UNITY "all" CACHE STRING "Areas built as unity batches: all, none or a list of area folders")
set(FENRIK_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")

function(fenrik_unity target)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    if(FENRIK_UNITY STREQUAL "all" OR folder IN_LIST FENRIK_UNITY)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${FENRIK_UNITY_BATCH})
    else()
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
endfunction()

function(fenrik_target_defaults target)
    target_compile_options(${target} PRIVATE ${FENRIK_WARNINGS})
    target_compile_definitions(${target} PRIVATE
        QT_NO_FOREACH)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    fenrik_unity(${target})
endfunction()

# fenrik_add_area(<area> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Creates the static library fenrik_<area> from src/<area>/.
function(fenrik_add_area area)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    set(target fenrik_${area})
    add_library(${target} STATIC ${ARG_SOURCES})
    add_library(Fenrik::${area} ALIAS ${target})
    target_include_directories(${target}
        PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    fenrik_target_defaults(${target})
    target_precompile_headers(${target} PRIVATE ${FENRIK_PCH_QT})
endfunction()

# fenrik_add_test(<name> [GUI] SOURCES ... LIBS ...): one GoogleTest executable per area.
# GUI: the program runs a QApplication (widgets, offscreen platform).
function(fenrik_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    if(ARG_GUI)
        set(main fenrik_testmain_gui)
    else()
        set(main fenrik_testmain)
    endif()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:${main}>)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Fenrik::testsupport GTest::gtest GTest::gmock)
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE Fenrik::testsupport_gui Qt5::Widgets)
    endif()
    fenrik_target_defaults(${name})
    target_precompile_headers(${name} PRIVATE ${FENRIK_PCH_QT} <gtest/gtest.h>)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FENRIK_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENVIRONMENT}")
endfunction()

# fenrik_add_header_check(<area>): compiles every public header of src/<area>/
# on its own, so each stays self-contained.
function(fenrik_add_header_check area)
    set(target fenrik_${area})
    get_target_property(sources ${target} SOURCES)
    set(checks)
    foreach(src IN LISTS sources)
        if(src MATCHES "\\.h$" AND NOT src MATCHES "^internal/")
            string(MAKE_C_IDENTIFIER "${src}" id)
            set(out ${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp)
            file(GENERATE OUTPUT ${out} CONTENT "#include <${area}/${src}>\n")
            list(APPEND checks ${out})
        endif()
    endforeach()
    if(NOT checks)
        return()
    endif()
    add_library(${target}_header_check OBJECT EXCLUDE_FROM_ALL ${checks})
    set_target_properties(${target}_header_check PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${target}_header_check PRIVATE ${target})
    target_compile_options(${target}_header_check PRIVATE ${FENRIK_WARNINGS})
endfunction()
