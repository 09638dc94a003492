/*
 * Defines the nested struct that VCarvePathWgt uses to hold its form, as a plain bundle of widget
 * pointers and a few lists. The panel's header is included because a nested type can only be
 * defined once its enclosing class is. Every pointer starts null and every list empty, so nothing
 * here may be dereferenced before the form has been built. The struct deletes nothing: destroying
 * it leaves the widgets alone, and their lifetime has to be settled elsewhere, as through Qt
 * parents.
 */
#pragma once

// The widgets of the V-carve panel's form, built by buildForm and read by the panel's parts.

#include "../VCarvePathWgt.h"

#include <QList>

// Forward declarations are enough because the struct stores only pointers; code that calls a
// method on one of these widgets has to include that widget's Qt header itself.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QShortcut;
class QToolButton;
class QTreeWidget;
class QWidget;

// The widgets of the form, by their object names.
struct VCarvePathWgt::Form
{
    QLabel *label_icon = nullptr;
    QLabel *label_title_contour = nullptr;
    QLabel *label_pathName = nullptr;
    QLabel *label_path_name = nullptr;
    QLineEdit *lineEdit_path_name = nullptr;
    QScrollArea *scrollArea = nullptr;

    QLabel *label_start_depth = nullptr;
    QLineEdit *lineEdit_start_depth = nullptr;
    QCheckBox *checkBox_flat_depth = nullptr;
    QLineEdit *lineEdit_flat_depth = nullptr;

    QLabel *label_safeZ = nullptr;
    QLineEdit *lineEdit_safeZ = nullptr;
    QLabel *label_startZ = nullptr;
    QLineEdit *lineEdit_startZ = nullptr;
    QCheckBox *checkBox = nullptr;
    QLabel *label_start = nullptr;
    QLabel *label_startX = nullptr;
    QLineEdit *lineEdit_startX = nullptr;
    QLabel *label_startY = nullptr;
    QLineEdit *lineEdit_startY = nullptr;
    // Holds base-class pointers so that labels and edits can share one list and be handled in one
    // loop; looping over it before it is filled does nothing.
    QList<QWidget *> startRow;

    QPushButton *pushButton = nullptr;
    QLabel *label_tool = nullptr;
    QLabel *label_diameter = nullptr;
    QLabel *label_data_diameter = nullptr;
    QLabel *label_step_down = nullptr;
    QLineEdit *lineEdit_step_down = nullptr;
    QLabel *label_feedrate = nullptr;
    QLineEdit *lineEdit_feedrate = nullptr;
    QLabel *label_plunge_feedrate = nullptr;
    QLineEdit *lineEdit_plunge_feedrate = nullptr;
    QLabel *label_spindle_speed = nullptr;
    QLineEdit *lineEdit_spindle_speed = nullptr;
    QLabel *label_tool_number = nullptr;
    QLineEdit *lineEdit_tool_number = nullptr;

    QCheckBox *checkBox_use_clearance_tools = nullptr;
    QWidget *widget = nullptr;

    QLabel *label_tool_list = nullptr;
    QToolButton *toolButton_move_up = nullptr;
    QToolButton *toolButton_move_down = nullptr;
    QPushButton *pushButton_add_tool = nullptr;
    QPushButton *pushButton_delete = nullptr;
    // From here many names repeat an earlier one with the suffix _clearn: lineEdit_step_down and
    // lineEdit_step_down_clearn, for instance, are two separate edits. Both have the same type, so
    // the compiler does not notice when one is used in place of the other.
    QLabel *label_tool_clearn = nullptr;
    QPushButton *pushButton_help_clearn = nullptr;
    QLabel *label_diameter_clearn = nullptr;
    QLabel *label_data_diameter_clearn = nullptr;
    QLabel *label_step_over = nullptr;
    QLineEdit *lineEdit_step_over_clearn = nullptr;
    QLabel *label_step_down_clearn = nullptr;
    QLineEdit *lineEdit_step_down_clearn = nullptr;
    QLabel *label_feedrate_clearn = nullptr;
    QLineEdit *lineEdit_feedrate_clearn = nullptr;
    QLabel *label_plunge_feedrate_clearn = nullptr;
    QLineEdit *lineEdit_plunge_feedrate_clearn = nullptr;
    QLabel *label_spindle_speed_clearn = nullptr;
    QLineEdit *lineEdit_spindle_speed_clearn = nullptr;
    QLabel *label_tool_number_clearn = nullptr;
    QLineEdit *lineEdit_tool_number_clearn = nullptr;

    QLabel *label_path_strategy = nullptr;
    // Qt makes radio buttons under one parent mutually exclusive by default. This pair, the
    // conventional and climb pair and the fixed and auto pair can each keep a choice of their own
    // only if they have separate parents or button groups.
    QRadioButton *radioButton_offset = nullptr;
    QRadioButton *radioButton_parallel = nullptr;
    QLabel *label_direction = nullptr;
    QComboBox *comboBox_offset = nullptr;
    QComboBox *comboBox_parallel = nullptr;
    QLabel *label_angle = nullptr;
    QLineEdit *lineEdit_angle = nullptr;
    QLabel *label_tip_offset = nullptr;
    QLineEdit *lineEdit_offest = nullptr;
    QLabel *label_path_direction = nullptr;
    QRadioButton *radioButton_conventional = nullptr;
    QRadioButton *radioButton_climb = nullptr;
    QLabel *label_order = nullptr;
    QComboBox *comboBox_order = nullptr;

    QCheckBox *checkBox_ramping_clearn = nullptr;
    QLabel *labelrampingdistance_clearn = nullptr;
    QLineEdit *lineEdit_ramping_distance_clearn = nullptr;
    QLabel *label_ramping_angle_clearn = nullptr;
    QRadioButton *radioButton_fixed_clearn = nullptr;
    QLineEdit *lineEdit_fixed_clearn = nullptr;
    QRadioButton *radioButton_auto_clearn = nullptr;
    QLabel *label_ramping_z_clearn = nullptr;
    QLineEdit *lineEdit_ramping_z_clearn = nullptr;
    QCheckBox *checkBox_global_clearn = nullptr;
    QList<QWidget *> rampingRows;

    QPushButton *btnMainCalculate = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    // A QShortcut is a QObject but not a QWidget, so it cannot join the QWidget lists of this
    // struct.
    QShortcut *escape = nullptr;
    // Unit labels, retranslated together.
    QList<QLabel *> mmUnits;
    QList<QLabel *> rateUnits;
    QList<QLabel *> rpmUnits;
};
