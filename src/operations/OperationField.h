#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Paths;

// One value of an operation record that a card or a parameter dialog edits: the control's
// object name and label, how the value is shown, and how it is read from and written into
// the record. Every kind carries its value as a double (a switch as 0 or 1, a choice as its
// index); integer kinds are rounded before they are written.
struct OperationField
{
    enum class Kind { Number, Integer, Switch, Choice };

    QString objectName;
    QString label;
    Kind kind = Kind::Number;
    double minimum = -100000.0;
    double maximum = 100000.0;
    int decimals = 3;
    QString unit;
    QStringList items;
    // The record is of the class the owning dialog edits.
    std::function<double(const Paths &record)> read;
    std::function<void(Paths &record, double value)> write;
};

OperationField numberField(const QString &objectName, const QString &label, const QString &unit,
                           double minimum, double maximum, int decimals,
                           std::function<double(const Paths &)> read,
                           std::function<void(Paths &, double)> write);
OperationField integerField(const QString &objectName, const QString &label, int minimum,
                            int maximum, std::function<double(const Paths &)> read,
                            std::function<void(Paths &, double)> write);
OperationField switchField(const QString &objectName, const QString &label,
                           std::function<double(const Paths &)> read,
                           std::function<void(Paths &, double)> write);
OperationField choiceField(const QString &objectName, const QString &label,
                           const QStringList &items, std::function<double(const Paths &)> read,
                           std::function<void(Paths &, double)> write);
