set(APP_SOURCES_WINDOW
    MainWindow.h MainWindow.cpp
    MainWindowUi.h MainWindowUi.cpp
    MainWindowTexts.h
    MainWindowProject.cpp
    MainWindowSettings.cpp
    MainWindowNotices.cpp
    AboutWidget.h AboutWidget.cpp
    resources/window.qrc
)
