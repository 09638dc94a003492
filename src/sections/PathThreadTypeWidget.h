#pragma once

#include "PathSectionWidget.h"

#include <QMap>

class QComboBox;
class QRadioButton;

// Internal or external (2D thread only) and left- or right-hand thread, by radio button or by
// a click on the picture above it.
class PathThreadTypeWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    explicit PathThreadTypeWidget(QWidget *parent = nullptr);

    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;
    // Shown in the summary only.
    void setThreadDiameter(double diameter) { m_diameter = diameter; }

protected:
    void selectRows(int type) override;
    QString foldSummary(const QString &defaultSummary) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QWidget *m_inOut = nullptr;
    QWidget *m_hand = nullptr;
    QRadioButton *m_in = nullptr;
    QRadioButton *m_out = nullptr;
    QRadioButton *m_left = nullptr;
    QRadioButton *m_right = nullptr;
    QLabel *m_orderLabel = nullptr;
    QComboBox *m_order = nullptr;
    QMap<QObject *, QRadioButton *> m_labelButtons;
    double m_diameter = 0.0;
};
