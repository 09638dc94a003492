#include "internal/SetPointDrawers.h"

#include <widgets/UnitDoubleSpinBox.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

Q_LOGGING_CATEGORY(lcDrawers, "fenrik.monitor.drawers")

namespace {

// How long a user change holds back the status reports of the feed and spindle drawers, and of
// the laser drawer: long enough for the machine to report the new value.
constexpr qint64 kScaleHoldMs = 1500;
constexpr qint64 kLaserHoldMs = 2000;
constexpr int kScaleStep = 10;
constexpr int kScaleReset = 100;
constexpr int kOverrideMin = 50;
constexpr int kOverrideMax = 200;
constexpr int kLaserMin = 10;
constexpr int kLaserMax = 100;

qint64 wallClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void installShadow(QWidget *drawer)
{
    auto *shadow = new QGraphicsDropShadowEffect(drawer);
    shadow->setBlurRadius(8);
    shadow->setColor(QColor(0, 0, 0, 30));
    shadow->setOffset(0, 0);
    drawer->setGraphicsEffect(shadow);
}

template <class T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton *button(QWidget *parent, const char *name, int height = 32)
{
    auto *b = named<QPushButton>(parent, name);
    b->setAutoDefault(false);
    if (height > 0)
        b->setFixedHeight(height);
    return b;
}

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
    QLabel *label_2;
    QLabel *label_Title_Scale_2;
    QLabel *label;
    UnitDoubleSpinBox *UnitDouble_ScaleRate;
    QPushButton *pushButton_Lessen, *pushButton_Add;
    QSlider *horizontalSlider_ScaleRate;
    QPushButton *btnBrdrReset;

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
    connect(slider, &QSlider::valueChanged, ui->UnitDouble_ScaleRate,
            [this](int value) { ui->UnitDouble_ScaleRate->setValue(value); });
    connect(slider, &QSlider::sliderReleased, this, &SetControlPatametWdg::onSliderReleased);
    ui->UnitDouble_ScaleRate->setValueText(valueText);
    QMetaObject::connectSlotsByName(this);
    installShadow(this);
    updateDrawerHeight();
}

SetControlPatametWdg::~SetControlPatametWdg()
{
    delete ui;
}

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

void SetControlPatametWdg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateDrawer();
    DrawerDialogBase::changeEvent(event);
}

void SetControlPatametWdg::onSliderReleased()
{
    emit sigSendControlSpeedValue(ui->horizontalSlider_ScaleRate->value());
    scaleHold.start(clock(), kScaleHoldMs);
}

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

void SetControlPatametWdg::on_btnBrdrReset_clicked()
{
    ui->horizontalSlider_ScaleRate->setValue(kScaleReset);
    onSliderReleased();
}

void SetControlPatametWdg::sltUpdateFeedState(FeedState feedState)
{
    if (scaleHold.active(clock(), kScaleHoldMs) || ui->horizontalSlider_ScaleRate->isSliderDown())
        return;
    ui->label_2->setText(QString::number(feedState.overridePercent) + QLatin1Char('%'));
    ui->UnitDouble_ScaleRate->setValue(feedState.overridePercent);
    ui->horizontalSlider_ScaleRate->setValue(feedState.overridePercent);
    ui->label->setText(QString::number(feedState.feedRate, 'g', 6));
}

// ---- spindle ----

struct SetControlPatemetPrincipalAxisWdg::Form
{
    QLabel *label_Title_Scale, *label;
    QLabel *label_Title_Scale_2, *label_2;
    QLabel *label_Title_Scale_3, *label_3;
    QWidget *widget_vacuum, *widget_extout;
    QLabel *label_Title_Scale_4, *label_Title_Scale_5;
    QCheckBox *chkSwitch_vacuum, *chkSwitch_extout;
    QPushButton *pushButton_Lessen, *pushButton_Add;
    QSlider *horizontalSlider_ScaleRate;
    QPushButton *btnBrdrReset;

    static QHBoxLayout *pair(QVBoxLayout *v, const char *name, QWidget *a, QWidget *b)
    {
        auto *h = new QHBoxLayout;
        h->setObjectName(QLatin1String(name));
        h->addWidget(a);
        h->addWidget(b);
        v->addLayout(h);
        return h;
    }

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

void SetControlPatemetPrincipalAxisWdg::onSliderReleased()
{
    emit sigSendSpindleScale(ui->horizontalSlider_ScaleRate->value());
    scaleHold.start(clock(), kScaleHoldMs);
}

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

void SetControlPatemetPrincipalAxisWdg::on_btnBrdrReset_clicked()
{
    ui->horizontalSlider_ScaleRate->setValue(kScaleReset);
    onSliderReleased();
}

void SetControlPatemetPrincipalAxisWdg::on_chkSwitch_vacuum_clicked(bool checked)
{
    emit sigSendSpindleVal(checked, checked ? 1 : 0);
    vacuumHold.start(clock(), kScaleHoldMs);
}

void SetControlPatemetPrincipalAxisWdg::on_chkSwitch_extout_clicked(bool checked)
{
    emit sigExtOutMode(checked);
    extOutHold.start(clock(), kScaleHoldMs);
}

void SetControlPatemetPrincipalAxisWdg::sltUpdateSpindleState(CNCStatus state)
{
    ui->label_2->setText(QString::number(state.spindle.speed, 'g', 6));
    ui->label_3->setText(QString::number(state.spindle.temperature, 'f', 1) + QChar(0x2103));
    if (!vacuumHold.active(clock(), kScaleHoldMs))
        ui->chkSwitch_vacuum->setChecked(state.vacuumAuto);
    if (!extOutHold.active(clock(), kScaleHoldMs))
        ui->chkSwitch_extout->setChecked(state.extOutAuto);
    if (scaleHold.active(clock(), kScaleHoldMs) || ui->horizontalSlider_ScaleRate->isSliderDown())
        return;
    ui->label->setText(QString::number(state.spindle.overridePercent) + QLatin1Char('%'));
    ui->horizontalSlider_ScaleRate->setValue(state.spindle.overridePercent);
}

// ---- laser ----

struct SetControlPatemetLaserWdg::Form
{
    QLabel *label_Title_Scale, *label_2;
    QLabel *label_Title_Scale_2, *label_Title_Scale_3;
    QCheckBox *chkSwitch_Enble_Laser, *chkSwitch_Laser;
    QPushButton *pushButton_Lessen, *pushButton_Add;
    QSlider *horizontalSlider_ScaleRate;
    QPushButton *btnBrdrReset;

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

void SetControlPatemetLaserWdg::touch(QObject *control)
{
    lastTouch[control] = clock();
}

bool SetControlPatemetLaserWdg::recent(QObject *control) const
{
    const auto it = lastTouch.constFind(control);
    return it != lastTouch.constEnd() && clock() - it.value() < holdInterval;
}

void SetControlPatemetLaserWdg::enableLaserControls(bool on)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui->chkSwitch_Laser), static_cast<QWidget *>(ui->pushButton_Add),
          static_cast<QWidget *>(ui->pushButton_Lessen),
          static_cast<QWidget *>(ui->horizontalSlider_ScaleRate),
          static_cast<QWidget *>(ui->btnBrdrReset)})
        w->setEnabled(on);
}

void SetControlPatemetLaserWdg::onSliderReleased()
{
    emit sigSendLaserScale(ui->horizontalSlider_ScaleRate->value());
    touch(ui->horizontalSlider_ScaleRate);
}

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
    enableLaserControls(checked);
}

void SetControlPatemetLaserWdg::on_chkSwitch_Laser_clicked(bool checked)
{
    emit sigSendLaserVal(checked);
    touch(ui->chkSwitch_Laser);
}

void SetControlPatemetLaserWdg::sltUpdateLaserState(LaserState laserState)
{
    QSlider *slider = ui->horizontalSlider_ScaleRate;
    const bool sliderRecent = recent(slider);
    if (!sliderRecent)
        ui->label_2->setText(QString::number(laserState.scalePercent, 'g', 6) + QLatin1Char('%'));
    const bool enableRecent = recent(ui->chkSwitch_Enble_Laser);
    if (!enableRecent)
        ui->chkSwitch_Enble_Laser->setChecked(laserState.flag0);
    if (!recent(ui->chkSwitch_Laser))
        ui->chkSwitch_Laser->setChecked(laserState.flag2);
    // The record holds finite values only; truncation toward zero, the slider clamps.
    if (!sliderRecent && std::isfinite(laserState.scalePercent))
        slider->setValue(int(std::trunc(qBound(-1e9, laserState.scalePercent, 1e9))));
    if (!enableRecent)
        enableLaserControls(laserState.flag0);
}

// ---- work coordinate of one axis ----

struct SetPointWdg::Form
{
    QPushButton *btnBrdrZero;
    UnitDoubleSpinBox *dspbValue;
    QPushButton *btnBrdrSetPointAxis;
    QWidget *widgetSetZ;
    QLabel *label, *label_2, *label_max;
    QPushButton *btnBrdrClear;
    QWidget *widgetSetA;
    UnitDoubleSpinBox *dspbAFastMoveValue;
    QPushButton *btnBrdrFastMove;

    explicit Form(QDialog *d)
    {
        d->setObjectName(QStringLiteral("SetPointWdg"));
        d->resize(175, 239);
        d->setMinimumSize(175, 96);
        d->setMaximumWidth(175);
        auto *v = new QVBoxLayout(d);
        v->setObjectName(QStringLiteral("verticalLayout_2"));
        v->setSpacing(8);
        v->setContentsMargins(12, 12, 12, 12);
        btnBrdrZero = button(d, "btnBrdrZero", 0);
        btnBrdrZero->setMinimumHeight(32);
        v->addWidget(btnBrdrZero);
        auto *h = new QHBoxLayout;
        h->setObjectName(QStringLiteral("horizontalLayout"));
        h->setSpacing(8);
        dspbValue = named<UnitDoubleSpinBox>(d, "dspbValue");
        dspbValue->setFixedHeight(32);
        // The drawer is narrow: the field gives way to its button's text.
        dspbValue->setMinimumWidth(50);
        btnBrdrSetPointAxis = button(d, "btnBrdrSetPointAxis", 0);
        btnBrdrSetPointAxis->setFixedWidth(51);
        btnBrdrSetPointAxis->setMinimumHeight(32);
        h->addWidget(dspbValue);
        h->addWidget(btnBrdrSetPointAxis);
        v->addLayout(h);

        widgetSetZ = named<QWidget>(d, "widgetSetZ");
        widgetSetZ->setMinimumHeight(85);
        auto *z = new QVBoxLayout(widgetSetZ);
        z->setObjectName(QStringLiteral("verticalLayout"));
        z->setContentsMargins(0, 0, 0, 0);
        label = named<QLabel>(widgetSetZ, "label");
        auto *zh = new QHBoxLayout;
        zh->setObjectName(QStringLiteral("horizontalLayout_2"));
        label_2 = named<QLabel>(widgetSetZ, "label_2");
        label_max = named<QLabel>(widgetSetZ, "label_max");
        for (QLabel *l : {label, label_2, label_max}) {
            l->setMinimumHeight(16);
            l->setMaximumHeight(18);
        }
        zh->addWidget(label_2);
        zh->addWidget(label_max);
        btnBrdrClear = button(widgetSetZ, "btnBrdrClear");
        z->addWidget(label);
        z->addLayout(zh);
        z->addWidget(btnBrdrClear);
        v->addWidget(widgetSetZ);

        widgetSetA = named<QWidget>(d, "widgetSetA");
        auto *a = new QHBoxLayout(widgetSetA);
        a->setObjectName(QStringLiteral("horizontalLayout_3"));
        a->setSpacing(8);
        a->setContentsMargins(0, 0, 0, 0);
        dspbAFastMoveValue = named<UnitDoubleSpinBox>(widgetSetA, "dspbAFastMoveValue");
        dspbAFastMoveValue->setFixedHeight(32);
        dspbAFastMoveValue->setMinimumWidth(50);
        btnBrdrFastMove = button(widgetSetA, "btnBrdrFastMove");
        btnBrdrFastMove->setMinimumWidth(75);
        a->addWidget(dspbAFastMoveValue);
        a->addWidget(btnBrdrFastMove);
        v->addWidget(widgetSetA);
    }
};

SetPointWdg::SetPointWdg(QString name, QString valueText, QWidget *parent)
    : DrawerDialogBase(parent), strName(std::move(name))
{
    Q_UNUSED(valueText)
    ui = new Form(this);
    retranslateDrawer();
    for (UnitDoubleSpinBox *box : {ui->dspbValue, ui->dspbAFastMoveValue}) {
        box->setDecimals(3);
        box->setUnitText(QString());
        box->setValue(0);
    }
    QMetaObject::connectSlotsByName(this);
    // Exact names: only "Z" carries the levelling section and only "A" the rapid move.
    const bool z = strName == QLatin1String("Z");
    const bool a = strName == QLatin1String("A");
    ui->widgetSetZ->setVisible(z);
    ui->widgetSetA->setVisible(a);
    setFixedHeight(z ? 196 : a ? 150 : 106);
    if (z) {
        ui->label_max->setText(QString::number(0.0, 'f', 3));
        connect(ui->btnBrdrClear, &QPushButton::clicked, this, &SetPointWdg::sigZClear);
    }
    installShadow(this);
    updateDrawerHeight();
    connect(ui->dspbValue, &UnitDoubleSpinBox::returnPress, this,
            &SetPointWdg::on_btnBrdrSetPointAxis_clicked);
    connect(ui->dspbAFastMoveValue, &UnitDoubleSpinBox::returnPress, this,
            &SetPointWdg::on_btnBrdrFastMove_clicked);
}

SetPointWdg::~SetPointWdg()
{
    delete ui;
}

void SetPointWdg::retranslateDrawer()
{
    setWindowTitle(tr("Dialog"));
    ui->btnBrdrZero->setText(strName + QStringLiteral(" = 0"));
    ui->btnBrdrSetPointAxis->setText(tr("Set %1").arg(strName));
    ui->label->setText(tr("Auto Leveling"));
    ui->label_2->setText(tr("Max:"));
    ui->btnBrdrClear->setText(tr("Clear"));
    ui->btnBrdrFastMove->setText(tr("Fast Move"));
}

void SetPointWdg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateDrawer();
    DrawerDialogBase::changeEvent(event);
}

void SetPointWdg::on_btnBrdrSetPointAxis_clicked()
{
    emit sigSendControlPointValue(strName, ui->dspbValue->value());
}

void SetPointWdg::on_btnBrdrZero_clicked()
{
    emit sigSendControlPointValue(strName, 0.0);
}

void SetPointWdg::on_btnBrdrFastMove_clicked()
{
    emit sigFastMove(ui->dspbAFastMoveValue->value());
}

void SetPointWdg::sltUpdateZMaxDelta(double maxDelta)
{
    ui->label_max->setText(QString::number(maxDelta, 'f', 3));
}

// ---- tool and tool length offset ----

namespace {

constexpr int kListMinHeight = 170;
constexpr int kCollapseMs = 200;
constexpr int kExpandMs = 250;
constexpr int kOtherToolMax = 999;

} // namespace

struct SetControlPatemetPrincipalAxisTLOWdg::Form
{
    QLabel *label, *label_TLO, *label_3, *label_WP;
    QPushButton *pushButton_Change, *pushButton_Calibrate, *pushButton_Drop, *pushButton_Set;
    QWidget *widget_ChangeAxisTLOwdg, *widget_SetAxisTLOwdg;
    // Tool buttons by suffix, per list.
    QMap<QString, QPushButton *> change, set;

    static QWidget *list(QDialog *d, const char *panelName, const char *areaName,
                         const char *contentsName, const char *prefix, const QStringList &suffixes,
                         QMap<QString, QPushButton *> &buttons)
    {
        QWidget *panel = named<QWidget>(d, panelName);
        panel->setMinimumHeight(kListMinHeight);
        auto *pl = new QVBoxLayout(panel);
        pl->setContentsMargins(0, 0, 0, 0);
        auto *area = named<QScrollArea>(panel, areaName);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        QWidget *contents = named<QWidget>(area, contentsName);
        auto *cl = new QVBoxLayout(contents);
        cl->setContentsMargins(0, 5, 0, 5);
        for (const QString &suffix : suffixes) {
            const QByteArray name = QByteArray(prefix) + suffix.toLatin1();
            QPushButton *b = button(contents, name.constData());
            b->setCheckable(true);
            b->setAutoExclusive(true);
            cl->addWidget(b);
            buttons.insert(suffix, b);
        }
        cl->addStretch(1);
        area->setWidget(contents);
        pl->addWidget(area);
        return panel;
    }

    explicit Form(QDialog *d)
    {
        d->setObjectName(QStringLiteral("SetControlPatemetPrincipalAxisTLOWdg"));
        d->setFixedWidth(195);
        d->resize(195, 584);
        auto *grid = new QGridLayout(d);
        grid->setContentsMargins(18, 18, 18, 18);
        grid->setVerticalSpacing(8);
        label = named<QLabel>(d, "label");
        label_TLO = named<QLabel>(d, "label_TLO");
        label_TLO->setText(QStringLiteral("0.000"));
        label_3 = named<QLabel>(d, "label_3");
        label_WP = named<QLabel>(d, "label_WP");
        label_WP->setText(QStringLiteral("0.00v"));
        grid->addWidget(label, 0, 0);
        grid->addWidget(label_TLO, 0, 1);
        grid->addWidget(label_3, 1, 0);
        grid->addWidget(label_WP, 1, 1);
        QStringList tools;
        for (int i = 1; i <= 12; ++i)
            tools << QString::number(i);
        pushButton_Change = button(d, "pushButton_Change");
        grid->addWidget(pushButton_Change, 2, 0, 1, 2);
        widget_ChangeAxisTLOwdg =
            list(d, "widget_ChangeAxisTLOwdg", "scrollArea", "scrollAreaWidgetContents",
                 "pushButton_AxisTLO",
                 QStringList{QStringLiteral("_Probe"), QStringLiteral("_Probe3d")} +
                     prefixed(QStringLiteral("Tool_"), tools) +
                     QStringList{QStringLiteral("Tool_Laser"), QStringLiteral("Tool_OtherTool")},
                 change);
        grid->addWidget(widget_ChangeAxisTLOwdg, 3, 0, 1, 2);
        pushButton_Calibrate = button(d, "pushButton_Calibrate");
        grid->addWidget(pushButton_Calibrate, 5, 0, 1, 2);
        pushButton_Drop = button(d, "pushButton_Drop");
        grid->addWidget(pushButton_Drop, 6, 0, 1, 2);
        pushButton_Set = button(d, "pushButton_Set");
        grid->addWidget(pushButton_Set, 7, 0, 1, 2);
        widget_SetAxisTLOwdg =
            list(d, "widget_SetAxisTLOwdg", "scrollArea_2", "scrollAreaWidgetContents_2",
                 "pushButton_SetAxisTLOTool_",
                 QStringList{QStringLiteral("Empty"), QStringLiteral("Probe"),
                             QStringLiteral("Probe3d")} +
                     tools + QStringList{QStringLiteral("Laser"), QStringLiteral("OtherTool")},
                 set);
        grid->addWidget(widget_SetAxisTLOwdg, 8, 0, 1, 2);
        // Keys of the Change list without the "Tool_" part, like the Set list's.
        QMap<QString, QPushButton *> keyed;
        for (auto it = change.cbegin(); it != change.cend(); ++it) {
            QString key = it.key();
            key.remove(QRegularExpression(QStringLiteral("^_|^Tool_")));
            keyed.insert(key, it.value());
        }
        change = keyed;
    }

    static QStringList prefixed(const QString &prefix, const QStringList &names)
    {
        QStringList out;
        for (const QString &n : names)
            out << prefix + n;
        return out;
    }
};

SetControlPatemetPrincipalAxisTLOWdg::SetControlPatemetPrincipalAxisTLOWdg(int model,
                                                                           QWidget *parent)
    : DrawerDialogBase(parent)
{
    ui = new Form(this);
    retranslateDrawer();
    QMetaObject::connectSlotsByName(this);
    connect(this, &DrawerDialogBase::sigDrawerClosed, this,
            &SetControlPatemetPrincipalAxisTLOWdg::collapseLists);
    setMachineModel(model);
    installShadow(this);
    layout()->activate();
    nChangeHeight = qMax(kListMinHeight, ui->widget_ChangeAxisTLOwdg->height());
    nSetHeight = qMax(kListMinHeight, ui->widget_SetAxisTLOwdg->height());
    collapseLists();
    bAnimating = false;
    for (QPushButton *b : ui->widget_ChangeAxisTLOwdg->findChildren<QPushButton *>())
        connect(b, &QPushButton::clicked, this,
                &SetControlPatemetPrincipalAxisTLOWdg::onToolButtonClickedC);
    for (QPushButton *b : ui->widget_SetAxisTLOwdg->findChildren<QPushButton *>())
        connect(b, &QPushButton::clicked, this,
                &SetControlPatemetPrincipalAxisTLOWdg::onToolButtonClickedS);
    updateDrawerHeight();
}

SetControlPatemetPrincipalAxisTLOWdg::~SetControlPatemetPrincipalAxisTLOWdg()
{
    delete ui;
}

void SetControlPatemetPrincipalAxisTLOWdg::retranslateDrawer()
{
    setWindowTitle(tr("Dialog"));
    ui->label->setText(tr("TLO:"));
    ui->label_3->setText(tr("WP:"));
    ui->pushButton_Change->setText(tr("Change..."));
    ui->pushButton_Calibrate->setText(tr("Calibrate"));
    ui->pushButton_Drop->setText(tr("Drop"));
    ui->pushButton_Set->setText(tr("Set..."));
    for (auto *buttons : {&ui->change, &ui->set}) {
        for (auto it = buttons->cbegin(); it != buttons->cend(); ++it) {
            const QString &key = it.key();
            bool number = false;
            key.toInt(&number);
            QString text;
            if (number)
                text = tr("Tool:%1").arg(key);
            else if (key == QLatin1String("Empty"))
                text = tr("Empty");
            else if (key == QLatin1String("Probe"))
                text = tr("Probe");
            else if (key == QLatin1String("Probe3d"))
                text = tr("3D Probe");
            else if (key == QLatin1String("Laser"))
                text = tr("Laser");
            else
                text = tr("Other Tool");
            it.value()->setText(text);
        }
    }
}

void SetControlPatemetPrincipalAxisTLOWdg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateDrawer();
    // The tool-number question takes the activation; the drawer waits for its answer.
    if (bAsking && event->type() == QEvent::ActivationChange)
        return QDialog::changeEvent(event);
    DrawerDialogBase::changeEvent(event);
}

void SetControlPatemetPrincipalAxisTLOWdg::setMachineModel(int model, bool variantOption)
{
    const bool q5 = model == 0 || model == 4;
    ui->pushButton_Drop->setVisible(q5 || model == 5);
    ui->label_3->setEnabled(q5);
    ui->label_WP->setEnabled(q5);
    const bool probe3d = model == 2 || model == 3 || model == 6 || (model == 1 && !variantOption);
    for (auto *buttons : {&ui->change, &ui->set}) {
        buttons->value(QStringLiteral("Laser"))->setVisible(!q5);
        buttons->value(QStringLiteral("OtherTool"))->setVisible(!q5);
        for (const char *t : {"7", "8"})
            buttons->value(QLatin1String(t))->setVisible(model == 4 || model == 5);
        for (const char *t : {"9", "10", "11", "12"})
            buttons->value(QLatin1String(t))->setVisible(model == 5);
        buttons->value(QStringLiteral("Probe3d"))->setVisible(probe3d);
    }
    ui->set.value(QStringLiteral("Empty"))->setVisible(q5);
}

int SetControlPatemetPrincipalAxisTLOWdg::changeHeight() const
{
    return ui->widget_ChangeAxisTLOwdg->height();
}

void SetControlPatemetPrincipalAxisTLOWdg::setChangeHeight(int height)
{
    ui->widget_ChangeAxisTLOwdg->setFixedHeight(height);
    ui->widget_ChangeAxisTLOwdg->setEnabled(height > 0);
    setFixedHeight(layout()->sizeHint().height());
}

int SetControlPatemetPrincipalAxisTLOWdg::setHeight() const
{
    return ui->widget_SetAxisTLOwdg->height();
}

void SetControlPatemetPrincipalAxisTLOWdg::setSetHeight(int height)
{
    ui->widget_SetAxisTLOwdg->setFixedHeight(height);
    ui->widget_SetAxisTLOwdg->setEnabled(height > 0);
    setFixedHeight(layout()->sizeHint().height());
}

void SetControlPatemetPrincipalAxisTLOWdg::collapseLists()
{
    for (QWidget *panel : {ui->widget_ChangeAxisTLOwdg, ui->widget_SetAxisTLOwdg}) {
        panel->setFixedHeight(0);
        panel->setEnabled(false);
    }
    setFixedHeight(layout()->sizeHint().height());
}

void SetControlPatemetPrincipalAxisTLOWdg::togglePanel(int list)
{
    if (bAnimating)
        return;
    const QByteArray chosen = list == 1 ? "changeHeight" : "setHeight";
    const QByteArray other = list == 1 ? "setHeight" : "changeHeight";
    const int chosenSaved = list == 1 ? nChangeHeight : nSetHeight;
    const int otherSaved = list == 1 ? nSetHeight : nChangeHeight;
    const auto animation = [this](const QByteArray &property, int from, int to, int ms,
                                  QEasingCurve::Type curve) {
        auto *a = new QPropertyAnimation(this, property);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(ms);
        a->setEasingCurve(curve);
        return a;
    };
    auto *group = new QSequentialAnimationGroup(this);
    if (property(chosen).toInt() > 0) {
        group->addAnimation(animation(chosen, chosenSaved, 0, kCollapseMs, QEasingCurve::OutQuad));
    } else {
        if (property(other).toInt() > 0)
            group->addAnimation(
                animation(other, otherSaved, 0, kCollapseMs, QEasingCurve::OutQuad));
        group->addAnimation(animation(chosen, 0, chosenSaved, kExpandMs, QEasingCurve::InQuad));
    }
    bAnimating = true;
    connect(group, &QAbstractAnimation::finished, this, [this, group] {
        bAnimating = false;
        group->deleteLater();
    });
    group->start();
}

void SetControlPatemetPrincipalAxisTLOWdg::on_pushButton_Change_clicked()
{
    togglePanel(1);
}

void SetControlPatemetPrincipalAxisTLOWdg::on_pushButton_Set_clicked()
{
    togglePanel(2);
}

std::string SetControlPatemetPrincipalAxisTLOWdg::toolCode(QAbstractButton *button)
{
    const QString suffix = button->objectName().section(QLatin1Char('_'), -1);
    bool number = false;
    suffix.toInt(&number);
    if (number)
        return suffix.toStdString();
    if (suffix != QLatin1String("OtherTool"))
        return suffix.right(1).toStdString();
    int tool = 1;
    bAsking = true;
    bool accepted = false;
    if (numberAsker) {
        accepted = numberAsker(this, &tool);
    } else {
        QInputDialog dialog(this);
        dialog.setWindowTitle(tr("Input"));
        dialog.setLabelText(tr("Input Tool Number"));
        dialog.setInputMode(QInputDialog::IntInput);
        dialog.setIntRange(0, kOtherToolMax);
        dialog.setIntValue(1);
        if (auto *spin = dialog.findChild<QSpinBox *>())
            spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        accepted = dialog.exec() == QDialog::Accepted;
        tool = dialog.intValue();
    }
    bAsking = false;
    // The answer of a replaced question is held to the same range as the dialog's.
    if (!accepted || tool < 0 || tool > kOtherToolMax)
        return {};
    return std::to_string(tool);
}

void SetControlPatemetPrincipalAxisTLOWdg::onToolButtonClickedC()
{
    auto *b = qobject_cast<QPushButton *>(sender());
    if (!b)
        return;
    const std::string code = toolCode(b);
    if (code.empty())
        return;
    emit sigchangeTLO(code);
    closeDrawer();
}

void SetControlPatemetPrincipalAxisTLOWdg::onToolButtonClickedS()
{
    auto *b = qobject_cast<QPushButton *>(sender());
    if (!b)
        return;
    const std::string code = toolCode(b);
    if (code.empty())
        return;
    emit sigSetTLO(code);
    closeDrawer();
}

void SetControlPatemetPrincipalAxisTLOWdg::on_pushButton_Calibrate_clicked()
{
    qCDebug(lcDrawers) << " on_pushButton_Calibrate_clicked:: ";
    emit sigCalibrate();
    closeDrawer();
}

void SetControlPatemetPrincipalAxisTLOWdg::on_pushButton_Drop_clicked()
{
    emit sigDrop();
    closeDrawer();
}

void SetControlPatemetPrincipalAxisTLOWdg::sltUpdateToolInfo(ToolInfo toolInfo)
{
    ui->label_TLO->setText(QString::number(toolInfo.toolLengthOffset, 'f', 3));
    ui->label_WP->setText(QString::number(toolInfo.wValue, 'f', 2) + QLatin1Char('V'));
}
