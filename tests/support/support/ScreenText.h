#pragma once

#include <QRegularExpression>
#include <QStringList>

class QWidget;

namespace fenrik::test {

// The visible labels and buttons under root whose text does not fit their width and, with
// chinese, whose text holds no Chinese and does not match neutral (numbers, units).
QStringList screenTextProblems(QWidget *root, bool chinese, const QRegularExpression &neutral);

// Writes the widget's picture as <FENRIK_SCREENSHOT_DIR>/<name>_<language>.png when the
// variable is set.
void saveScreenshot(QWidget *widget, const QString &name, const QString &language);

} // namespace fenrik::test
