#pragma once

#include "PathSectionWidget.h"

#include <QMap>

class CusComboBox;
class QCheckBox;
class QRadioButton;

// How the tool moves: offset rings or parallel passes with their direction and angle, the
// pocket method, the contour side and offset, climb or conventional, the cutting order, tool
// containment, the relief's limit boundary and the thread layers. The type (and, for the 3D
// contour's second "Clear Strategy" section, the section number) picks the rows.
class PathStrategyWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    explicit PathStrategyWidget(QWidget *parent = nullptr);

    using PathSectionWidget::setPathType;
    void setPathType(const int &type, int sectionNumber);
    int sectionNumber() const { return m_section; }
    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;

    void setParallelMode(bool parallel);
    void restoreSpiral();
    void leaveSpiral();
    void setSpiralEnabled(bool enabled);
    bool isParallelSelected() const;
    bool isSpiralSelected() const;
    bool spiralBeforeParallel() const { return m_spiralBeforeParallel; }
    void requestHeightUpdate();

signals:
    void sigBtnParallelClicked(bool isParalle);

protected:
    void selectRows(int type) override;
    QString foldSummary(const QString &defaultSummary) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QWidget *group(const char *name);
    QRadioButton *radio(QWidget *parent, const char *name);
    void picture(QWidget *parent, const char *name, const char *image, QSize size, QRadioButton *button);
    QString cuttingDirectionPart() const;
    void loadContourPosition(int position);
    void loadCuttingDirection(int code);
    void loadOffsetDirection(int direction);
    void loadParallelDirection(int direction);
    void loadToolContainment(int code);
    void saveCuttingDirection(int &code) const;
    void saveStrategy(int &strategy, int &direction) const;

    Paths *m_record = nullptr;
    int m_section = 1;
    bool m_spiralBeforeParallel = false;
    QMap<QObject *, QRadioButton *> m_pictureButtons;
    QMap<QString, QWidget *> m_groups;
    QMap<QString, QLabel *> m_labels;

    QRadioButton *m_modelBound, *m_materialBound, *m_vectorBound;
    UnitDoubleSpinBox *m_boundaryOffset;
    QRadioButton *m_offsetStrategy, *m_parallel;
    QRadioButton *m_directly, *m_spiral;
    CusComboBox *m_offsetDirection, *m_parallelDirection;
    UnitDoubleSpinBox *m_angle;
    QRadioButton *m_inNoVector, *m_outNoVector;
    QRadioButton *m_inside, *m_outside, *m_onVector;
    UnitDoubleSpinBox *m_offset;
    QCheckBox *m_multilayer, *m_repeat;
    UnitDoubleSpinBox *m_layers;
    QRadioButton *m_conventional, *m_climb;
    CusComboBox *m_cuttingOrder;
    QRadioButton *m_containInside, *m_containOutside, *m_containOnLine;
};
