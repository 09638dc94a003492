# Subsets of the area libraries for builds that run a few programs (fuzzing, the
# ThreadSanitizer programs). Included by FenrikTargets.cmake, whose fenrik_unity and
# fenrik_moc_only_when_needed they use.

# Source sets: a source in an area's list written <file>@<set>[@<set>...] belongs to those
# named sets of the area's library too. The builds of subsets and the fuzz targets that compile
# a few files of an area take them by set, never by path, so a file that moves is written once,
# in its area's list, and carries its sets along. The sets:
#   fuzz, tsan  the area's subset in the fuzz build (fuzz/CMakeLists.txt) or the
#               ThreadSanitizer build (tests/TsanSubsets.cmake);
#   fuzz_skip   left out of the fuzz subset of an area whose subset is all the rest;
#   fuzz_apart  compiled outside the unity batches in the fuzz build;
#   any other   the files one fuzz target compiles itself (AREA <library> SETS <set> there).
# A new file needs no tag until one of those builds fails to link for want of a symbol it
# defines: it then joins the set of the subset or target that lacks it. In an area with
# fuzz_skip files a new file is in the fuzz subset already, and is tagged fuzz_skip only when
# that subset cannot link what it needs. Asking a library for a set none of its sources names
# stops the configure.

# fenrik_untagged_sources(<out> <entry>...): the entries without their sets.
function(fenrik_untagged_sources out)
    list(TRANSFORM ARGN REPLACE "@.*$" "" OUTPUT_VARIABLE files)
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# fenrik_source_sets(<target> <entry>...): records the sets the entries name on the target.
function(fenrik_source_sets target)
    set(tagged ${ARGN})
    list(FILTER tagged INCLUDE REGEX "@")
    foreach(entry IN LISTS tagged)
        string(REPLACE "@" ";" parts "${entry}")
        list(POP_FRONT parts file)
        foreach(set IN LISTS parts)
            set_property(TARGET ${target} APPEND PROPERTY FENRIK_SOURCE_SET_${set} ${file})
        endforeach()
    endforeach()
endfunction()

# fenrik_set_sources(<out> <library> <set>...): the sources of those sets of the library, full
# paths, in the library's order. A set the library does not have stops the configure.
function(fenrik_set_sources out library)
    set(wanted)
    foreach(set IN LISTS ARGN)
        get_target_property(files ${library} FENRIK_SOURCE_SET_${set})
        if(NOT files)
            message(FATAL_ERROR "${library} has no source set ${set}")
        endif()
        list(APPEND wanted ${files})
    endforeach()
    get_target_property(dir ${library} SOURCE_DIR)
    get_target_property(sources ${library} SOURCES)
    set(result)
    foreach(file IN LISTS sources)
        if(file IN_LIST wanted)
            get_filename_component(file ${file} ABSOLUTE BASE_DIR ${dir})
            list(APPEND result ${file})
        endif()
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# fenrik_area_subset(<name> AREA <library> [SOURCES <file>... | EXCEPT <file>...])
# A static library of some sources of an area library (paths relative to its folder, or full):
# those of SOURCES, or all of them less those of EXCEPT (the two are refused together),
# compiled as that library compiles them (include folders, definitions, warnings,
# instrumentation, unity batches, each file's own options), linked to nothing yet:
# fenrik_linked_subset links it.
function(fenrik_area_subset name)
    cmake_parse_arguments(ARG "" "AREA" "SOURCES;EXCEPT" ${ARGN})
    # A subset names the files it keeps or those it leaves out, not both: EXCEPT would have
    # nothing to take from a list that SOURCES gives whole.
    if(ARG_SOURCES AND ARG_EXCEPT)
        message(FATAL_ERROR "fenrik_area_subset(${name}): give SOURCES or EXCEPT, not both")
    endif()
    get_target_property(dir ${ARG_AREA} SOURCE_DIR)
    if(NOT ARG_SOURCES)
        get_target_property(ARG_SOURCES ${ARG_AREA} SOURCES)
        foreach(file IN LISTS ARG_EXCEPT)
            if(NOT file IN_LIST ARG_SOURCES)
                message(FATAL_ERROR "${file} is no source of ${ARG_AREA}")
            endif()
        endforeach()
        list(REMOVE_ITEM ARG_SOURCES ${ARG_EXCEPT})
    endif()
    set(files)
    foreach(file IN LISTS ARG_SOURCES)
        # Source sets and generated sources come with their full path.
        get_filename_component(file ${file} ABSOLUTE BASE_DIR ${dir})
        list(APPEND files ${file})
    endforeach()
    set(ARG_SOURCES ${files})
    add_library(${name} STATIC ${ARG_SOURCES})
    foreach(prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS
            INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_OPTIONS)
        get_target_property(value ${ARG_AREA} ${prop})
        if(value)
            set_property(TARGET ${name} PROPERTY ${prop} "${value}")
        endif()
    endforeach()
    # Definitions the area's folder gives all its targets (OpenCASCADE's).
    get_directory_property(definitions DIRECTORY ${dir} COMPILE_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${definitions})
    # An area adds outside libraries' folders only as system folders, which the copy misses.
    get_target_property(includes ${ARG_AREA} INCLUDE_DIRECTORIES)
    foreach(include IN LISTS includes)
        if(include MATCHES "^/" AND NOT include MATCHES "^(${PROJECT_SOURCE_DIR}|${PROJECT_BINARY_DIR})/")
            target_include_directories(${name} SYSTEM PRIVATE ${include})
        endif()
    endforeach()
    foreach(file IN LISTS ARG_SOURCES)
        foreach(prop COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES
                SKIP_UNITY_BUILD_INCLUSION)
            get_source_file_property(value ${file} DIRECTORY ${dir} ${prop})
            if(value)
                set_source_files_properties(${file} TARGET_DIRECTORY ${name}
                    PROPERTIES ${prop} "${value}")
            endif()
        endforeach()
    endforeach()
    set_target_properties(${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
    fenrik_unity(${name})
    # An area that cannot be built in batches keeps its files apart here too.
    get_target_property(unity ${ARG_AREA} UNITY_BUILD)
    if(NOT unity)
        set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    else()
        fenrik_area_batches(${name} ${ARG_AREA} ${ARG_SOURCES})
    endif()
    fenrik_moc_only_when_needed(${name} ${ARG_SOURCES})
endfunction()

# fenrik_area_batches(<subset> <library> <source>...): each source of the subset goes in the
# batch numbered as the library's batch that holds it (CMake's batches: the library's C++
# sources in order, those compiled apart left out, so many to a batch). Two files then share a batch here
# only where they share one in the library, whatever order the library lists them in; files
# not of the library (generated here) are compiled apart.
function(fenrik_area_batches subset library)
    get_target_property(dir ${library} SOURCE_DIR)
    get_target_property(size ${library} UNITY_BUILD_BATCH_SIZE)
    if(NOT size)
        set(size 8)
    endif()
    get_target_property(all ${library} SOURCES)
    set(index 0)
    foreach(file IN LISTS all)
        if(NOT file MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        get_filename_component(path ${file} ABSOLUTE BASE_DIR ${dir})
        get_source_file_property(apart ${path} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(header ${path} DIRECTORY ${dir} HEADER_FILE_ONLY)
        if(apart OR header)
            continue()
        endif()
        if(path IN_LIST ARGN)
            math(EXPR batch "${index} / ${size}")
            set_source_files_properties(${path} TARGET_DIRECTORY ${subset}
                PROPERTIES UNITY_GROUP ${batch})
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    set_target_properties(${subset} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# A build of subsets names in FENRIK_<KIND>_SUBSETS (kind: fuzz, tsan) the libraries it
# replaces, each by fenrik_<kind>_<name less fenrik_>: a subset of the area's sources, or a
# stand-in where the programs take none of its code. Each subset links what its area links,
# with those libraries replaced in turn, so its links are derived, never listed by hand.

# fenrik_subset_name(<out> <kind> <library>): the name of the library's subset of that kind.
function(fenrik_subset_name out kind library)
    string(REGEX REPLACE "^fenrik_" "" bare ${library})
    set(${out} fenrik_${kind}_${bare} PARENT_SCOPE)
endfunction()

# fenrik_subset_links(<out> <kind> <item>...): the link items with every library of
# FENRIK_<KIND>_SUBSETS, named directly or through an alias, named by its subset.
function(fenrik_subset_links out kind)
    string(TOUPPER ${kind} upper)
    set(mapped)
    foreach(item IN LISTS ARGN)
        set(wrap "")
        if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(item ${CMAKE_MATCH_1})
            set(wrap LINK_ONLY)
        endif()
        set(target ${item})
        if(TARGET ${item})
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
                set(target ${aliased})
            endif()
        endif()
        if(target IN_LIST FENRIK_${upper}_SUBSETS)
            fenrik_subset_name(item ${kind} ${target})
        endif()
        if(wrap)
            set(item "$<LINK_ONLY:${item}>")
        endif()
        list(APPEND mapped "${item}")
    endforeach()
    set(${out} "${mapped}" PARENT_SCOPE)
endfunction()

# fenrik_linked_subset(<kind> <library> [ALL | SETS <set>... | EXCEPT_SETS <set>...]
#     [GENERATED <file>...]): the subset of the library for that kind's build, linked as the
# library is (fenrik_subset_links). ALL takes every source, SETS the sources of those source
# sets of the library, EXCEPT_SETS all but those; GENERATED adds files this build makes itself.
# With none of the three, the stand-in, which passes on the library's headers and public links
# alone.
function(fenrik_linked_subset kind library)
    cmake_parse_arguments(ARG "ALL" "" "SETS;EXCEPT_SETS;GENERATED" ${ARGN})
    fenrik_subset_name(name ${kind} ${library})
    get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
    if(NOT interface)
        set(interface)
    endif()
    if(NOT ARG_SETS AND NOT ARG_EXCEPT_SETS AND NOT ARG_ALL)
        add_library(${name} INTERFACE)
        foreach(prop INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS)
            get_target_property(value ${library} ${prop})
            if(value)
                set_property(TARGET ${name} PROPERTY ${prop} "${value}")
            endif()
        endforeach()
        # Nothing of its own to link: its private libraries stay out.
        list(FILTER interface EXCLUDE REGEX "^\\$<LINK_ONLY:")
        fenrik_subset_links(interface ${kind} ${interface})
        set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES "${interface}")
        return()
    endif()
    if(ARG_SETS AND ARG_EXCEPT_SETS)
        message(FATAL_ERROR "fenrik_linked_subset(${kind} ${library}): give SETS or EXCEPT_SETS, not both")
    endif()
    if(ARG_SETS)
        fenrik_set_sources(sources ${library} ${ARG_SETS})
    else()
        fenrik_set_sources(left_out ${library} ${ARG_EXCEPT_SETS})
        get_target_property(dir ${library} SOURCE_DIR)
        get_target_property(all ${library} SOURCES)
        set(sources)
        foreach(file IN LISTS all)
            get_filename_component(file ${file} ABSOLUTE BASE_DIR ${dir})
            if(NOT file IN_LIST left_out)
                list(APPEND sources ${file})
            endif()
        endforeach()
    endif()
    fenrik_area_subset(${name} AREA ${library} SOURCES ${sources} ${ARG_GENERATED})
    get_target_property(links ${library} LINK_LIBRARIES)
    if(NOT links)
        set(links)
    endif()
    fenrik_subset_links(links ${kind} ${links})
    fenrik_subset_links(interface ${kind} ${interface})
    set_property(TARGET ${name} PROPERTY LINK_LIBRARIES "${links}")
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES "${interface}")
endfunction()
