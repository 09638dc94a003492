/*
 * Runs the V-carve dialog on a form of its own rather than on BasePathWgt's sections. The
 * constructor builds the form, resets it through initTitle and fills it from a default record that
 * the dialog owns. setPathInfo or setEditTarget can then point m_target at an existing record, and
 * pathInfo returns that one or, without it, the owned record. Six foldable sections each pair a
 * content widget with a one-line summary, put together from the live fields when the section
 * folds. Many of the slots show, hide or enable the fields that belong to a choice.
 */
#include "VCarvePathWgt.h"

#include "internal/VCarvePathWgtForm.h"

#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <project/operation/VCarvePath.h>
#include <sections/SectionModals.h>
#include <widgets/LockerButton.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

VCarvePathWgt::VCarvePathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent, OwnForm{}), m_form(std::make_unique<Form>())
{
    // The widgets in m_form have to exist before the groups, initTitle and the loading below use
    // them.
    buildForm();
    // Each group makes its own pair exclusive, so choosing climb doesn't clear offset or parallel
    // even under a common parent.
    auto *strategy = new QButtonGroup(this);
    strategy->addButton(m_form->radioButton_offset);
    strategy->addButton(m_form->radioButton_parallel);
    auto *cutting = new QButtonGroup(this);
    cutting->addButton(m_form->radioButton_climb);
    cutting->addButton(m_form->radioButton_conventional);
    auto *ramp = new QButtonGroup(this);
    ramp->addButton(m_form->radioButton_fixed_clearn);
    ramp->addButton(m_form->radioButton_auto_clearn);
    initTitle();
    m_ownRecord = std::make_unique<VCarvePath>();
    m_ownRecord->setType(PathType::kVCarve);
    // If the defaults can't be loaded, the values set by initTitle stay in the form.
    if (m_ownRecord->loadDefaultParams(QStringLiteral("VCarvePath.json")))
        loadPath(m_ownRecord.get(), false);
    installValidators();
}

// Defined here, where Form is a complete type, because unique_ptr needs that to delete it.
VCarvePathWgt::~VCarvePathWgt() = default;

// Resets the whole form, not just the path name; setEditTarget relies on this to clear the last
// record's values.
void VCarvePathWgt::initTitle()
{
    Form &f = *m_form;
    m_filling = true;
    f.lineEdit_path_name->setText(tr("2D Vcarve"));
    f.lineEdit_start_depth->setText(QStringLiteral("0"));
    f.checkBox_flat_depth->setChecked(false);
    f.lineEdit_flat_depth->setText(QStringLiteral("0.1"));
    // setChecked(false) sends no stateChanged when the box was already clear, so the field is
    // disabled explicitly.
    f.lineEdit_flat_depth->setEnabled(false);
    f.lineEdit_safeZ->setText(QStringLiteral("15"));
    f.lineEdit_startZ->setText(QStringLiteral("15"));
    f.checkBox->setChecked(false);
    f.lineEdit_startX->setText(QStringLiteral("0"));
    f.lineEdit_startY->setText(QStringLiteral("0"));
    f.label_tool->setText(QStringLiteral("1"));
    f.label_data_diameter->setText(QStringLiteral("3.175"));
    f.lineEdit_step_down->setText(QStringLiteral("0.2"));
    f.lineEdit_feedrate->setText(QStringLiteral("500"));
    f.lineEdit_plunge_feedrate->setText(QStringLiteral("200"));
    f.lineEdit_spindle_speed->setText(QStringLiteral("12000"));
    f.lineEdit_tool_number->setText(QStringLiteral("1"));
    f.label_data_diameter_clearn->setText(QStringLiteral("1"));
    f.lineEdit_step_over_clearn->setText(QStringLiteral("1"));
    f.lineEdit_step_down_clearn->setText(QStringLiteral("1"));
    f.lineEdit_feedrate_clearn->setText(QStringLiteral("1"));
    f.lineEdit_plunge_feedrate_clearn->setText(QStringLiteral("1"));
    f.lineEdit_spindle_speed_clearn->setText(QStringLiteral("1000"));
    f.lineEdit_tool_number_clearn->setText(QStringLiteral("0"));
    f.lineEdit_angle->clear();
    f.lineEdit_angle->setEnabled(true);
    f.lineEdit_offest->setText(QStringLiteral("0"));
    // Setting a radio button from code doesn't emit clicked, so the combo boxes are switched here
    // by hand, as on_radioButton_parallel_clicked would do.
    f.radioButton_parallel->setChecked(true);
    f.comboBox_parallel->setEnabled(true);
    f.comboBox_offset->setEnabled(false);
    f.comboBox_offset->setCurrentIndex(0);
    f.comboBox_parallel->setCurrentIndex(0);
    f.radioButton_climb->setChecked(true);
    f.comboBox_order->setCurrentIndex(0);
    f.checkBox_ramping_clearn->setChecked(false);
    f.lineEdit_ramping_distance_clearn->clear();
    f.lineEdit_fixed_clearn->setText(QStringLiteral("20"));
    f.lineEdit_ramping_z_clearn->setText(QStringLiteral("1"));
    f.checkBox_use_clearance_tools->setChecked(false);
    f.widget->hide();
    // The list goes with the tree: Calculate takes each item's ids from the entry beside it.
    m_tree->clear();
    m_clearTools.clear();
    showRampingRows(false);
    m_filling = false;
    // Runs last so that a section folding now builds its summary from the values just set.
    toggleAllSections();
}

Paths *VCarvePathWgt::pathInfo() const
{
    // The fallback record belongs to the dialog, so that pointer is good only as long as the
    // dialog lives.
    return m_target ? static_cast<Paths *>(m_target) : m_ownRecord.get();
}

void VCarvePathWgt::setPathInfo(Paths *record)
{
    auto *vcarve = dynamic_cast<VCarvePath *>(record);
    // A null or foreign record changes nothing: the earlier target and the shown values stay.
    if (!vcarve)
        return;
    m_target = vcarve;
    loadPath(vcarve, true);
}

int VCarvePathWgt::pathType() const
{
    return PathType::kVCarve;
}

// Only mode 1 looks for a record. The target is cleared first, so an unknown item, a bad index (3
// in a list of three) or a record of another type leaves a reset form, with pathInfo back on the
// owned record.
void VCarvePathWgt::setEditTarget(int mode, int designItemId, int index)
{
    m_editMode = mode;
    m_editItemId = designItemId;
    m_editIndex = index;
    m_target = nullptr;
    if (mode != 1)
        return;
    initTitle();
    ProjectData &project = projectManager().projectData();
    const auto found = project.designItems.find(designItemId);
    if (found == project.designItems.end() || !found->second)
        return;
    const QList<Paths *> paths = found->second->getPathList();
    if (index < 0 || index >= paths.size())
        return;
    if (auto *record = dynamic_cast<VCarvePath *>(paths.at(index))) {
        m_target = record;
        m_keptPathId = QString::fromStdString(record->getId());
        loadPath(record, true);
    }
}

void VCarvePathWgt::toggleSection(Section &s)
{
    // A flat button marks an open section. The summary is built at the moment of folding, so a
    // field changed while the section is folded doesn't alter it.
    if (s.button->isFlat()) {
        s.content->hide();
        s.button->setFlat(false);
        s.button->setFoldIcon(false);
        s.summary->setText(s.summaryText());
        s.summary->show();
    } else {
        s.content->show();
        s.button->setFlat(true);
        s.button->setFoldIcon(true);
        s.summary->hide();
    }
}

void VCarvePathWgt::toggleAllSections()
{
    // Each section flips from its current state, so two calls in a row restore the folding.
    for (Section *s : {&m_depth, &m_height, &m_tool, &m_strategy, &m_ramping, &m_clearTool})
        toggleSection(*s);
    showStartPosition(m_form->checkBox->isChecked());
}

void VCarvePathWgt::showStartPosition(bool shown)
{
    // qAsConst keeps the loop from detaching the shared container.
    for (QWidget *w : qAsConst(m_form->startRow))
        w->setVisible(shown);
}

void VCarvePathWgt::showRampingRows(bool shown)
{
    for (QWidget *w : qAsConst(m_form->rampingRows))
        w->setVisible(shown);
    // Hidden for either value of shown, and after the loop, so the loop can't bring it back.
    m_form->checkBox_global_clearn->hide();
}

QString VCarvePathWgt::depthSummary() const
{
    const Form &f = *m_form;
    QString text = tr("Start Depth:") + f.lineEdit_start_depth->text();
    // With the reset values the text is "Start Depth:0"; ticking the flat depth adds " | Flat
    // Depth:0.1".
    if (f.checkBox_flat_depth->isChecked())
        text += tr(" | Flat Depth:") + f.lineEdit_flat_depth->text();
    return text;
}

QString VCarvePathWgt::heightSummary() const
{
    const Form &f = *m_form;
    QString text = tr("Clearance Height:") + f.lineEdit_safeZ->text() + tr(" | Retract Height:") +
                   f.lineEdit_startZ->text();
    if (f.checkBox->isChecked())
        text += tr(" | Start X:") + f.lineEdit_startX->text() + tr(", Y:") + f.lineEdit_startY->text();
    return text;
}

QString VCarvePathWgt::toolSummary() const
{
    return tr("Tool:") + m_form->label_tool->text();
}

QString VCarvePathWgt::clearanceToolSummary() const
{
    QStringList names;
    // Two entries A and B give "Tool:A , B", and an empty tree gives just the "Tool:" label.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        names << m_tree->topLevelItem(i)->text(0);
    return tr("Tool:") + names.join(QStringLiteral(" , "));
}

QString VCarvePathWgt::strategySummary() const
{
    const Form &f = *m_form;
    QString text;
    // The angle is given for parallel only, since choosing offset disables that field.
    if (f.radioButton_offset->isChecked())
        text = tr("Processing Strategy:Offset | Direction:") + f.comboBox_offset->currentText();
    else if (f.radioButton_parallel->isChecked())
        text = tr("Processing Strategy:Parallel | Direction:") + f.comboBox_parallel->currentText() +
               tr(" | Angle:") + f.lineEdit_angle->text();
    text += tr(" | Offset:") + f.lineEdit_offest->text();
    if (f.radioButton_climb->isChecked())
        text += tr(" | Cutting Direction:Climb");
    else if (f.radioButton_conventional->isChecked())
        text += tr(" | Cutting Direction:Conventional");
    text += tr(" | Cutting Order:") + f.comboBox_order->currentText();
    return text;
}

QString VCarvePathWgt::rampingSummary() const
{
    const Form &f = *m_form;
    if (!f.checkBox_ramping_clearn->isChecked())
        return tr("No Ramping Strategy");
    QString text = tr("Ramping Distance:") + f.lineEdit_ramping_distance_clearn->text();
    // With the reset texts and the fixed angle chosen, the line ends in "Fixed Angle:20 | Ramping
    // Start Z Height:1"; auto leaves the number of degrees out.
    if (f.radioButton_auto_clearn->isChecked())
        text += tr(" | Ramping Angle:Auto") + tr(" | Ramping Start Z Height:") +
                f.lineEdit_ramping_z_clearn->text();
    else if (f.radioButton_fixed_clearn->isChecked())
        text += tr(" | Ramping Angle:Fixed | Fixed Angle:") + f.lineEdit_fixed_clearn->text() +
                tr(" | Ramping Start Z Height:") + f.lineEdit_ramping_z_clearn->text();
    return text;
}

void VCarvePathWgt::on_pushButton_fold_depth_clicked()
{
    toggleSection(m_depth);
}

void VCarvePathWgt::on_pushButton_fold_height_clicked()
{
    toggleSection(m_height);
}

void VCarvePathWgt::on_pushButton_fold_tool_clicked()
{
    toggleSection(m_tool);
}

void VCarvePathWgt::on_pushButton_fold_tool_clearn_clicked()
{
    toggleSection(m_clearTool);
}

void VCarvePathWgt::on_pushButton_fold_direction_clicked()
{
    toggleSection(m_strategy);
}

void VCarvePathWgt::on_pushButton_fold_ramping_clearn_clicked()
{
    toggleSection(m_ramping);
}

void VCarvePathWgt::on_checkBox_flat_depth_stateChanged(int state)
{
    m_form->lineEdit_flat_depth->setEnabled(state == Qt::Checked);
}

void VCarvePathWgt::on_checkBox_stateChanged(int state)
{
    showStartPosition(state == Qt::Checked);
}

void VCarvePathWgt::on_checkBox_use_clearance_tools_stateChanged(int state)
{
    m_form->widget->setVisible(state == Qt::Checked);
}

void VCarvePathWgt::on_radioButton_offset_clicked()
{
    Form &f = *m_form;
    // After a real click this changes nothing; it makes a direct call of the slot give the same
    // result.
    f.radioButton_offset->setChecked(true);
    f.comboBox_parallel->setEnabled(false);
    f.lineEdit_angle->setEnabled(false);
    f.comboBox_offset->setEnabled(true);
}

void VCarvePathWgt::on_radioButton_parallel_clicked()
{
    Form &f = *m_form;
    f.radioButton_parallel->setChecked(true);
    f.comboBox_parallel->setEnabled(true);
    f.lineEdit_angle->setEnabled(true);
    f.comboBox_offset->setEnabled(false);
}

void VCarvePathWgt::on_radioButton_conventional_clicked()
{
    m_form->radioButton_conventional->setChecked(true);
}

void VCarvePathWgt::on_radioButton_climb_clicked()
{
    m_form->radioButton_climb->setChecked(true);
}

void VCarvePathWgt::on_checkBox_ramping_clearn_stateChanged(int state)
{
    showRampingRows(state == Qt::Checked);
}

void VCarvePathWgt::on_radioButton_fixed_clearn_clicked()
{
    m_form->radioButton_fixed_clearn->setChecked(true);
    m_form->lineEdit_fixed_clearn->setEnabled(true);
}

void VCarvePathWgt::on_radioButton_auto_clearn_clicked()
{
    m_form->radioButton_auto_clearn->setChecked(true);
    // The text stays in the disabled field, so going back to the fixed angle finds the earlier
    // value.
    m_form->lineEdit_fixed_clearn->setEnabled(false);
}

void VCarvePathWgt::on_pushButton_cancel_clicked()
{
    closeDialog();
}

void VCarvePathWgt::on_pushButton_clicked()
{
    Tool chosen;
    // receiveTool runs only when pickTool returns true; otherwise the current tool isn't changed
    // here.
    if (SectionModals::pickTool(this, &m_mainTool, chosen))
        receiveTool(chosen);
}
