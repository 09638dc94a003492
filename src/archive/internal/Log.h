#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcZip)

// Log texts that more than one file of the area writes.
inline constexpr char kLogCreateDirFailed[] = "创建目录失败:";
