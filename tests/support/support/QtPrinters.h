#pragma once

// Lets GoogleTest print Qt values in failure messages.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &s, std::ostream *os);
void PrintTo(const QByteArray &b, std::ostream *os);
void PrintTo(const QStringList &l, std::ostream *os);
void PrintTo(const QJsonObject &o, std::ostream *os);
QT_END_NAMESPACE
