#pragma once

#include "PathSectionWidget.h"

class QRadioButton;

// Layers of a contour: equal interval, or a spiral with its start offset and a direct or
// spiral retract. The dialogs lock it to equal interval while ramping is on.
class PathLayerStrategyWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    explicit PathLayerStrategyWidget(QWidget *parent = nullptr);

    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;
    bool isSpiral() const;
    void lockToEqualInterval(bool lock);
    void setSpiralEnabled(bool enabled);

protected:
    void selectRows(int) override {}
    QString foldSummary(const QString &defaultSummary) const override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void equalIntervalStep();
    void spiralStep();

    QRadioButton *m_equal = nullptr;
    QRadioButton *m_spiral = nullptr;
    QLabel *m_offsetLabel = nullptr;
    UnitDoubleSpinBox *m_offset = nullptr;
    QLabel *m_retractLabel = nullptr;
    QRadioButton *m_directly = nullptr;
    QRadioButton *m_spirally = nullptr;
    QLabel *m_depthLabel = nullptr;
    UnitDoubleSpinBox *m_depth = nullptr;
};
