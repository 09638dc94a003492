# Read by CTest when a run starts, before any test is listed (the top folder's
# TEST_INCLUDE_FILES). A loaded machine runs every test slower by about its load
# over its cores, and the deadlines that only guard against a hang are stretched
# by as much: FENRIK_TEST_TIME_SCALE, set here unless the caller gave one, reaches
# every test program (support/Wait.h reads it), and each test's TIMEOUT is
# multiplied by it.
#
# The figure: the one-minute load average plus the test programs about to run at
# once (FENRIK_TEST_JOBS, which scripts/test sets to its CTest -j; one per core
# when unset), over the cores, rounded up; 1 to 20.

# Once: a second wrapper would multiply every TIMEOUT again.
include_guard(GLOBAL)

set(_fenrik_scale "$ENV{FENRIK_TEST_TIME_SCALE}")
if(NOT _fenrik_scale MATCHES "^[1-9][0-9]?$|^100$")
    set(_fenrik_scale 1)
    cmake_host_system_information(RESULT _fenrik_cores QUERY NUMBER_OF_LOGICAL_CORES)
    set(_fenrik_jobs "$ENV{FENRIK_TEST_JOBS}")
    if(NOT _fenrik_jobs MATCHES "^[0-9]+$")
        set(_fenrik_jobs ${_fenrik_cores})
    endif()
    if(EXISTS /proc/loadavg AND _fenrik_cores GREATER 0)
        file(READ /proc/loadavg _fenrik_load)
        # The one-minute figure in hundredths, for CMake's whole-number arithmetic.
        if(_fenrik_load MATCHES "^([0-9]+)\\.([0-9][0-9])")
            math(EXPR _fenrik_hundredths "${CMAKE_MATCH_1} * 100 + ${CMAKE_MATCH_2} + ${_fenrik_jobs} * 100")
            math(EXPR _fenrik_per_core "${_fenrik_cores} * 100")
            math(EXPR _fenrik_scale "(${_fenrik_hundredths} + ${_fenrik_per_core} - 1) / ${_fenrik_per_core}")
            if(_fenrik_scale LESS 1)
                set(_fenrik_scale 1)
            elseif(_fenrik_scale GREATER 20)
                set(_fenrik_scale 20)
            endif()
        endif()
    endif()
    set(ENV{FENRIK_TEST_TIME_SCALE} "${_fenrik_scale}")
endif()

if(_fenrik_scale GREATER 1)
    # Every later set_tests_properties, in this folder's file and the ones below, passes
    # through here: a whole-second TIMEOUT is multiplied, everything else goes on as given.
    # Each argument is passed on bracket-quoted, so lists (ENVIRONMENT, LABELS) stay whole.
    function(set_tests_properties)
        set(_call "_set_tests_properties(")
        set(_properties FALSE)
        set(_is_name TRUE)
        set(_scale_next FALSE)
        math(EXPR _last "${ARGC} - 1")
        foreach(_i RANGE ${_last})
            set(_arg "${ARGV${_i}}")
            if(_properties)
                if(_scale_next AND _arg MATCHES "^[0-9]+$")
                    math(EXPR _arg "${_arg} * $ENV{FENRIK_TEST_TIME_SCALE}")
                endif()
                set(_scale_next FALSE)
                if(_is_name)
                    if(_arg STREQUAL "TIMEOUT")
                        set(_scale_next TRUE)
                    endif()
                    set(_is_name FALSE)
                else()
                    set(_is_name TRUE)
                endif()
            elseif(_arg STREQUAL "PROPERTIES")
                set(_properties TRUE)
            endif()
            string(APPEND _call " [==[${_arg}]==]")
        endforeach()
        cmake_language(EVAL CODE "${_call})")
    endfunction()
endif()
