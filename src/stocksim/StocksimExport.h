#pragma once

// stocksim is a shared library whose linker script exports only the session and the
// interfaces a caller may implement for it; everything else stays inside.
#if defined(__GNUC__)
#define STOCKSIM_EXPORT __attribute__((visibility("default")))
#else
#define STOCKSIM_EXPORT
#endif
