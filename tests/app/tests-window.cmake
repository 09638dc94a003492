set(APP_TESTS_WINDOW
    window/WindowTestSupport.h
    window/MainWindowTest.cpp
    window/MainWindowProjectTest.cpp
    window/MainWindowSettingsTest.cpp
    window/MainWindowNoticesTest.cpp
)
