#pragma once

#include <QString>

#include <functional>

class QWidget;

// The modal boxes of the edit dialogs go through this hook, so tests answer them instead of
// blocking. Empty: the program's own warning box. GUI thread only.
struct EditModals
{
    using WarningFn = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    static WarningFn &warning();
    static void warn(QWidget *parent, const QString &title, const QString &text);
    // "no graphics selected", titled "error".
    static void warnNoSelection(QWidget *parent);
};
