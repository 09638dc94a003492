# Sources of the widget library added by this group (relative to src/widgets).
set(FENRIK_WIDGETS_SOURCES_FRAMES
    resources/widgets_frames.qrc)
