#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Diagnosis report of the machine as the cards read it: status key to its text fields.
using JsonStatusMap = QMap<QString, QStringList>;

// One element of the machine's interface description (a control or indicator of the diagnosis
// page), read from one element object. Value type.
struct InterfaceElement
{
    QString id;
    // "switch", "slider", "StateBox", "StateBox2".
    QString type;
    // Shown title; the diagnosis page puts its translation of the id here.
    QString title;
    QString description;
    // Status field holding the element's value ("key:index").
    QString valueKey;
    int valueIndex = 0;
    // "bool", "int", "float"; anything else reads the field as text.
    QString valueType;
    // Status field that disables the card ("key:index", a trailing "!" inverts it).
    QString disabledKey;
    int disabledIndex = 0;
    bool disabledNegated = false;
    // Image file name below ":/images/diagnose/".
    QString icon;
    // Stand-alone slider: lower limit of the value sent; invalid when absent.
    QVariant defaultValue;
    double minValue = 0.0;
    double maxValue = 100.0;
    double step = 1.0;
    // Replaces "{unit}" in the display format.
    QString unit;
    // Display template of the text state box, with "{value}" and "{unit}".
    QString format;
    QStringList possibleStates;
    QString cmdOn;
    QString cmdOff;
    // Slider command template with "{value}" or "{value/100}".
    QString cmd;
    // Id of the switch a slider belongs to; empty when it stands alone.
    QString enableGroup;
    QString machine;
    QString section;

    // Reads one element object; missing keys keep the defaults above. The title is the id.
    static InterfaceElement fromJson(const QJsonObject &object);
};

// Reads field `index` of `key` converted by `valueType` ("bool", "int", "float", else text).
// Invalid when the key is missing or the index is out of range.
QVariant readStatusValue(const JsonStatusMap &status, const QString &key, int index,
                         const QString &valueType);
