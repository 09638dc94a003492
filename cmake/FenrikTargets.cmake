# Shared helpers for FenrikStudio targets: warnings, build speed (unity
# batches, shared precompiled headers, the linker), the layout rule that
# src/<area>/ is one library whose public headers are included as
# <area/Header.h>, and test programs run as a few shards each.

include(CheckLinkerFlag)

set(FENRIK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Qt's logging macros pass empty variadic arguments.
    list(APPEND FENRIK_WARNINGS -Wno-gnu-zero-variadic-macro-arguments)
endif()
option(FENRIK_WERROR "Treat warnings in our own code as errors" ON)
if(FENRIK_WERROR)
    list(APPEND FENRIK_WARNINGS -Werror)
endif()

# Debug information doubles the compile time and the size of what the linker
# reads; CI turns it off, developers keep it.
option(FENRIK_DEBUG_INFO "Compile with debug information" ON)
if(NOT FENRIK_DEBUG_INFO)
    add_compile_options(-g0)
endif()

# __FILE__ (GoogleTest's failure locations, Qt's message context) names
# sources relative to the checkout: the same everywhere, so a fresh clone in
# another folder still finds its compiles in the compiler cache.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Only the shared libraries a program really calls are loaded, whichever compiler drives the
# link (Debian's GCC asks for this by itself, its clang does not). It also keeps the system
# minizip, which assimp's package lists, from loading ahead of the zip library whose own
# functions bear the same names.
add_link_options(LINKER:--as-needed)

# lld links the test programs several times faster than ld.bfd.
check_linker_flag(CXX "-fuse-ld=lld" FENRIK_HAVE_LLD)
if(FENRIK_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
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

# One precompiled header for all libraries and one for all test programs,
# built once and reused: the same header rebuilt per target cost more than it
# saved. Reuse needs the same compile flags, so the owners are built like the
# targets that reuse them. Only with GCC: clang's precompiled headers carry the
# checkout's paths, so every compile that used one missed the compiler cache
# of another clone, and clang parses the headers of a unity batch about as fast
# without one (the fuzz build's sanitizer flags also differ per library).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT FENRIK_FUZZ)
    set(fenrik_pch_default ON)
else()
    set(fenrik_pch_default OFF)
endif()
option(FENRIK_PCH "Shared precompiled headers for the libraries and the tests" ${fenrik_pch_default})
if(FENRIK_PCH)
    set(FENRIK_PCH_DUMMY ${PROJECT_BINARY_DIR}/fenrik_pch.cpp)
    file(GENERATE OUTPUT ${FENRIK_PCH_DUMMY} CONTENT "// Owner of a shared precompiled header.\n")
    add_library(fenrik_pch_lib OBJECT ${FENRIK_PCH_DUMMY})
    target_link_libraries(fenrik_pch_lib PRIVATE Qt5::Core)
    set_target_properties(fenrik_pch_lib PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(fenrik_pch_lib PRIVATE ${FENRIK_WARNINGS})
    target_compile_definitions(fenrik_pch_lib PRIVATE QT_NO_FOREACH)
    target_precompile_headers(fenrik_pch_lib PRIVATE ${FENRIK_PCH_QT})
endif()

function(fenrik_use_shared_pch target kind)
    if(FENRIK_PCH)
        target_precompile_headers(${target} REUSE_FROM fenrik_pch_${kind})
    endif()
endfunction()

# fenrik_public_include_folder(<target>): the target's public include folder is a root of its
# own in the build tree holding a link to its folder of src/ alone, so that <area/X.h>
# compiles only where that area is linked, not wherever some library exports all of src/.
set(FENRIK_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include)
function(fenrik_public_include_folder target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${FENRIK_INCLUDE_ROOTS}/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # A link left by a checkout in another place is made again.
    set(link ${root}/${folder})
    set(current)
    if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
    endif()
    if(NOT current STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        file(REMOVE ${link})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${link} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# fenrik_add_area(<area> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Creates the static library fenrik_<area> from src/<area>/. A source written <file>@<set>...
# also joins those source sets of the library (the sets and when a file needs one: the top of
# FenrikSubsets.cmake).
function(fenrik_add_area area)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    set(target fenrik_${area})
    fenrik_untagged_sources(sources ${ARG_SOURCES})
    add_library(${target} STATIC ${sources})
    fenrik_source_sets(${target} ${ARG_SOURCES})
    add_library(Fenrik::${area} ALIAS ${target})
    fenrik_public_include_folder(${target})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    fenrik_target_defaults(${target})
    fenrik_use_shared_pch(${target} lib)
    # Every area library, for the layout checks across them in tests/layout.
    set_property(GLOBAL APPEND PROPERTY FENRIK_AREA_TARGETS ${target})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/FenrikSubsets.cmake)

# Test programs group many cases per process: each program is registered as a
# few CTest shards (GoogleTest's own sharding) instead of one process per
# case, and nothing runs at build time to list the cases.
set(FENRIK_TEST_CASES_PER_SHARD 40 CACHE STRING "Test cases per CTest shard of a test program")
set(FENRIK_TEST_MAX_SHARDS 8 CACHE STRING "Most CTest shards of one test program")
# Cases on an X screen take seconds each (a window, GL on the CPU, a worker
# process): their shards are smaller, so that none comes near its time-out on
# two cores, and a parameterised case counts once per language it runs in.
set(FENRIK_SCREEN_CASES_PER_SHARD 12 CACHE STRING "Test cases per CTest shard of a program on the X screen")
set(FENRIK_TEST_RESULTS ${PROJECT_BINARY_DIR}/test-results)

# Each CTest entry's wall time in an earlier run (tests/test-costs.txt, written by
# scripts/update-test-costs). CTest starts the costliest entries first, so that on a few cores
# no long entry starts last and runs alone at the end. A cost given here outranks CTest's own
# timings of the build's earlier runs; only entries missing from the table take those.
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/test-costs.txt fenrik_test_costs REGEX "^[^#]")
# A refreshed table reaches the build's tests without another change to CMake files.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/test-costs.txt)
foreach(line IN LISTS fenrik_test_costs)
    if(line MATCHES "^([^ ]+) ([0-9.]+)$")
        set_property(GLOBAL PROPERTY FENRIK_TEST_COST_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
endforeach()
unset(fenrik_test_costs)

# Gives every test of the calling folder its recorded cost, and keeps the X server from those
# not labelled gl or xvfb: the whole suite may run under one, and those must run as they do
# without it. Called once per folder at its end, so that tests added there with a plain
# add_test are treated alike.
function(fenrik_apply_test_costs)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_property(cost GLOBAL PROPERTY FENRIK_TEST_COST_${test})
        if(cost)
            set_tests_properties(${test} PROPERTIES COST ${cost})
        endif()
        get_test_property(${test} LABELS labels)
        if(NOT "gl" IN_LIST labels AND NOT "xvfb" IN_LIST labels)
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
        endif()
    endforeach()
endfunction()

# fenrik_register_gtest(<program> [SOURCES ...] [SHARDS n] [SLOW filter]
#                       [WALKED filter] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s]
#                       [MEMORY_GB n] [SLOW_MEMORY_GB n] [SLOW_SHARDS n] [LOCKS ...])
# SOURCES are counted for TEST macros to choose the number of shards unless
# SHARDS is given. SLOW is a GoogleTest filter (A.b:C.*) of cases that run as
# one more entry labelled "slow", left out of the shards. WALKED names cases
# another test program runs whole as its child (a traced walk that fails when
# they fail): this program's own entries leave them out. MEMORY_GB is the most
# memory a shard takes: scripts/test hands CTest the memory the machine has, and
# CTest starts no more such shards at once than fit in it; SLOW_MEMORY_GB, when
# given, is the slow entries' own, and SLOW_SHARDS splits the slow cases over that
# many entries (a process keeps what a heavy case took). LOCKS name what only one
# entry may hold at a time (a fixed port), across programs and their shards.
function(fenrik_register_gtest name)
    cmake_parse_arguments(ARG "" "SHARDS;SLOW;WALKED;TIMEOUT;MEMORY_GB;SLOW_MEMORY_GB;SLOW_SHARDS" "SOURCES;LABELS;ENVIRONMENT;LOCKS" ${ARGN})
    # Every program, for the checks across them in tests/layout.
    set_property(GLOBAL APPEND PROPERTY FENRIK_TEST_PROGRAMS ${name})
    set(screen FALSE)
    if("gl" IN_LIST ARG_LABELS OR "xvfb" IN_LIST ARG_LABELS)
        set(screen TRUE)
    endif()
    set(per_shard ${FENRIK_TEST_CASES_PER_SHARD})
    if(screen)
        set(per_shard ${FENRIK_SCREEN_CASES_PER_SHARD})
    endif()
    set(shards ${ARG_SHARDS})
    if(NOT shards)
        set(cases 0)
        foreach(src IN LISTS ARG_SOURCES)
            get_filename_component(path ${src} ABSOLUTE)
            # Generated sources do not exist yet and hold no tests.
            if(src MATCHES "\\.cpp$" AND EXISTS ${path})
                file(STRINGS ${path} found REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
                list(LENGTH found n)
                math(EXPR cases "${cases} + ${n}")
                if(screen)
                    file(STRINGS ${path} found REGEX "^[ \t]*TEST_P[ \t]*\\(")
                    list(LENGTH found n)
                    math(EXPR cases "${cases} + ${n}")
                endif()
            endif()
        endforeach()
        math(EXPR shards "(${cases} + ${per_shard} - 1) / ${per_shard}")
        if(shards LESS 1)
            set(shards 1)
        elseif(shards GREATER FENRIK_TEST_MAX_SHARDS)
            set(shards ${FENRIK_TEST_MAX_SHARDS})
        endif()
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
        if(screen)
            set(ARG_TIMEOUT 900)
        endif()
    endif()
    # Mesa's software GL draws on the calling thread: its threads, one per core, spent two
    # thirds of a board road's CPU waiting on each other between the many small draws. Every
    # test program keeps its cache folder in a fresh temporary home, where Mesa found no shader
    # cache and compiled every shader of every window again: the compiled shaders are shared in
    # the build.
    # So are pocl's OpenCL kernels, which the preview worker and the device checks built again
    # with LLVM in every program (pocl writes its cache entries whole, then renames them).
    set(env QT_QPA_PLATFORM=offscreen FENRIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        LP_NUM_THREADS=0 MESA_SHADER_CACHE_DIR=${PROJECT_BINARY_DIR}/mesa-shader-cache
        POCL_CACHE_DIR=${PROJECT_BINARY_DIR}/pocl-cache ${ARG_ENVIRONMENT})
    set(left_out ${ARG_SLOW})
    if(ARG_WALKED)
        if(left_out)
            string(APPEND left_out ":")
        endif()
        string(APPEND left_out ${ARG_WALKED})
    endif()
    set(filter)
    if(left_out)
        set(filter --gtest_filter=-${left_out})
    endif()
    set(slow_filter ${ARG_SLOW})
    if(ARG_SLOW AND ARG_WALKED)
        string(APPEND slow_filter "-${ARG_WALKED}")
    endif()
    get_property(costed DIRECTORY PROPERTY FENRIK_TEST_COSTS_DEFERRED)
    if(NOT costed)
        set_property(DIRECTORY PROPERTY FENRIK_TEST_COSTS_DEFERRED TRUE)
        cmake_language(DEFER CALL fenrik_apply_test_costs)
    endif()
    set(entries)
    math(EXPR last "${shards} - 1")
    foreach(k RANGE ${last})
        set(test ${name}.${k})
        add_test(NAME ${test} COMMAND ${name} ${filter})
        set_tests_properties(${test} PROPERTIES
            ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${k};GTEST_OUTPUT=xml:${FENRIK_TEST_RESULTS}/${test}.xml"
            TIMEOUT ${ARG_TIMEOUT})
        if(ARG_LABELS)
            set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}")
        endif()
        list(APPEND entries ${test})
    endforeach()
    set(slow_entries)
    if(ARG_SLOW AND ARG_SLOW_SHARDS GREATER 1)
        math(EXPR last "${ARG_SLOW_SHARDS} - 1")
        foreach(k RANGE ${last})
            set(test ${name}.slow.${k})
            add_test(NAME ${test} COMMAND ${name} --gtest_filter=${slow_filter})
            set_tests_properties(${test} PROPERTIES
                ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SLOW_SHARDS};GTEST_SHARD_INDEX=${k};GTEST_OUTPUT=xml:${FENRIK_TEST_RESULTS}/${test}.xml"
                TIMEOUT ${ARG_TIMEOUT} LABELS "slow;${ARG_LABELS}")
            list(APPEND slow_entries ${test})
        endforeach()
    elseif(ARG_SLOW)
        set(test ${name}.slow)
        add_test(NAME ${test} COMMAND ${name} --gtest_filter=${slow_filter})
        set_tests_properties(${test} PROPERTIES
            ENVIRONMENT "${env};GTEST_OUTPUT=xml:${FENRIK_TEST_RESULTS}/${test}.xml"
            TIMEOUT ${ARG_TIMEOUT} LABELS "slow;${ARG_LABELS}")
        list(APPEND slow_entries ${test})
    endif()
    list(APPEND entries ${slow_entries})
    if(ARG_MEMORY_GB)
        set_tests_properties(${entries} PROPERTIES RESOURCE_GROUPS "memory_gb:${ARG_MEMORY_GB}")
    endif()
    if(slow_entries AND ARG_SLOW_MEMORY_GB)
        set_tests_properties(${slow_entries} PROPERTIES RESOURCE_GROUPS "memory_gb:${ARG_SLOW_MEMORY_GB}")
    endif()
    if(ARG_LOCKS)
        set_tests_properties(${entries} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
    endif()
endfunction()

# fenrik_moc_only_when_needed(<target> <source>...): AUTOMOC off when none of the files it
# would scan (the sources and the header beside each) holds a meta-object macro. Most test
# programs have none, and each one's scan and empty moc file still cost two build steps.
function(fenrik_moc_only_when_needed target)
    foreach(src IN LISTS ARGN)
        get_filename_component(path ${src} ABSOLUTE)
        get_filename_component(dir ${path} DIRECTORY)
        get_filename_component(base ${path} NAME_WLE)
        foreach(file ${path} ${dir}/${base}.h ${dir}/${base}.hpp ${dir}/${base}_p.h)
            if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
                file(STRINGS ${file} found LIMIT_COUNT 1
                    REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|\\.moc\"")
                if(found)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# fenrik_add_test(<name> [GUI|SCREEN] SOURCES ... LIBS ... [SHARDS n] [SLOW filter]
#                 [WALKED filter] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s] [MEMORY_GB n]
#                 [SLOW_MEMORY_GB n] [SLOW_SHARDS n] [LOCKS ...])
# One GoogleTest program per area. GUI: the program runs a QApplication
# (widgets, offscreen platform) and links the widget test helpers. SCREEN: as
# GUI, on the X platform whenever DISPLAY is set (tests that grab the screen).
function(fenrik_add_test name)
    cmake_parse_arguments(ARG "GUI;SCREEN" "SHARDS;SLOW;WALKED;TIMEOUT;MEMORY_GB;SLOW_MEMORY_GB;SLOW_SHARDS" "SOURCES;LIBS;ENVIRONMENT;LABELS;LOCKS" ${ARGN})
    if(ARG_SCREEN)
        set(ARG_GUI TRUE)
        set(main fenrik_testmain_screen)
    elseif(ARG_GUI)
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
    fenrik_moc_only_when_needed(${name} ${ARG_SOURCES})
    fenrik_use_shared_pch(${name} test)
    set(pass)
    foreach(opt SHARDS SLOW WALKED TIMEOUT MEMORY_GB SLOW_MEMORY_GB SLOW_SHARDS)
        if(ARG_${opt})
            list(APPEND pass ${opt} ${ARG_${opt}})
        endif()
    endforeach()
    fenrik_register_gtest(${name} SOURCES ${ARG_SOURCES} ${pass}
        LABELS ${ARG_LABELS} ENVIRONMENT ${ARG_ENVIRONMENT} LOCKS ${ARG_LOCKS})
endfunction()

# fenrik_test_locate(<test> <MACRO> <target>): defines MACRO in <test> as the
# path of <target>'s file relative to the test program's folder (resolve it
# with fenrik::test::builtFile), and builds <target> first. An absolute path
# would differ in every clone and keep the test from the compiler cache.
function(fenrik_test_locate test macro target)
    target_compile_definitions(${test} PRIVATE
        "${macro}=\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,$<TARGET_FILE_DIR:${test}>>\"")
    add_dependencies(${test} ${target})
endfunction()

# fenrik_add_header_check(<area> [TARGET <library>]): compiles every public
# header of src/<area>/ on its own, so each stays self-contained. Not part of
# the default build: scripts/test builds the checks of the headers a change
# touched, listed with their objects in <build>/header_checks.txt.
function(fenrik_add_header_check area)
    cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})
    set(target fenrik_${area})
    if(ARG_TARGET)
        set(target ${ARG_TARGET})
    endif()
    get_target_property(sources ${target} SOURCES)
    set(checks)
    set(entries)
    file(RELATIVE_PATH bindir ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    foreach(src IN LISTS sources)
        if(src MATCHES "\\.h$" AND NOT src MATCHES "(^|/)internal/")
            string(MAKE_C_IDENTIFIER "${src}" id)
            set(out ${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp)
            file(GENERATE OUTPUT ${out} CONTENT "#include <${area}/${src}>\n")
            list(APPEND checks ${out})
            list(APPEND entries
                "src/${area}/${src} ${bindir}/CMakeFiles/${target}_header_check.dir/header_check/${id}.cpp.o")
        endif()
    endforeach()
    if(NOT checks)
        return()
    endif()
    add_library(${target}_header_check OBJECT EXCLUDE_FROM_ALL ${checks})
    set_target_properties(${target}_header_check PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${target}_header_check PRIVATE ${target})
    target_compile_options(${target}_header_check PRIVATE ${FENRIK_WARNINGS})
    set_property(GLOBAL APPEND PROPERTY FENRIK_HEADER_CHECKS ${entries})
    set_property(GLOBAL APPEND PROPERTY FENRIK_HEADER_CHECK_TARGETS ${target}_header_check)
endfunction()

# Writes <build>/header_checks.txt ("header object" per line) and the target
# header_check that builds every check; called once after all areas.
function(fenrik_write_header_checks)
    get_property(entries GLOBAL PROPERTY FENRIK_HEADER_CHECKS)
    get_property(targets GLOBAL PROPERTY FENRIK_HEADER_CHECK_TARGETS)
    list(JOIN entries "\n" text)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/header_checks.txt CONTENT "${text}\n")
    if(targets)
        add_custom_target(header_check DEPENDS ${targets})
    endif()
endfunction()

# fenrik_build_beside_program(<target>...)
# Builds each program into FenrikStudio's folder (FENRIK_PROGRAM_DIR): a helper the program
# starts from its own folder, or a test program that drives the main window and so must find
# those helpers and the program's data where the program finds them.
function(fenrik_build_beside_program)
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FENRIK_PROGRAM_DIR})
        endif()
    endforeach()
endfunction()

# fenrik_lay_program_data(<dir>)
# The data the program reads from <program folder>/data (matcaps, shaders,
# icons, the view's font, the operations' shipped default parameters), laid
# into <dir>/data as the installation lays it, and the machine pages'
# descriptions into <dir>/config.
function(fenrik_lay_program_data dir)
    file(COPY ${PROJECT_SOURCE_DIR}/data/predefines ${PROJECT_SOURCE_DIR}/data/ui
         ${PROJECT_SOURCE_DIR}/data/configure DESTINATION ${dir}/data)
    file(COPY ${FENRIK_VIEW_FONT} DESTINATION ${dir}/data/predefines/fonts)
    file(COPY ${PROJECT_SOURCE_DIR}/data/config DESTINATION ${dir})
endfunction()

# Links a program with the build's program allocator, if it has one. The allocator replaces
# malloc for the whole process, so it goes into programs only, never into a library.
function(fenrik_link_allocator target)
    if(TARGET mimalloc)
        target_link_libraries(${target} PRIVATE mimalloc)
    endif()
endfunction()

# fenrik_link_allocator for every program made in dir and the folders below it.
function(fenrik_link_allocator_in dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            fenrik_link_allocator(${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        fenrik_link_allocator_in(${subdir})
    endforeach()
endfunction()
