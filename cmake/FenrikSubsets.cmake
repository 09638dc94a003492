# Subsets of the area libraries for builds that run a few programs (fuzzing, the
# ThreadSanitizer programs). Included by FenrikTargets.cmake, whose fenrik_unity and
# fenrik_moc_only_when_needed they use.

# fenrik_area_subset(<name> AREA <library> [SOURCES <file>... | EXCEPT <file>...])
# A static library of some sources of an area library (paths relative to its folder): those of
# SOURCES, or all of them less those of EXCEPT (the two are refused together), compiled as that
# library compiles them (include folders, definitions, warnings, instrumentation, unity batches,
# each file's own options), linked to nothing yet: fenrik_linked_subset links it.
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
        # Generated sources come with their full path.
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
    endif()
    fenrik_moc_only_when_needed(${name} ${ARG_SOURCES})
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

# fenrik_linked_subset(<kind> <library> [ALL | SOURCES <file>... | EXCEPT <file>...]): the
# subset of the library for that kind's build, linked as the library is (fenrik_subset_links).
# ALL takes every source; with none of the three, the stand-in, which passes on the library's
# headers and public links alone.
function(fenrik_linked_subset kind library)
    cmake_parse_arguments(ARG "ALL" "" "SOURCES;EXCEPT" ${ARGN})
    fenrik_subset_name(name ${kind} ${library})
    get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
    if(NOT interface)
        set(interface)
    endif()
    if(NOT ARG_SOURCES AND NOT ARG_EXCEPT AND NOT ARG_ALL)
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
    fenrik_area_subset(${name} AREA ${library} SOURCES ${ARG_SOURCES} EXCEPT ${ARG_EXCEPT})
    get_target_property(links ${library} LINK_LIBRARIES)
    if(NOT links)
        set(links)
    endif()
    fenrik_subset_links(links ${kind} ${links})
    fenrik_subset_links(interface ${kind} ${interface})
    set_property(TARGET ${name} PROPERTY LINK_LIBRARIES "${links}")
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES "${interface}")
endfunction()
