#pragma once

#include "PathSectionWidget.h"

class QRadioButton;

// How a drilling operation retracts between holes: not at all, to a fixed Z height or by a
// distance above the hole.
class PathRetractStrategyWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    explicit PathRetractStrategyWidget(QWidget *parent = nullptr);

    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;

protected:
    void selectRows(int) override {}
    QString foldSummary(const QString &defaultSummary) const override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showMode(int mode);

    QRadioButton *m_none = nullptr;
    QRadioButton *m_fixed = nullptr;
    UnitDoubleSpinBox *m_fixedZ = nullptr;
    QRadioButton *m_relative = nullptr;
    UnitDoubleSpinBox *m_relativeZ = nullptr;
};
