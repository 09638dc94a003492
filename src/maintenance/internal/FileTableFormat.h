#pragma once

// How the file table shows a modification time.
inline constexpr char kFileTableDateFormat[] = "yyyy-MM-dd hh:mm:ss";
