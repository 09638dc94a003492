set(APP_TESTS_HOME
    home/HomeTestSupport.h
    home/GridLayoutManagerTest.cpp
    home/HomeWidgetTest.cpp
    home/HomeSignInTest.cpp
    home/HomeScreensTest.cpp
)
# The start page screenshots land in the build tree, beside the test program.
set_property(SOURCE home/HomeScreensTest.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    "FENRIK_HOME_SCREENS_DIR=\"${CMAKE_CURRENT_BINARY_DIR}/screens\"")
