/*
 * Declares the list item through which a 2D thread is edited, exchanged as a Thread2DScheme by
 * setSchemeInfo and schemeInfo. It keeps two tool slots, thread and pilot, each with its own tool
 * row, stored tool, update method and clear method. The thread side is described by a
 * ThreadToolRequest, which is also the input for the milling opener. The body sits in a scroll
 * area whose room depends on the enclosing list's viewport, which the item therefore watches.
 */
#pragma once

#include "../SchemeItemFrame.h"

#include <project/scheme/Thread2DScheme.h>
#include <toolrec/RecommendationTypes.h>
#include <toolrec/ThreadToolChoice.h>

#include <QPointer>

class ProjectManager;
class CusComboBox;
class CutterCmbWgt;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class UnitDoubleSpinBox;

// One 2D thread of a scheme step: the circles, thread depths and type, the
// thread tool the rules propose, the pilot-hole diameter it needs, and for an
// internal thread the optional pilot path with its drill or milling opener.
class Thread2DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Thread2DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                          const std::vector<std::string> &ids, const QList<Tool> &tools,
                          QWidget *parent = nullptr);
    ~Thread2DSchemeItemWgt() override;

    Thread2DScheme schemeInfo() const;
    void setSchemeInfo(const Thread2DScheme &info);
    void refreshRecommendations();
    // Virtual, so calls through a SchemeItemFrame pointer, as in toggleBodyKeepingHeights, arrive
    // here.
    void updateHeight() override;
    ThreadToolRequest buildRecommendInput() const;

protected:
    void showEvent(QShowEvent *event) override;
    // Resizes of the enclosing list's viewport lay the item out again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // The name has the form that QMetaObject::connectSlotsByName matches; where that is used, the
    // slot and the button's object name must change together.
    void on_btn_RecommendThreadTool_clicked();
    void on_btn_RecommendTool_clicked();
    void sltInside(int index);
    void sltSetUpToolPath(bool isSetUpToolPath);
    void sltSetOpeningMethod(bool open);
    void sltOnChooseObjEnded(bool bContour = false);

private:
    void initialise(const int &count, const std::vector<std::string> &ids,
                    const QList<Tool> &tools, double startDepth, double endDepth, bool internal,
                    const Tool &threadTool, bool drillingPath, bool milling,
                    const Tool &pilotTool);
    // keepChoice 0 replace, 1 keep; notifyMode 0 interactive, 2 silent.
    void updateThreadTool(int keepChoice, int notifyMode);
    // Takes the same codes as updateThreadTool. Both are plain ints, so swapped arguments still
    // compile; (1, 2) keeps the choice silently.
    void updatePilotTool(int keepChoice, int notifyMode);
    // Const: the result is handed back, and filling the pilot slot is left to the caller.
    RecommendationResult recommendMillingOpener(const ThreadToolRequest &request) const;
    void showPilotDiameter(const Tool &tool);
    bool pilotPathActive() const;
    void clearThreadSlot();
    void clearPilotSlot();
    void refreshBoth(int keepChoice, int notifyMode);

    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents_3 = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    // The viewport belongs to the list and can be destroyed before the item. The QPointer then
    // turns null, so test it before use.
    QPointer<QWidget> m_viewport;
    UnitDoubleSpinBox *lineEdit_start_depth = nullptr;
    UnitDoubleSpinBox *lineEdit_end_depth = nullptr;
    CusComboBox *comboBox_threadType = nullptr;
    QPushButton *btn_RecommendThreadTool = nullptr;
    CutterCmbWgt *widget_cutterCmbWgt = nullptr;
    QLabel *label_diameter = nullptr;
    QLabel *label_SetPath = nullptr;
    QCheckBox *chkSwitch_SetPath = nullptr;
    QWidget *widget_setDrill = nullptr;
    QRadioButton *radioButton_MillingCuts = nullptr;
    QRadioButton *radioButton_DrillBit = nullptr;
    QPushButton *btn_RecommendTool = nullptr;
    CutterCmbWgt *widget_tool = nullptr;

    QList<Tool> m_tools;
    Tool m_threadTool = noTool();
    Tool m_pilotTool = noTool();
    double m_minDiameter = 0.0;
    QList<double> m_diameters;
    bool m_nonCircle = false;
    // Holds kSchemeNoValue until a radius is set; compare with that constant before calculating
    // with it.
    float m_minCornerRadius = kSchemeNoValue;
    float m_minLineSpacing = kSchemeNoValue;
    bool m_pendingRefresh = true;
    bool m_loading = false;
};
