set(APP_TESTS_STARTUP
    startup/StartupLogCapture.h
    startup/HandOverTest.cpp
    startup/HandOverChannelTest.cpp
    startup/DisplayScaleTest.cpp
    startup/ScopedTimerTest.cpp
)
