#pragma once

#include <QLoggingCategory>

// The tag reader sessions and Wi-Fi provisioning.
Q_DECLARE_LOGGING_CATEGORY(lcRft)
