# Test sources of this group (relative to tests/widgets).
set(FENRIK_WIDGETS_TESTS_CARDS)
