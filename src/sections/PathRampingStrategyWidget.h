#pragma once

#include "PathSectionWidget.h"

class QCheckBox;
class QRadioButton;

// Ramped entry of an operation: on or off, distance, fixed or automatic angle and start
// height, in the record's ramping ("ramping" or "Ramping_clear" by class).
class PathRampingStrategyWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    explicit PathRampingStrategyWidget(QWidget *parent = nullptr);

    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;
    void setRampingChecked(bool checked);
    bool isRampingChecked() const;

signals:
    // Only a user's click.
    void sigRampingChecked(bool checked);

protected:
    void selectRows(int type) override;
    QString foldSummary(const QString &defaultSummary) const override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void setFixedAngle(bool on);
    void setAutoAngle(bool on);

    QCheckBox *m_ramping = nullptr;
    QWidget *m_rows = nullptr;
    QLabel *m_distanceLabel = nullptr;
    UnitDoubleSpinBox *m_distance = nullptr;
    QLabel *m_angleLabel = nullptr;
    QRadioButton *m_fixed = nullptr;
    QRadioButton *m_auto = nullptr;
    UnitDoubleSpinBox *m_angle = nullptr;
    QLabel *m_zLabel = nullptr;
    UnitDoubleSpinBox *m_z = nullptr;
    QCheckBox *m_global = nullptr;
    QLabel *m_unit = nullptr;
};
