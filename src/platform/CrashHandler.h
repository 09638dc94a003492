#pragma once

#include <QByteArray>

// Crash reports for fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL).
//
// On a crash a plain-text report (signal, fault address, back trace, memory
// map) is written to "<folder>YYYYMMDDhhmmss.dmp" with the local time of the
// crash; when the folder (sub-folders included) already holds at least the
// limit of ".dmp" files, the oldest one by modification time is removed first.
// The process then dies of the same signal, so its exit status stays a crash.
//
// Call these before any other thread exists: the settings are read by the
// signal handler without a lock.

// true installs the handler for the fatal signals, false restores the default
// actions.
void installCrashFilter(bool install);

// Stores the dump folder (local 8-bit path). Empty becomes "./"; a "/" is
// appended when missing. Also takes the local time offset used to name dumps,
// since the handler cannot ask the time zone database.
void setCrashDumpFolder(const QByteArray &folder);

// Stores the number of dumps to keep (initially 500).
void setCrashDumpLimit(int limit);
