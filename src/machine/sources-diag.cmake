set(MACHINE_SOURCES_DIAG
    ModuleBase.h ModuleBase.cpp
    CNCStateManagerDiagnose.cpp
    EscapeSystemManager.h EscapeSystemManager.cpp
    ConfigManager.h ConfigManager.cpp
)
