set(APP_SOURCES_BRIDGE
    LocalModelService.h LocalModelService.cpp
    LocalModelController.h LocalModelController.cpp
    internal/BridgeHttp.h internal/BridgeHttp.cpp
)
