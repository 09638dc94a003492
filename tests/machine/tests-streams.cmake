# Serial and TCP byte streams against the fake machine.
find_package(Qt5 5.15 REQUIRED COMPONENTS SerialPort Network)
set(MACHINE_TESTS_STREAMS
    fake/FakeMachine.h fake/FakeMachine.cpp
    fake/PtyPair.h fake/PtyPair.cpp
    fake/MessageCapture.h fake/MessageCapture.cpp
    BaseStreamTest.cpp
    WifiStreamTest.cpp
    SerialStreamTest.cpp
)
