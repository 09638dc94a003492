// The drawer of the tool in the spindle and its tool length offset.
#include "internal/SetPointDrawers.h"

#include "internal/DrawerWidgets.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSequentialAnimationGroup>
#include <QSpinBox>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDrawers, "fenrik.monitor.drawers")

namespace {

// Least height of a list while the drawer is first laid out, and the floor of the height it later
// opens to.
constexpr int kListMinHeight = 170;
constexpr int kCollapseMs = 200;
constexpr int kExpandMs = 250;
// Highest tool number accepted, whether it comes from the input dialog or from numberAsker.
constexpr int kOtherToolMax = 999;

} // namespace

using monitor::drawers::button;
using monitor::drawers::installShadow;
using monitor::drawers::named;

// Holds plain pointers to the widgets built under the dialog. The maps end up with the same keys
// in both lists, such as "7", "Probe" or "OtherTool", and setMachineModel and retranslateDrawer
// rely on that.
struct SetControlPatemetPrincipalAxisTLOWdg::Form
{
    QLabel *label, *label_TLO, *label_3, *label_WP;
    QPushButton *pushButton_Change, *pushButton_Calibrate, *pushButton_Drop, *pushButton_Set;
    QWidget *widget_ChangeAxisTLOwdg, *widget_SetAxisTLOwdg;
    // Tool buttons by suffix, per list.
    QMap<QString, QPushButton *> change, set;

    // Builds one panel: a frameless scroll area with a checkable button per suffix. Each button is
    // entered in buttons under its bare suffix and named prefix plus suffix; toolCode later reads
    // the choice back from the end of that name.
    static QWidget *list(QDialog *d, const char *panelName, const char *areaName,
                         const char *contentsName, const char *prefix, const QStringList &suffixes,
                         QMap<QString, QPushButton *> &buttons)
    {
        QWidget *panel = named<QWidget>(d, panelName);
        // Holds until setFixedHeight replaces it, so it does not stop the panel from collapsing to
        // zero.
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
            // Exclusive among buttons of the same parent, so the Change and the Set list each keep
            // their own checked button.
            b->setAutoExclusive(true);
            cl->addWidget(b);
            buttons.insert(suffix, b);
        }
        // Takes up spare height, so that the buttons stay together at the top when the model hides
        // some of them.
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
        // The suffixes carry their own separators, giving names such as pushButton_AxisTLO_Probe
        // and pushButton_AxisTLOTool_7. In both, the part behind the last underscore is what
        // toolCode needs.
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
        // "_Probe" becomes "Probe", "Tool_7" becomes "7" and "Tool_OtherTool" becomes "OtherTool".
        // The pattern is anchored at the start, so the "Tool" at the end of the last one stays.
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

// The order matters: the form must exist before its texts, slots and model are set, and the lists
// must be measured while still open, before collapseLists takes their height to zero.
SetControlPatemetPrincipalAxisTLOWdg::SetControlPatemetPrincipalAxisTLOWdg(int model,
                                                                           QWidget *parent)
    : DrawerDialogBase(parent)
{
    ui = new Form(this);
    retranslateDrawer();
    // Connects the on_..._clicked slots by the object names given in Form; renaming a widget there
    // silently cuts its slot off.
    QMetaObject::connectSlotsByName(this);
    connect(this, &DrawerDialogBase::sigDrawerClosed, this,
            &SetControlPatemetPrincipalAxisTLOWdg::collapseLists);
    setMachineModel(model);
    installShadow(this);
    // Forces the layout to run now, since the dialog has not been shown yet and the heights read
    // next would not reflect it.
    layout()->activate();
    // The heights togglePanel opens the lists to, at least 170 each. They are not measured again
    // later.
    nChangeHeight = qMax(kListMinHeight, ui->widget_ChangeAxisTLOwdg->height());
    nSetHeight = qMax(kListMinHeight, ui->widget_SetAxisTLOwdg->height());
    collapseLists();
    bAnimating = false;
    // The tool buttons have no slots of their own by name. Each list shares one slot, which finds
    // the pressed button through sender().
    for (QPushButton *b : ui->widget_ChangeAxisTLOwdg->findChildren<QPushButton *>())
        connect(b, &QPushButton::clicked, this,
                &SetControlPatemetPrincipalAxisTLOWdg::onToolButtonClickedC);
    for (QPushButton *b : ui->widget_SetAxisTLOwdg->findChildren<QPushButton *>())
        connect(b, &QPushButton::clicked, this,
                &SetControlPatemetPrincipalAxisTLOWdg::onToolButtonClickedS);
    updateDrawerHeight();
}

// Form has no destructor, so this frees just the struct; the widgets go with the dialog that is
// their parent.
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
    // The map key decides the text: a number gives "Tool:7", the named keys their own text, and
    // the one key left over, "OtherTool", falls to the last branch. A new kind of key needs its
    // own branch, or it would read "Other Tool".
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

// Shows what the given model offers. Models 0 and 4 have Drop, the WP value and the Empty entry,
// but neither Laser nor Other Tool; model 5 has Drop together with those two. Tools 1 to 6 always
// stay, 7 and 8 need model 4 or 5, and 9 to 12 need model 5.
void SetControlPatemetPrincipalAxisTLOWdg::setMachineModel(int model, bool variantOption)
{
    const bool q5 = model == 0 || model == 4;
    ui->pushButton_Drop->setVisible(q5 || model == 5);
    ui->label_3->setEnabled(q5);
    ui->label_WP->setEnabled(q5);
    // variantOption matters for model 1 alone, where setting it hides the 3D probe.
    const bool probe3d = model == 2 || model == 3 || model == 6 || (model == 1 && !variantOption);
    // value() gives a null pointer for a key that is absent, and it is used at once here, so each
    // key named in this loop must be in both maps.
    for (auto *buttons : {&ui->change, &ui->set}) {
        buttons->value(QStringLiteral("Laser"))->setVisible(!q5);
        buttons->value(QStringLiteral("OtherTool"))->setVisible(!q5);
        for (const char *t : {"7", "8"})
            buttons->value(QLatin1String(t))->setVisible(model == 4 || model == 5);
        for (const char *t : {"9", "10", "11", "12"})
            buttons->value(QLatin1String(t))->setVisible(model == 5);
        buttons->value(QStringLiteral("Probe3d"))->setVisible(probe3d);
    }
    // Outside the loop because the Change list has no Empty entry.
    ui->set.value(QStringLiteral("Empty"))->setVisible(q5);
}

// Zero while the Change list is collapsed. togglePanel reads and animates it as a property of this
// name.
int SetControlPatemetPrincipalAxisTLOWdg::changeHeight() const
{
    return ui->widget_ChangeAxisTLOwdg->height();
}

// Runs for each step of the animation. A list at height zero is disabled too, so that its buttons
// can't be reached by keyboard, and the dialog is resized to follow the panel.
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

// Counterpart of setChangeHeight for the Set list, with the same coupling of height, enabled state
// and dialog size.
void SetControlPatemetPrincipalAxisTLOWdg::setSetHeight(int height)
{
    ui->widget_SetAxisTLOwdg->setFixedHeight(height);
    ui->widget_SetAxisTLOwdg->setEnabled(height > 0);
    setFixedHeight(layout()->sizeHint().height());
}

// Closes both lists at once, without animation, so that the drawer starts collapsed and is
// collapsed again after each close.
void SetControlPatemetPrincipalAxisTLOWdg::collapseLists()
{
    for (QWidget *panel : {ui->widget_ChangeAxisTLOwdg, ui->widget_SetAxisTLOwdg}) {
        panel->setFixedHeight(0);
        panel->setEnabled(false);
    }
    setFixedHeight(layout()->sizeHint().height());
}

// Opens or closes one list, 1 for Change and anything else for Set. An open list just closes. A
// closed one opens after the other has closed, if that was open, so the two do not stay open
// together; such a switch takes 200 + 250 = 450 ms. Clicks during a running animation are dropped.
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
        // Adding it to the group hands over ownership, so deleting the group removes its
        // animations as well.
        auto *a = new QPropertyAnimation(this, property);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(ms);
        a->setEasingCurve(curve);
        return a;
    };
    auto *group = new QSequentialAnimationGroup(this);
    // The live height tells whether the list is open, while the saved height gives the start or
    // end of the movement.
    if (property(chosen).toInt() > 0) {
        group->addAnimation(animation(chosen, chosenSaved, 0, kCollapseMs, QEasingCurve::OutQuad));
    } else {
        if (property(other).toInt() > 0)
            group->addAnimation(
                animation(other, otherSaved, 0, kCollapseMs, QEasingCurve::OutQuad));
        group->addAnimation(animation(chosen, 0, chosenSaved, kExpandMs, QEasingCurve::InQuad));
    }
    // Set before the start and cleared by finished, so that a second click can't start a competing
    // animation on the same heights.
    bAnimating = true;
    connect(group, &QAbstractAnimation::finished, this, [this, group] {
        bAnimating = false;
        // Deferred because the group is still emitting finished at this point.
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

// Turns the pressed button into the code to send, or an empty string when no tool was chosen. It
// works on the object name, not the translated text: pushButton_AxisTLOTool_7 gives "7".
std::string SetControlPatemetPrincipalAxisTLOWdg::toolCode(QAbstractButton *button)
{
    const QString suffix = button->objectName().section(QLatin1Char('_'), -1);
    bool number = false;
    suffix.toInt(&number);
    if (number)
        return suffix.toStdString();
    // Named entries are coded by the last letter of their suffix: Empty gives "y", Probe "e",
    // Probe3d "d" and Laser "r". Renaming one of these buttons changes the code sent.
    if (suffix != QLatin1String("OtherTool"))
        return suffix.right(1).toStdString();
    int tool = 1;
    // Tells changeEvent to keep the drawer's own handling away from the loss of activation while
    // the question is open. It must be cleared on both the accepted and the cancelled path, hence
    // before the check below.
    bAsking = true;
    bool accepted = false;
    // A set numberAsker stands in for the dialog; it gets 1 as the preset and returns whether the
    // answer was accepted.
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
        // Read after a cancel too, but then the check on accepted discards it.
        tool = dialog.intValue();
    }
    bAsking = false;
    // The answer of a replaced question is held to the same range as the dialog's.
    if (!accepted || tool < 0 || tool > kOtherToolMax)
        return {};
    return std::to_string(tool);
}

// Works only as a slot, since sender() is null in a direct call and the method then returns. A
// cancelled number question sends nothing and leaves the drawer open.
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

// Same path as onToolButtonClickedC, but the code goes out as the offset to set instead of the
// tool to change to.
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

// These labels are display only, so reports go straight in, with no hold after user actions. An
// offset of 12.3456 shows as "12.346" and a wValue of 3.7 as "3.70V".
void SetControlPatemetPrincipalAxisTLOWdg::sltUpdateToolInfo(ToolInfo toolInfo)
{
    ui->label_TLO->setText(QString::number(toolInfo.toolLengthOffset, 'f', 3));
    ui->label_WP->setText(QString::number(toolInfo.wValue, 'f', 2) + QLatin1Char('V'));
}
