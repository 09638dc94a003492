# Machine link core against the fake machine on loopback TCP, and the probing
# commands. Supervision timings are shortened through the settings file.
set(MACHINE_TESTS_LINK
    LinkTestSupport.h
    AdvancedProcessingTest.cpp
    ConnectionManagerTest.cpp
    LinkSupervisionTest.cpp
)
