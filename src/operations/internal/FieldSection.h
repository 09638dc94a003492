#pragma once

#include "OperationField.h"
#include "PathParamSection.h"

#include <QVector>
#include <QWidget>

class QGridLayout;
class QLabel;

// A titled block of labelled controls, one row per OperationField: a number box for numbers
// and integers, a check box for switches, a drop-down for choices.
class FieldSection : public QWidget, public PathParamSection
{
    Q_OBJECT

public:
    explicit FieldSection(const QString &title, QWidget *parent = nullptr);

    void addField(const OperationField &field);
    const QVector<OperationField> &fields() const { return m_fields; }

    void setPathType(int type) override { m_type = type; }
    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;

    // The control's value as the field carries it; 0 for an unknown name.
    double value(const QString &objectName) const;
    // Clamped to the field's range; signals of the control are sent as for a user edit.
    void setValue(const QString &objectName, double value);
    QWidget *control(const QString &objectName) const;
    // "-" shows a number box without a value, saved as DepthReadout::kNoCommonDepth until
    // the user enters one; any other text is a number.
    void setValueText(const QString &objectName, const QString &text);

signals:
    void valueEdited(const QString &objectName, double value);

private:
    QWidget *makeControl(const OperationField &field);

    QLabel *m_title = nullptr;
    QGridLayout *m_grid = nullptr;
    QVector<OperationField> m_fields;
    QVector<QWidget *> m_controls;
    int m_type = -1;
};
