#pragma once

#include <QString>
#include <QtGlobal>

class QMessageLogContext;

// The per-run log file: every Qt message and every line written to std::cout
// goes to "<AppData>/logs/log_<start time>.txt". Installed once by main, after
// the single-instance decision; earlier messages keep Qt's default output.
//
// The folder is owner-only (0700) and the files too (0600); wider modes an older run left are
// narrowed. Installing also deletes ".txt" files in the folder older than seven days.
// When the folder or the file cannot be made, or is not the user's own, nothing is installed.
void installLogSink();

// The Qt message handler behind installLogSink; safe to call from any thread.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// "<AppData>/logs/log_": the start of every log file name.
QString logFilePrefix();
