// The drawer that sets the work coordinate of one axis.
#include "internal/SetPointDrawers.h"

#include "internal/DrawerWidgets.h"

#include <widgets/UnitDoubleSpinBox.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using monitor::drawers::button;
using monitor::drawers::installShadow;
using monitor::drawers::named;

// Builds the drawer's form, shows the section that fits its axis, and turns clicks into signals
// that carry the axis name or a value. Form creates the widgets as children of the dialog; the
// constructor then fills in the texts, connects the slots by object name and hides what the axis
// does not need. The button slots read the fields only when pressed and emit plain values, so no
// entered value is stored elsewhere. The levelling maximum travels the other way, from a public
// slot into a label.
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

    // Each widget gets d or one of its sections as parent, so Qt deletes them with the dialog and
    // the pointers kept here own nothing.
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
        // Height 0 keeps button() from fixing the height, so the minimum of 32 set next still lets
        // the button grow.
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

        // Everything about levelling sits in this one container, so hiding it removes the labels
        // and the button together and the layout gives up their space. The A section below works
        // the same way.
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
    // Needs both strName and ui, so it can run only once the form exists.
    retranslateDrawer();
    for (UnitDoubleSpinBox *box : {ui->dspbValue, ui->dspbAFastMoveValue}) {
        box->setDecimals(3);
        box->setUnitText(QString());
        box->setValue(0);
    }
    // Pairs slots such as on_btnBrdrZero_clicked with the child of that object name. It must come
    // after the form is built, and renaming a button without its slot still compiles but leaves
    // the button unconnected.
    QMetaObject::connectSlotsByName(this);
    // Exact names: only "Z" carries the levelling section and only "A" the rapid move.
    const bool z = strName == QLatin1String("Z");
    const bool a = strName == QLatin1String("A");
    ui->widgetSetZ->setVisible(z);
    ui->widgetSetA->setVisible(a);
    // Two rows of 32, a gap of 8 and margins of 12 take at least 96, so a plain axis gets 106. The
    // A row adds 40, making 136 of 150; the Z section adds at least 93, making 189 of 196. A
    // taller section needs a larger number here.
    setFixedHeight(z ? 196 : a ? 150 : 106);
    if (z) {
        ui->label_max->setText(QString::number(0.0, 'f', 3));
        // No slot is named after this button, so it is wired straight to the signal.
        connect(ui->btnBrdrClear, &QPushButton::clicked, this, &SetPointWdg::sigZClear);
    }
    installShadow(this);
    updateDrawerHeight();
    // Return in a field does the same as the button beside it, through the same slot.
    connect(ui->dspbValue, &UnitDoubleSpinBox::returnPress, this,
            &SetPointWdg::on_btnBrdrSetPointAxis_clicked);
    connect(ui->dspbAFastMoveValue, &UnitDoubleSpinBox::returnPress, this,
            &SetPointWdg::on_btnBrdrFastMove_clicked);
}

SetPointWdg::~SetPointWdg()
{
    // Frees only the struct of pointers; the widgets go later, when the base class destroys its
    // children.
    delete ui;
}

// Run at construction and again at each language change. It leaves label_max and both fields
// alone, so a shown maximum or a half-typed value survives the switch.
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

// Sends zero whatever the field holds, and leaves the field as it is.
void SetPointWdg::on_btnBrdrZero_clicked()
{
    emit sigSendControlPointValue(strName, 0.0);
}

void SetPointWdg::on_btnBrdrFastMove_clicked()
{
    emit sigFastMove(ui->dspbAFastMoveValue->value());
}

// The label exists for every axis, hidden or not, so the slot needs no check of the name. Three
// decimals are kept: 0.1236 shows as 0.124.
void SetPointWdg::sltUpdateZMaxDelta(double maxDelta)
{
    ui->label_max->setText(QString::number(maxDelta, 'f', 3));
}
