#pragma once

#include <QColor>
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

    // An information box with OK.
    using InformationFn = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    static InformationFn &information();
    static void inform(QWidget *parent, const QString &title, const QString &text);
    // An information box with Yes and No: true only for Yes.
    using ConfirmFn = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;
    static ConfirmFn &confirmation();
    static bool confirm(QWidget *parent, const QString &title, const QString &text);
    // The colour dialog: an invalid colour when cancelled.
    using ColorFn = std::function<QColor(QWidget *parent, const QColor &initial, const QString &title)>;
    static ColorFn &colorPicker();
    static QColor pickColor(QWidget *parent, const QColor &initial, const QString &title);
};
