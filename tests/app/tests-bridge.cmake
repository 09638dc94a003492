set(APP_TESTS_BRIDGE
    bridge/BridgeTestSupport.h
    bridge/LocalModelServiceTest.cpp
    bridge/LocalModelControllerTest.cpp
)
