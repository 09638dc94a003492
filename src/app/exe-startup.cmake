# The FenrikStudio program.
find_package(Qt5 5.15 REQUIRED COMPONENTS Gui Widgets Network)
find_package(X11)
if(X11_FOUND)
    # Measures the display before the application object exists.
    target_link_libraries(fenrik_app PRIVATE X11::X11)
    target_compile_definitions(fenrik_app PRIVATE FENRIK_HAVE_X11)
endif()

add_executable(fenrik_studio main.cpp)
set_target_properties(fenrik_studio PROPERTIES OUTPUT_NAME FenrikStudio)
target_link_libraries(fenrik_studio PRIVATE Fenrik::app Fenrik::platform Fenrik::project
    Fenrik::widgets Fenrik::library Qt5::Widgets)
target_include_directories(fenrik_studio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
fenrik_target_defaults(fenrik_studio)
