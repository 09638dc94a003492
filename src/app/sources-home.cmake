set(APP_SOURCES_HOME
    HomeWidget.h HomeWidget.cpp
    GridLayoutManager.h GridLayoutManager.cpp
    resources/home.qrc
)
