# cmake -DSCALING=<cmake/TestTimeScale.cmake> [-DGIVEN=n] -P check-time-scale.cmake
# The CTest-time stretching of the guards: the figure it settles on, and a test's properties
# passed on whole with only the TIMEOUT multiplied. A list split on the way (ENVIRONMENT,
# LABELS) would break every test of the suite.

# Stands in for CTest's own command, defined first: the scaling wraps it and calls it on.
function(set_tests_properties)
    set(seen)
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
        string(APPEND seen "[${ARGV${i}}]")
    endforeach()
    set_property(GLOBAL PROPERTY check_seen "${seen}")
endfunction()

include(${SCALING})
set(scale "$ENV{FENRIK_TEST_TIME_SCALE}")
if(DEFINED GIVEN AND NOT scale STREQUAL GIVEN)
    message(FATAL_ERROR "the scale given was ${GIVEN}, the tests would see '${scale}'")
endif()
if(NOT scale MATCHES "^[0-9]+$" OR scale LESS 1 OR scale GREATER 20)
    message(FATAL_ERROR "the scale worked out is '${scale}', not 1 to 20")
endif()

set_tests_properties(demo PROPERTIES ENVIRONMENT "A=1;B=2" TIMEOUT 300 LABELS "x;TIMEOUT")
get_property(seen GLOBAL PROPERTY check_seen)
math(EXPR timeout "300 * ${scale}")
set(expected "[demo][PROPERTIES][ENVIRONMENT][A=1;B=2][TIMEOUT][${timeout}][LABELS][x;TIMEOUT]")
if(NOT seen STREQUAL expected)
    message(FATAL_ERROR "passed on as ${seen}, not ${expected}")
endif()
