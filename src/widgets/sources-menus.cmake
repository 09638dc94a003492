# Sources of the widget library added by this group (relative to src/widgets).
set(FENRIK_WIDGETS_SOURCES_MENUS
    resources/widgets_menus.qrc)
