#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class Paths;
class QLabel;
class QPushButton;
class QVBoxLayout;
class UnitDoubleSpinBox;

// A foldable block of an operation dialog: a title button that folds the block to a one-line
// summary of its values, and a body with the rows the operation type uses. The fold state is
// remembered per operation, dialog class and section name for the life of the process.
// Records are not owned. GUI thread only.
class PathSectionWidget : public QWidget
{
    Q_OBJECT

public:
    ~PathSectionWidget() override;

    // Picks the rows of the type; the section leaves this call unfolded.
    void setPathType(const int &type);
    int pathType() const { return m_type; }
    bool isFolded() const { return m_folded; }
    // Record values in and out; sections that the dialog loads otherwise do nothing here.
    virtual void loadPathParams(Paths *record);
    virtual void savePathParams(Paths *record);

    // Shows the fold state remembered for the operation; called by name by the work area.
    Q_INVOKABLE void bindFoldPath(const QString &pathId);

    QPushButton *titleButton() const { return m_title; }
    QLabel *summaryLabel() const { return m_summary; }
    QWidget *body() const { return m_body; }

    // The process-wide fold states, keyed "id|dialog class|section name".
    static QHash<QString, bool> &foldStates();
    static QString foldStateKey(const QWidget *section, const QString &pathId);
    // True when the bound id changed; `folded` then holds the remembered state.
    static bool bindFoldState(QWidget *section, bool &folded, const QString &pathId);
    // Re-lays out the enclosing scroll area, keeping the section where it was in the view.
    static void refreshScrollArea(QWidget *section);

protected:
    // `className` becomes the object name when none is set.
    PathSectionWidget(const char *className, QWidget *parent);

    virtual void selectRows(int type) = 0;
    virtual QString foldSummary(const QString &defaultSummary) const;
    // Called while unfolded before the body's height is taken.
    virtual void prepareBodyHeight() {}
    void retranslateTitle(const QString &title);

    // A label above a number box in the body.
    UnitDoubleSpinBox *addBox(const QString &labelName, const QString &boxName, QLabel **label);
    void setRowVisible(QLabel *label, QWidget *box, bool visible);

    void onTitleClicked();
    void applyFoldState();
    void adjustHeight();
    void scheduleAdjustHeight();

    QVBoxLayout *m_layout = nullptr;
    QPushButton *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    int m_type = -1;
    bool m_folded = true;
    QString m_defaultSummary;
};

// Number text as the sections show it, and back ("-" and text that is no number read as 0).
QString sectionNumberText(double value, int decimals);
double sectionTextNumber(const QString &text);
