/*
 * Builds the field descriptions that say how one record value is shown, limited, read and written.
 * Each factory fills in the kind and the range that suits it, and keeps the read and write
 * functions for later calls; no record is touched here.
 */
#include "OperationField.h"

#include <utility>

OperationField numberField(const QString &objectName, const QString &label, const QString &unit,
                           double minimum, double maximum, int decimals,
                           std::function<double(const Paths &)> read,
                           std::function<void(Paths &, double)> write)
{
    OperationField field;
    field.objectName = objectName;
    field.label = label;
    field.kind = OperationField::Kind::Number;
    field.unit = unit;
    field.minimum = minimum;
    field.maximum = maximum;
    field.decimals = decimals;
    field.read = std::move(read);
    field.write = std::move(write);
    return field;
}

OperationField integerField(const QString &objectName, const QString &label, int minimum,
                            int maximum, std::function<double(const Paths &)> read,
                            std::function<void(Paths &, double)> write)
{
    // An integer is a number with no decimals and no unit. Only the kind set afterwards tells the
    // two apart, so it must follow the call, which sets Number.
    OperationField field = numberField(objectName, label, QString(), minimum, maximum, 0,
                                       std::move(read), std::move(write));
    field.kind = OperationField::Kind::Integer;
    return field;
}

OperationField switchField(const QString &objectName, const QString &label,
                           std::function<double(const Paths &)> read,
                           std::function<void(Paths &, double)> write)
{
    OperationField field;
    field.objectName = objectName;
    field.label = label;
    field.kind = OperationField::Kind::Switch;
    // The value travels as a double, so off is 0 and on is 1.
    field.minimum = 0;
    field.maximum = 1;
    field.decimals = 0;
    field.read = std::move(read);
    field.write = std::move(write);
    return field;
}

OperationField choiceField(const QString &objectName, const QString &label,
                           const QStringList &items, std::function<double(const Paths &)> read,
                           std::function<void(Paths &, double)> write)
{
    OperationField field;
    field.objectName = objectName;
    field.label = label;
    field.kind = OperationField::Kind::Choice;
    field.items = items;
    field.minimum = 0;
    // The value is an index into the items: three items give the range 0 to 2. An empty list would
    // give a maximum of -1, below the minimum, so pass at least one item.
    field.maximum = items.size() - 1;
    field.decimals = 0;
    field.read = std::move(read);
    field.write = std::move(write);
    return field;
}
