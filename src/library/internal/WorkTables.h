#pragma once

// A customer exchange works on copies of the customer tables named with this
// prefix; the upload reads them back from there.
inline constexpr char kWorkTablePrefix[] = "temp_";
