# The FenrikStudio program.
find_package(Qt5 5.15 REQUIRED COMPONENTS Gui Widgets Network)
find_package(X11)
if(X11_FOUND)
    # Measures the display before the application object exists.
    target_link_libraries(fenrik_app PRIVATE X11::X11)
    set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/StartupDisplay.cpp APPEND PROPERTY
        COMPILE_DEFINITIONS FENRIK_HAVE_X11)
endif()
# Xlib's macros must not meet Qt's names through a shared precompiled header.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/StartupDisplay.cpp PROPERTIES
    SKIP_PRECOMPILE_HEADERS ON)

add_executable(fenrik_studio main.cpp)
set_target_properties(fenrik_studio PROPERTIES OUTPUT_NAME FenrikStudio)
target_link_libraries(fenrik_studio PRIVATE Fenrik::app Fenrik::platform Fenrik::project
    Fenrik::widgets Fenrik::library Qt5::Widgets)
target_include_directories(fenrik_studio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
fenrik_target_defaults(fenrik_studio)
