#pragma once

#include <QLoggingCategory>

// Start page.
Q_DECLARE_LOGGING_CATEGORY(lcAppHome)
// Main window, its project commands and notices.
Q_DECLARE_LOGGING_CATEGORY(lcAppWindow)
// Start-up, single instance and URL hand-over.
Q_DECLARE_LOGGING_CATEGORY(lcAppStartup)
// Bringing the main window forward, which the account's login used to do itself: its lines
// keep the account's category name.
Q_DECLARE_LOGGING_CATEGORY(lcAppActivation)
