set(APP_TESTS_SYNC
    sync/FakeSyncService.h
    sync/ApiClientTest.cpp
)
