#pragma once

#include "OperationField.h"

#include <project/operation/SupportTabInfo.h>

#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FieldSection;
class Paths;
class ProjectManager;
class PathParamSection;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class PathToolWidget;
class PathDepthWidget;
class PathLayerStrategyWidget;
class PathRampingStrategyWidget;
class PathRetractStrategyWidget;
class PathSafePositionWidget;
class PathSectionWidget;
class PathStrategyWidget;
class PathThreadTypeWidget;
class Tool;

// The common base of the operation parameter dialogs, one per operation type. A dialog edits
// one record of the project in the work area's side panel: setPathInfo loads it, Calculate
// writes the controls back and asks the work area to generate it, Close and Back return to
// the operations list without writing. Records are owned by the project. GUI thread only;
// the signals are meant for direct connections.
class BasePathWgt : public QDialog
{
    Q_OBJECT

public:
    // Edits records of project.
    explicit BasePathWgt(ProjectManager &project, QWidget *parent = nullptr);
    ~BasePathWgt() override;

    virtual void initTitle() = 0;
    // The record last loaded by setPathInfo; null before one was.
    virtual Paths *pathInfo() const = 0;
    // Loads a record of the dialog's class; any other record, or null, is ignored.
    virtual void setPathInfo(Paths *record) = 0;
    virtual void activate() {}
    virtual int pathType() const = 0;

    // The values of the dialog's own field blocks; the shared sections are paramSections.
    QVector<OperationField> fields() const;
    // The shared sections (depth, safe position, strategy ...) from top to bottom, without
    // the tool section.
    const QList<PathSectionWidget *> &paramSections() const { return m_paramSections; }
    // The control of a field, the name edit ("lineEdit_pathName") or a button.
    QWidget *control(const QString &objectName) const;
    void setFieldValue(const QString &objectName, double value);
    double fieldValue(const QString &objectName) const;
    PathToolWidget *toolSection() const { return m_toolSection; }
    PathDepthWidget *depthSection() const { return m_depthSection; }
    QString titleText() const;
    void setTitleText(const QString &text);

    // The Calculate, Close and Back actions.
    void calculate();
    void closeDialog();
    // True between Add and Exit Add of the tab placement.
    bool isPlacingTabs() const { return m_placingTabs; }

signals:
    // 0: the receiver applied the record. A receiver that calculates in the background
    // answers otherwise and applies it at the calculation's end itself. Without a receiver
    // nothing is applied.
    std::int32_t sigApplyPath(Paths *pPathInfo);
    void sigBackToPathList(Paths *pPathInfo);
    void sigChangePathName(std::string strId, QString strName);

protected:
    // For a dialog that builds its whole form itself: none of the common parts are made, and
    // the common actions (calculate, closeDialog, the field and section accessors) find nothing.
    struct OwnForm
    {
    };
    BasePathWgt(ProjectManager &project, QWidget *parent, OwnForm);
    // The project whose records the dialog edits.
    ProjectManager &projectManager() const { return m_project; }
    // The own form's name field, which titleText and setTitleText then use.
    void useNameEdit(QLineEdit *edit) { m_nameEdit = edit; }

    // How Calculate puts the tool numbers in front of the name.
    enum class NamePrefix { FirstTool, AllTools, None };
    // Tools the dialog takes.
    enum class ToolUse { None, One, Several };

    struct DialogSetup
    {
        int type = 0;
        QString title;
        bool frameless = true;
        NamePrefix prefix = NamePrefix::FirstTool;
        // The tool section keeps a list for the types that take several and checks the
        // tool kinds each type accepts.
        ToolUse tools = ToolUse::One;
        // Filled from the dialog's fields when the type's defaults are read at construction.
        bool loadDefaults = true;
        // The rows the shared sections show; -1: those of `type`.
        int sectionType = -1;
        // Depth and safe position reach the record even when the tool check then refuses.
        bool depthBeforeToolCheck = false;
    };
    // Builds the common parts: title row, tool section, Calculate and Close.
    void setup(const DialogSetup &setup);
    // A titled block of fields, added below the earlier ones.
    FieldSection *addSection(const QString &title, const QVector<OperationField> &fields);
    // The shared sections. Depth and safe position come above the tool section, the others
    // below the blocks added before them; the thread type goes above the tools too.
    PathDepthWidget *addDepthSection();
    PathSafePositionWidget *addSafeSection();
    PathThreadTypeWidget *addThreadTypeSection();
    // sectionNumber 2 is the 3D contour's clearing strategy.
    PathStrategyWidget *addStrategySection(int sectionNumber = 1);
    PathLayerStrategyWidget *addLayerSection();
    PathRampingStrategyWidget *addRampingSection();
    PathRetractStrategyWidget *addRetractSection();
    // Ramping and a spiral layer strategy exclude each other: turning ramping on asks before
    // it sets equal intervals, turning it off offers the spiral again.
    void linkRampingToLayers(PathRampingStrategyWidget *ramping, PathLayerStrategyWidget *layers);
    // The same between ramping and the pocket's Spiral method, which Parallel excludes too.
    void linkRampingToSpiral(PathRampingStrategyWidget *ramping, PathStrategyWidget *strategy);
    // The Add / Exit Add and Clear Tabs buttons of a contour dialog: tabs placed by hand in
    // the view go into the record when placing ends (also on Close and Calculate).
    using TabListGet = std::function<std::vector<SupportTabInfo>(const Paths &)>;
    using TabListSet = std::function<void(Paths &, const std::vector<SupportTabInfo> &)>;
    void addTabPlacement(TabListGet get, TabListSet set);
    // A block of the dialog's own above every section.
    void addBlockAtTop(QWidget *block);
    // A line of explanation below the earlier blocks (plain text, wrapped).
    void addNote(const QString &text);
    // Loads the defaults record made at construction (when the setup asks for it).
    void loadDefaults(std::unique_ptr<Paths> record);

    // Stores the record and shows it.
    void loadPathInfo(Paths *record);
    // The dialog's own check before Calculate writes anything: an empty text lets it go on;
    // otherwise the text is shown and nothing is written.
    virtual QString checkValues() const { return QString(); }
    // What the dialog does with its controls after the sections are loaded or saved.
    virtual void loadOwnValues(Paths *) {}
    virtual void saveOwnValues(Paths *) {}

    void changeEvent(QEvent *event) override;
    // However the dialog closes, placing tabs by hand ends with it.
    void closeEvent(QCloseEvent *event) override;

    Paths *m_record = nullptr;

private slots:
    void on_btnMainCalculate_clicked();
    void on_pushButton_cancel_clicked();
    void sltReturnPathList();
    void sltPathNameChanged(const QString &title);

private:
    void retranslateCommon();
    void onRampingChecked(bool checked);
    void onParallelClicked(bool parallel);
    void toggleTabPlacement();
    void finishTabPlacement();
    // The tab shape or size changed: the markers shown follow, and so do later clicks.
    void restyleTabs();
    void clearTabs();
    QString fullName() const;
    int sectionType() const;
    void insertParamSection(PathSectionWidget *section, const char *objectName, bool aboveTools);

    ProjectManager &m_project;
    DialogSetup m_setup;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_calculate = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QVBoxLayout *m_body = nullptr;
    PathToolWidget *m_toolSection = nullptr;
    PathDepthWidget *m_depthSection = nullptr;
    QList<FieldSection *> m_sections;
    QList<PathSectionWidget *> m_paramSections;
    PathRampingStrategyWidget *m_linkedRamping = nullptr;
    PathLayerStrategyWidget *m_linkedLayers = nullptr;
    PathStrategyWidget *m_linkedSpiral = nullptr;
    // The record of the type's defaults shown until a real record arrives; owned.
    std::unique_ptr<Paths> m_defaultRecord;
    bool m_realRecord = false;
    TabListGet m_tabGet;
    TabListSet m_tabSet;
    std::vector<SupportTabInfo> m_placedTabs;
    bool m_placingTabs = false;
    // While a record is being shown its values are no edits.
    bool m_loadingRecord = false;
    QPushButton *m_addTabs = nullptr;
    QPushButton *m_clearTabs = nullptr;
};
