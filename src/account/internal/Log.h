#pragma once

#include <QLoggingCategory>

// Token store and login redirect receiver.
Q_DECLARE_LOGGING_CATEGORY(lcAppAuth)
// Account sign-in and token refresh.
Q_DECLARE_LOGGING_CATEGORY(lcAppAccount)
