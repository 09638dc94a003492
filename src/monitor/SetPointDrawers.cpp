// The feed, spindle and laser drawers: a scale each, held back from the status reports for a
// while after a change.
#include "internal/SetPointDrawers.h"

#include "internal/DrawerWidgets.h"
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using monitor::drawers::button;
using monitor::drawers::installShadow;
using monitor::drawers::named;

namespace {

// How long a user change holds back the status reports of the feed and spindle drawers, and of
// the laser drawer: long enough for the machine to report the new value.
constexpr qint64 kScaleHoldMs = 1500;
// Starting value of the laser drawer's holdInterval; the other two drawers use their constant
// directly.
constexpr qint64 kLaserHoldMs = 2000;
// Percent per press of the step buttons in all three drawers.
constexpr int kScaleStep = 10;
// Must lie within both slider ranges, because Reset sets it in each drawer. For the laser it is
// also the upper end.
constexpr int kScaleReset = 100;
// Slider limits of the feed and spindle drawers, in percent.
constexpr int kOverrideMin = 50;
constexpr int kOverrideMax = 200;
constexpr int kLaserMin = 10;
constexpr int kLaserMax = 100;

// Time source of the drawers, in milliseconds, unless setClock replaces it.
qint64 wallClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A thin horizontal line. The height is only capped here, so that the laser drawer can still fix
// it at 1.
QLabel *separator(QWidget *parent, const char *name)
{
    auto *l = named<QLabel>(parent, name);
    l->setMaximumHeight(2);
    l->setFrameShape(QFrame::HLine);
    return l;
}

// The step-down button, the slider and the step-up button of the three scale drawers.
QHBoxLayout *scaleRow(QWidget *parent, int min, int max, QPushButton **lessen, QSlider **slider,
                      QPushButton **add)
{
    *lessen = button(parent, "pushButton_Lessen", 0);
    (*lessen)->setFixedWidth(20);
    *slider = named<QSlider>(parent, "horizontalSlider_ScaleRate");
    (*slider)->setOrientation(Qt::Horizontal);
    (*slider)->setRange(min, max);
    *add = button(parent, "pushButton_Add", 0);
    (*add)->setFixedWidth(20);
    // Created without a parent, so the caller has to add it to the dialog's layout, which then
    // owns it.
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->addWidget(*lessen);
    layout->addWidget(*slider);
    layout->addWidget(*add);
    return layout;
}

// Moves the slider by one step; false, leaving it, when the step would leave the range.
bool stepSlider(QSlider *slider, int delta)
{
    // A step that would overshoot is refused, not shortened: from 195 a step of 10 would give 205,
    // above 200, so the slider stays at 195. Moving the slider this way does not emit
    // sliderReleased, so the callers send the new value themselves.
    const int value = slider->value() + delta;
    if (value < slider->minimum() || value > slider->maximum())
        return false;
    slider->setValue(value);
    return true;
}

} // namespace

// ---- feed ----

struct SetControlPatametWdg::Form
{
    QLabel *label_Title_Scale;
    // Shows the reported override in percent.
    QLabel *label_2;
    QLabel *label_Title_Scale_2;
    // Shows the reported feed rate; the override is in label_2.
    QLabel *label;
    // Hidden by the constructor, yet kept in step with the slider and with the reports.
    UnitDoubleSpinBox *UnitDouble_ScaleRate;
    QPushButton *pushButton_Lessen, *pushButton_Add;
    QSlider *horizontalSlider_ScaleRate;
    QPushButton *btnBrdrReset;

    // Builds the widgets under the dialog and lays them out. The object names are part of the
    // wiring, as connectSlotsByName matches them with the on_..._clicked slots. The texts "100%"
    // and "3000" stand until the first report is accepted.
    explicit Form(QDialog *d)
    {
        d->setObjectName(QStringLiteral("SetControlPatametWdg"));
        d->resize(185, 186);
        d->setFixedWidth(185);
        auto *grid = new QGridLayout(d);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setSpacing(8);
        grid->setContentsMargins(18, 18, 18, 18);
        label_Title_Scale = named<QLabel>(d, "label_Title_Scale");
        label_Title_Scale->setFixedHeight(16);
        label_2 = named<QLabel>(d, "label_2");
        label_2->setText(QStringLiteral("100%"));
        label_Title_Scale_2 = named<QLabel>(d, "label_Title_Scale_2");
        label_Title_Scale_2->setFixedHeight(16);
        label = named<QLabel>(d, "label");
        label->setText(QStringLiteral("3000"));
        UnitDouble_ScaleRate = named<UnitDoubleSpinBox>(d, "UnitDouble_ScaleRate");
        UnitDouble_ScaleRate->setFixedHeight(32);
        QHBoxLayout *rowLayout = scaleRow(d, kOverrideMin, kOverrideMax, &pushButton_Lessen,
                                          &horizontalSlider_ScaleRate, &pushButton_Add);
        btnBrdrReset = button(d, "btnBrdrReset");
        grid->addWidget(label_Title_Scale, 0, 0);
        grid->addWidget(label_2, 0, 1);
        grid->addWidget(label_Title_Scale_2, 1, 0);
        grid->addWidget(label, 1, 1);
        grid->addWidget(UnitDouble_ScaleRate, 2, 0, 1, 3);
        grid->addLayout(rowLayout, 3, 0, 1, 3);
        grid->addWidget(btnBrdrReset, 4, 0, 1, 3);
    }
};

// Builds the form first, since each later step works on its widgets, and takes the drawer height
// last, when the spin box is already hidden.
SetControlPatametWdg::SetControlPatametWdg(QString name, QString valueText, QWidget *parent)
    : DrawerDialogBase(parent), strName(std::move(name)), clock(wallClock)
{
    ui = new Form(this);
    retranslateDrawer();
    ui->UnitDouble_ScaleRate->setUnitText(QStringLiteral("%"));
    ui->UnitDouble_ScaleRate->setRange(kOverrideMin, kOverrideMax);
    ui->UnitDouble_ScaleRate->setDecimals(0);
    ui->UnitDouble_ScaleRate->hide();
    QSlider *slider = ui->horizontalSlider_ScaleRate;
    // Follows each slider movement, from the user or a report, but sends nothing to the machine.
    connect(slider, &QSlider::valueChanged, ui->UnitDouble_ScaleRate,
            [this](int value) { ui->UnitDouble_ScaleRate->setValue(value); });
    // Sending hangs on the release and not on valueChanged. A drag thus sends one value at its
    // end, and a report that moves the slider is not sent back as a command.
    connect(slider, &QSlider::sliderReleased, this, &SetControlPatametWdg::onSliderReleased);
    ui->UnitDouble_ScaleRate->setValueText(valueText);
    // Needs the named children of Form, so it can't run before the form is built.
    QMetaObject::connectSlotsByName(this);
    installShadow(this);
    updateDrawerHeight();
}

// Frees the struct of pointers; the widgets belong to the dialog.
SetControlPatametWdg::~SetControlPatametWdg()
{
    delete ui;
}

// An empty function brings back the wall clock, so clock can be called without a check elsewhere.
void SetControlPatametWdg::setClock(monitor::DrawerClock c)
{
    clock = c ? std::move(c) : monitor::DrawerClock(wallClock);
}

void SetControlPatametWdg::retranslateDrawer()
{
    setWindowTitle(tr("Dialog"));
    ui->label_Title_Scale->setText(tr("Scale:"));
    ui->label_Title_Scale_2->setText(tr("target:"));
    ui->btnBrdrReset->setText(tr("Reset"));
}

// Renews the texts in place, leaving slider position and reported values as they are.
void SetControlPatametWdg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateDrawer();
    DrawerDialogBase::changeEvent(event);
}

// The one place where this drawer sends its scale, reached from a drag, a step or Reset. It also
// starts the hold, so that a report still carrying the old value doesn't pull the slider back.
void SetControlPatametWdg::onSliderReleased()
{
    emit sigSendControlSpeedValue(ui->horizontalSlider_ScaleRate->value());
    scaleHold.start(clock(), kScaleHoldMs);
}

// At the end of the range nothing moves, so nothing is sent and no hold begins.
void SetControlPatametWdg::step(int delta)
{
    if (stepSlider(ui->horizontalSlider_ScaleRate, delta))
        onSliderReleased();
}

void SetControlPatametWdg::on_pushButton_Add_clicked()
{
    step(kScaleStep);
}

void SetControlPatametWdg::on_pushButton_Lessen_clicked()
{
    step(-kScaleStep);
}

// Sends 100 even when the slider is already there, since setValue with an unchanged value would
// give no signal to rely on.
void SetControlPatametWdg::on_btnBrdrReset_clicked()
{
    ui->horizontalSlider_ScaleRate->setValue(kScaleReset);
    onSliderReleased();
}

// Takes a report only when no hold is running and the user isn't dragging. A refused report is
// dropped whole, with its feed rate; the next accepted one brings the display up to date.
void SetControlPatametWdg::sltUpdateFeedState(FeedState feedState)
{
    if (scaleHold.active(clock(), kScaleHoldMs) || ui->horizontalSlider_ScaleRate->isSliderDown())
        return;
    ui->label_2->setText(QString::number(feedState.overridePercent) + QLatin1Char('%'));
    ui->UnitDouble_ScaleRate->setValue(feedState.overridePercent);
    // The slider clamps to its range while the label does not: a report of 210 reads "210%" with
    // the slider at 200.
    ui->horizontalSlider_ScaleRate->setValue(feedState.overridePercent);
    // Six significant digits, so 3000 shows as "3000" and 1234567 as "1.23457e+06".
    ui->label->setText(QString::number(feedState.feedRate, 'g', 6));
}

// ---- spindle ----

struct SetControlPatemetPrincipalAxisWdg::Form
{
    // Here label holds the override percent, label_2 the speed and label_3 the temperature. The
    // numbering differs from the feed drawer, where label_2 holds the percent.
    QLabel *label_Title_Scale, *label;
    QLabel *label_Title_Scale_2, *label_2;
    QLabel *label_Title_Scale_3, *label_3;
    // Each switch sits with its caption in a widget of its own, so that setMachineModel can hide
    // the whole row in one call.
    QWidget *widget_vacuum, *widget_extout;
    QLabel *label_Title_Scale_4, *label_Title_Scale_5;
    QCheckBox *chkSwitch_vacuum, *chkSwitch_extout;
    QPushButton *pushButton_Lessen, *pushButton_Add;
    QSlider *horizontalSlider_ScaleRate;
    QPushButton *btnBrdrReset;

    // Puts two widgets side by side as the next row of v, which takes over the new layout.
    static QHBoxLayout *pair(QVBoxLayout *v, const char *name, QWidget *a, QWidget *b)
    {
        auto *h = new QHBoxLayout;
        h->setObjectName(QLatin1String(name));
        h->addWidget(a);
        h->addWidget(b);
        v->addLayout(h);
        return h;
    }

    // Builds a caption with a switch and hands both back through label and check; the returned row
    // is not yet in any layout, so the caller adds it.
    static QWidget *switchRow(QDialog *d, const char *name, const char *layoutName, QLabel **label,
                              const char *labelName, QCheckBox **check, const char *checkName)
    {
        QWidget *w = named<QWidget>(d, name);
        auto *h = new QHBoxLayout(w);
        h->setObjectName(QLatin1String(layoutName));
        h->setSpacing(0);
        h->setContentsMargins(0, 0, 0, 0);
        *label = named<QLabel>(w, labelName);
        (*label)->setMinimumWidth(100);
        *check = named<QCheckBox>(w, checkName);
        (*check)->setMinimumSize(30, 16);
        (*check)->setLayoutDirection(Qt::RightToLeft);
        h->addWidget(*label);
        h->addWidget(*check);
        return w;
    }

    // Rows are stacked in the order of the calls, so moving a block moves its row on screen. As in
    // the feed drawer, the object names tie the buttons and switches to their slots.
    explicit Form(QDialog *d)
    {
        d->setObjectName(QStringLiteral("SetControlPatemetPrincipalAxisWdg"));
        d->resize(185, 266);
        d->setFixedWidth(185);
        auto *v = new QVBoxLayout(d);
        v->setObjectName(QStringLiteral("verticalLayout"));
        v->setSpacing(8);
        v->setContentsMargins(18, 18, 18, 18);
        label_Title_Scale = named<QLabel>(d, "label_Title_Scale");
        label = named<QLabel>(d, "label");
        label->setText(QStringLiteral("100%"));
        pair(v, "horizontalLayout_5", label_Title_Scale, label);
        label_Title_Scale_2 = named<QLabel>(d, "label_Title_Scale_2");
        label_2 = named<QLabel>(d, "label_2");
        label_2->setText(QStringLiteral("5000"));
        pair(v, "horizontalLayout_6", label_Title_Scale_2, label_2);
        label_Title_Scale_3 = named<QLabel>(d, "label_Title_Scale_3");
        label_3 = named<QLabel>(d, "label_3");
        label_3->setText(QStringLiteral("25 \u00B0C"));
        pair(v, "horizontalLayout_7", label_Title_Scale_3, label_3);
        v->addWidget(separator(d, "label_line"));
        widget_vacuum = switchRow(d, "widget_vacuum", "horizontalLayout_2", &label_Title_Scale_4,
                                  "label_Title_Scale_4", &chkSwitch_vacuum, "chkSwitch_vacuum");
        v->addWidget(widget_vacuum);
        widget_extout = switchRow(d, "widget_extout", "horizontalLayout_3", &label_Title_Scale_5,
                                  "label_Title_Scale_5", &chkSwitch_extout, "chkSwitch_extout");
        v->addWidget(widget_extout);
        v->addWidget(separator(d, "label_line_2"));
        QHBoxLayout *rowLayout = scaleRow(d, kOverrideMin, kOverrideMax, &pushButton_Lessen,
                                          &horizontalSlider_ScaleRate, &pushButton_Add);
        v->addLayout(rowLayout);
        btnBrdrReset = button(d, "btnBrdrReset");
        auto *h = new QHBoxLayout;
        h->setObjectName(QStringLiteral("horizontalLayout_4"));
        h->addWidget(btnBrdrReset);
        v->addLayout(h);
    }
};

// The model is applied before updateDrawerHeight, so that the height is taken with the optional
// rows already shown or hidden.
SetControlPatemetPrincipalAxisWdg::SetControlPatemetPrincipalAxisWdg(int model, QWidget *parent)
    : DrawerDialogBase(parent), clock(wallClock)
{
    ui = new Form(this);
    retranslateDrawer();
    QMetaObject::connectSlotsByName(this);
    installShadow(this);
    setMachineModel(model);
    updateDrawerHeight();
    connect(ui->horizontalSlider_ScaleRate, &QSlider::sliderReleased, this,
            &SetControlPatemetPrincipalAxisWdg::onSliderReleased);
}

SetControlPatemetPrincipalAxisWdg::~SetControlPatemetPrincipalAxisWdg()
{
    delete ui;
}

// Serves all three holds of this drawer; an empty function selects the wall clock again.
void SetControlPatemetPrincipalAxisWdg::setClock(monitor::DrawerClock c)
{
    clock = c ? std::move(c) : monitor::DrawerClock(wallClock);
}

void SetControlPatemetPrincipalAxisWdg::retranslateDrawer()
{
    setWindowTitle(tr("Dialog"));
    ui->label_Title_Scale->setText(tr("Scale:"));
    ui->label_Title_Scale_2->setText(tr("target:"));
    ui->label_Title_Scale_3->setText(tr("Temp:"));
    ui->label_Title_Scale_4->setText(tr("Auto Vacuum"));
    ui->label_Title_Scale_5->setText(tr("Auto ExtOut"));
    ui->btnBrdrReset->setText(tr("Reset"));
}

void SetControlPatemetPrincipalAxisWdg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateDrawer();
    DrawerDialogBase::changeEvent(event);
}

// Decides which of the two automatic switches are offered: both for models 0 and 4, vacuum alone
// for 2 and 3, ExtOut alone for 1. It changes visibility only, and the reports still update a
// hidden switch.
void SetControlPatemetPrincipalAxisWdg::setMachineModel(int model)
{
    // Models outside the table keep what the rows show.
    switch (model) {
    case 0:
    case 4:
        ui->widget_vacuum->setVisible(true);
        ui->widget_extout->setVisible(true);
        break;
    case 2:
    case 3:
        ui->widget_vacuum->setVisible(true);
        ui->widget_extout->setVisible(false);
        break;
    case 1:
        ui->widget_vacuum->setVisible(false);
        ui->widget_extout->setVisible(true);
        break;
    default:
        break;
    }
}

// Sends the scale and holds back the reported one. The two switches have holds of their own, so
// moving the slider does not freeze them.
void SetControlPatemetPrincipalAxisWdg::onSliderReleased()
{
    emit sigSendSpindleScale(ui->horizontalSlider_ScaleRate->value());
    scaleHold.start(clock(), kScaleHoldMs);
}

// Goes through onSliderReleased, so a step sends and holds just as a drag does, unless the range
// refuses it.
void SetControlPatemetPrincipalAxisWdg::step(int delta)
{
    if (stepSlider(ui->horizontalSlider_ScaleRate, delta))
        onSliderReleased();
}

void SetControlPatemetPrincipalAxisWdg::on_pushButton_Add_clicked()
{
    step(kScaleStep);
}

void SetControlPatemetPrincipalAxisWdg::on_pushButton_Lessen_clicked()
{
    step(-kScaleStep);
}

// Sends even if the slider already stands at 100.
void SetControlPatemetPrincipalAxisWdg::on_btnBrdrReset_clicked()
{
    ui->horizontalSlider_ScaleRate->setValue(kScaleReset);
    onSliderReleased();
}

// Runs on clicks by the user; setChecked from a report doesn't emit clicked, so reports are not
// echoed as commands. The second argument repeats the state as 1 or 0.
void SetControlPatemetPrincipalAxisWdg::on_chkSwitch_vacuum_clicked(bool checked)
{
    emit sigSendSpindleVal(checked, checked ? 1 : 0);
    vacuumHold.start(clock(), kScaleHoldMs);
}

// Has a separate hold from the vacuum switch, so that one click leaves the other switch following
// the reports.
void SetControlPatemetPrincipalAxisWdg::on_chkSwitch_extout_clicked(bool checked)
{
    emit sigExtOutMode(checked);
    extOutHold.start(clock(), kScaleHoldMs);
}

// Speed and temperature have no control here and are renewed with each report. The switches and
// the scale each wait for their own hold.
void SetControlPatemetPrincipalAxisWdg::sltUpdateSpindleState(CNCStatus state)
{
    ui->label_2->setText(QString::number(state.spindle.speed, 'g', 6));
    ui->label_3->setText(QString::number(state.spindle.temperature, 'f', 1) + QChar(0x2103));
    if (!vacuumHold.active(clock(), kScaleHoldMs))
        ui->chkSwitch_vacuum->setChecked(state.vacuumAuto);
    if (!extOutHold.active(clock(), kScaleHoldMs))
        ui->chkSwitch_extout->setChecked(state.extOutAuto);
    // Returns early because only the scale is left. Anything that must be updated regardless of
    // the slider belongs above this line.
    if (scaleHold.active(clock(), kScaleHoldMs) || ui->horizontalSlider_ScaleRate->isSliderDown())
        return;
    ui->label->setText(QString::number(state.spindle.overridePercent) + QLatin1Char('%'));
    ui->horizontalSlider_ScaleRate->setValue(state.spindle.overridePercent);
}

// ---- laser ----

struct SetControlPatemetLaserWdg::Form
{
    // label_2 shows the reported scale; the other labels are captions.
    QLabel *label_Title_Scale, *label_2;
    QLabel *label_Title_Scale_2, *label_Title_Scale_3;
    // The first switch governs the second one and the scale controls, through enableLaserControls.
    QCheckBox *chkSwitch_Enble_Laser, *chkSwitch_Laser;
    QPushButton *pushButton_Lessen, *pushButton_Add;
    QSlider *horizontalSlider_ScaleRate;
    QPushButton *btnBrdrReset;

    // Four columns: the captions sit in the first and the switches in the last, while the lines,
    // the slider row and Reset span them all.
    explicit Form(QDialog *d)
    {
        d->setObjectName(QStringLiteral("SetControlPatemetLaserWdg"));
        d->resize(195, 200);
        d->setFixedWidth(195);
        auto *grid = new QGridLayout(d);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setVerticalSpacing(8);
        grid->setContentsMargins(18, 18, 18, 18);
        label_Title_Scale = named<QLabel>(d, "label_Title_Scale");
        label_2 = named<QLabel>(d, "label_2");
        label_2->setText(QStringLiteral("100%"));
        grid->addWidget(label_Title_Scale, 0, 0);
        grid->addWidget(label_2, 0, 1);
        QLabel *line = separator(d, "label_line");
        // Overrides the cap of 2 that separator sets.
        line->setFixedHeight(1);
        grid->addWidget(line, 1, 0, 1, 4);
        label_Title_Scale_2 = named<QLabel>(d, "label_Title_Scale_2");
        label_Title_Scale_2->setMinimumWidth(85);
        chkSwitch_Enble_Laser = named<QCheckBox>(d, "chkSwitch_Enble_Laser");
        chkSwitch_Enble_Laser->setLayoutDirection(Qt::LeftToRight);
        grid->addWidget(label_Title_Scale_2, 2, 0);
        grid->addWidget(chkSwitch_Enble_Laser, 2, 3);
        QLabel *line2 = separator(d, "label_line_2");
        line2->setFixedHeight(1);
        grid->addWidget(line2, 3, 0, 1, 4);
        label_Title_Scale_3 = named<QLabel>(d, "label_Title_Scale_3");
        label_Title_Scale_3->setMinimumWidth(85);
        chkSwitch_Laser = named<QCheckBox>(d, "chkSwitch_Laser");
        chkSwitch_Laser->setLayoutDirection(Qt::LeftToRight);
        grid->addWidget(label_Title_Scale_3, 4, 0);
        grid->addWidget(chkSwitch_Laser, 4, 3);
        QHBoxLayout *rowLayout = scaleRow(d, kLaserMin, kLaserMax, &pushButton_Lessen,
                                          &horizontalSlider_ScaleRate, &pushButton_Add);
        grid->addLayout(rowLayout, 5, 0, 1, 4);
        btnBrdrReset = button(d, "btnBrdrReset");
        grid->addWidget(btnBrdrReset, 6, 0, 1, 4);
    }
};

// Starts with a hold of 2000 ms, kept in a member because recent() reads it there. The widgets are
// wired by name, so the form comes first.
SetControlPatemetLaserWdg::SetControlPatemetLaserWdg(QWidget *parent)
    : DrawerDialogBase(parent), holdInterval(kLaserHoldMs), clock(wallClock)
{
    ui = new Form(this);
    retranslateDrawer();
    QMetaObject::connectSlotsByName(this);
    connect(ui->horizontalSlider_ScaleRate, &QSlider::sliderReleased, this,
            &SetControlPatemetLaserWdg::onSliderReleased);
    installShadow(this);
    updateDrawerHeight();
}

SetControlPatemetLaserWdg::~SetControlPatemetLaserWdg()
{
    delete ui;
}

// touch and recent must read the same clock, since they compare its values; an empty function
// restores the wall clock.
void SetControlPatemetLaserWdg::setClock(monitor::DrawerClock c)
{
    clock = c ? std::move(c) : monitor::DrawerClock(wallClock);
}

void SetControlPatemetLaserWdg::retranslateDrawer()
{
    setWindowTitle(tr("Dialog"));
    ui->label_Title_Scale->setText(tr("Scale:"));
    ui->label_Title_Scale_2->setText(tr("Enable Laser:"));
    ui->label_Title_Scale_3->setText(tr("Laser Test:"));
    ui->btnBrdrReset->setText(tr("Reset"));
}

void SetControlPatemetLaserWdg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateDrawer();
    DrawerDialogBase::changeEvent(event);
}

// Notes when the user last used a control. The pointer serves just as a key, so each control has
// its own hold.
void SetControlPatemetLaserWdg::touch(QObject *control)
{
    lastTouch[control] = clock();
}

// True while the control's last use is less than holdInterval ago. With 2000 ms, a touch at 10000
// still counts at 11999 and no longer at 12000. A control that was never touched is not recent.
bool SetControlPatemetLaserWdg::recent(QObject *control) const
{
    const auto it = lastTouch.constFind(control);
    return it != lastTouch.constEnd() && clock() - it.value() < holdInterval;
}

// Leaves out the enabling switch itself, as the user could not turn the laser on again if it were
// disabled too.
void SetControlPatemetLaserWdg::enableLaserControls(bool on)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui->chkSwitch_Laser), static_cast<QWidget *>(ui->pushButton_Add),
          static_cast<QWidget *>(ui->pushButton_Lessen),
          static_cast<QWidget *>(ui->horizontalSlider_ScaleRate),
          static_cast<QWidget *>(ui->btnBrdrReset)})
        w->setEnabled(on);
}

// Sends the scale at the end of a drag and marks the slider, so that reports leave it and the
// percent label alone for the hold time.
void SetControlPatemetLaserWdg::onSliderReleased()
{
    emit sigSendLaserScale(ui->horizontalSlider_ScaleRate->value());
    touch(ui->horizontalSlider_ScaleRate);
}

// Sends only if the slider moved. With a range of 10 to 100, a step up from 95 would reach 105 and
// is refused.
void SetControlPatemetLaserWdg::step(int delta)
{
    if (stepSlider(ui->horizontalSlider_ScaleRate, delta))
        emit sigSendLaserScale(ui->horizontalSlider_ScaleRate->value());
}

void SetControlPatemetLaserWdg::on_pushButton_Add_clicked()
{
    step(kScaleStep);
}

void SetControlPatemetLaserWdg::on_pushButton_Lessen_clicked()
{
    step(-kScaleStep);
}

// Sends the full scale of 100 whether or not the slider had to move.
void SetControlPatemetLaserWdg::on_btnBrdrReset_clicked()
{
    ui->horizontalSlider_ScaleRate->setValue(kScaleReset);
    emit sigSendLaserScale(kScaleReset);
}

void SetControlPatemetLaserWdg::on_chkSwitch_Enble_Laser_clicked(bool checked)
{
    // 1 and 2 pick the machine's laser-mode on and off commands.
    emit sigSendEnbleLaserVal(checked, checked ? 1 : 2);
    touch(ui->chkSwitch_Enble_Laser);
    // Follows the click at once instead of waiting for the machine to report the new mode.
    enableLaserControls(checked);
}

// The mark on this switch keeps a report with the earlier state from undoing the click.
void SetControlPatemetLaserWdg::on_chkSwitch_Laser_clicked(bool checked)
{
    emit sigSendLaserVal(checked);
    touch(ui->chkSwitch_Laser);
}

// Spreads one report over the controls, each skipped while the user has just used it. A scale of
// 87.9 reads "87.9%" and puts the slider at 87. The bounds of 1e9 keep the conversion to int in
// range before the slider clamps to its own limits.
void SetControlPatemetLaserWdg::sltUpdateLaserState(LaserState laserState)
{
    QSlider *slider = ui->horizontalSlider_ScaleRate;
    // Asked once and used twice, so that label and slider are updated or held together even if the
    // time runs out in between.
    const bool sliderRecent = recent(slider);
    if (!sliderRecent)
        ui->label_2->setText(QString::number(laserState.scalePercent, 'g', 6) + QLatin1Char('%'));
    // Also kept for the end of the method, where it decides about the dependent controls.
    const bool enableRecent = recent(ui->chkSwitch_Enble_Laser);
    if (!enableRecent)
        ui->chkSwitch_Enble_Laser->setChecked(laserState.flag0);
    if (!recent(ui->chkSwitch_Laser))
        ui->chkSwitch_Laser->setChecked(laserState.flag2);
    // The record holds finite values only; truncation toward zero, the slider clamps.
    if (!sliderRecent && std::isfinite(laserState.scalePercent))
        slider->setValue(int(std::trunc(qBound(-1e9, laserState.scalePercent, 1e9))));
    // Tied to the same hold as the switch. Otherwise a report from before the click could disable
    // the controls that the click had just enabled.
    if (!enableRecent)
        enableLaserControls(laserState.flag0);
}
