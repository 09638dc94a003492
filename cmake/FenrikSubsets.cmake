# Subsets of the area libraries for builds that run a few programs (fuzzing, the
# ThreadSanitizer programs). Included by FenrikTargets.cmake, whose fenrik_unity and
# fenrik_moc_only_when_needed they use.

# fenrik_area_subset(<name> AREA <library> [SOURCES <file>... | EXCEPT <file>...] [LIBS <lib>...]
#                    [HEADERS <library>...])
# A static library of some sources of an area library (paths relative to its folder): those of
# SOURCES, or all of them less those of EXCEPT (the two are refused together), compiled as that library compiles them
# (include folders, definitions, warnings, instrumentation, unity batches, each file's own
# options) but linked only to LIBS and seeing only the headers of HEADERS. For builds that run
# a few programs (fuzzing, the ThreadSanitizer programs) and need not compile what those
# programs never link.
function(fenrik_area_subset name)
    cmake_parse_arguments(ARG "" "AREA" "SOURCES;EXCEPT;LIBS;HEADERS" ${ARGN})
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
    foreach(area IN LISTS ARG_HEADERS)
        target_include_directories(${name} PRIVATE
            $<TARGET_PROPERTY:${area},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
    fenrik_unity(${name})
    # An area that cannot be built in batches keeps its files apart here too.
    get_target_property(unity ${ARG_AREA} UNITY_BUILD)
    if(NOT unity)
        set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    endif()
    fenrik_moc_only_when_needed(${name} ${ARG_SOURCES})
endfunction()
