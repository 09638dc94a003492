# Start-up tests that run the program itself. They need an X server: labelled
# "xvfb", so scripts/test runs them under xvfb-run (on their own they start an
# Xvfb, or fall back to the offscreen platform).
add_executable(startup_tests startup/ProgramStartTest.cpp $<TARGET_OBJECTS:fenrik_testmain>)
target_link_libraries(startup_tests PRIVATE Qt5::Core Fenrik::testsupport GTest::gtest)
target_compile_definitions(startup_tests PRIVATE
    "FENRIK_STUDIO_PROGRAM=\"$<TARGET_FILE:fenrik_studio>\"")
fenrik_target_defaults(startup_tests)
add_dependencies(startup_tests fenrik_studio)
gtest_discover_tests(startup_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS xvfb TIMEOUT 300)
