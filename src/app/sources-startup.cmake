set(APP_SOURCES_STARTUP
    SingleApplication.h SingleApplication.cpp
    StartupHandOver.h StartupHandOver.cpp
    StartupHandOverChannel.h StartupHandOverChannel.cpp
    StartupOpenLink.h StartupOpenLink.cpp
    Startup.h Startup.cpp
    ScopedTimer.h ScopedTimer.cpp
    MenuIconFixStyle.h MenuIconFixStyle.cpp
    resources/startup.qrc
)
