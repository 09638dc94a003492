#pragma once

// Helpers shared by the style sheet, translation and gallery tests.

#include <widgets/WidgetResources.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace styletest {

inline const QString kStyleSheetPath = QStringLiteral(":/whiteStyle.qss");

// Reads the application style sheet the way start-up does (whole file, UTF-8).
inline QString loadWhiteStyle()
{
    registerWidgetResources();
    QFile file(kStyleSheetPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Applies a style sheet to the whole application and takes it off again, so the other
// widget tests in this program keep running unstyled.
class AppStyleSheet
{
public:
    explicit AppStyleSheet(const QString &sheet) { qApp->setStyleSheet(sheet); }
    ~AppStyleSheet() { qApp->setStyleSheet(QString()); }
    AppStyleSheet(const AppStyleSheet &) = delete;
    AppStyleSheet &operator=(const AppStyleSheet &) = delete;
};

// Colours compared with a little slack for antialiasing and premultiplied rounding.
inline ::testing::AssertionResult sameColour(const QColor &actual, const QColor &expected)
{
    constexpr int kSlack = 3;
    if (qAbs(actual.red() - expected.red()) <= kSlack &&
        qAbs(actual.green() - expected.green()) <= kSlack &&
        qAbs(actual.blue() - expected.blue()) <= kSlack &&
        qAbs(actual.alpha() - expected.alpha()) <= kSlack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour " << actual.name(QColor::HexArgb).toStdString() << ", expected "
           << expected.name(QColor::HexArgb).toStdString();
}

} // namespace styletest
