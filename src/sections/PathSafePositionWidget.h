#pragma once

#include "PathSectionWidget.h"

class QCheckBox;

// Clearance and retract height and the optional start position of an operation: the
// record's safe position and its start-position switch, whose field depends on the class.
class PathSafePositionWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    explicit PathSafePositionWidget(QWidget *parent = nullptr);

    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;
    void setStartPositionEnabled(bool enabled);

protected:
    void selectRows(int) override {}
    QString foldSummary(const QString &defaultSummary) const override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void onStartPositionChanged(int state);

    QLabel *m_clearanceLabel = nullptr;
    UnitDoubleSpinBox *m_clearance = nullptr;
    QLabel *m_retractLabel = nullptr;
    UnitDoubleSpinBox *m_retract = nullptr;
    QCheckBox *m_enableStart = nullptr;
    QWidget *m_startRows = nullptr;
    QLabel *m_startXLabel = nullptr;
    UnitDoubleSpinBox *m_startX = nullptr;
    QLabel *m_startYLabel = nullptr;
    UnitDoubleSpinBox *m_startY = nullptr;
};
