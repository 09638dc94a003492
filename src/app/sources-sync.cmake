set(APP_SOURCES_SYNC
    ApiClient.h ApiClient.cpp
)
