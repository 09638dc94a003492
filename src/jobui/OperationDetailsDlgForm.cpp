// The run-configuration dialog's widgets and their connections.
#include "OperationDetailsDlg.h"

#include "internal/MapPatternWidget.h"
#include "internal/OperationDetailsRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace jobui::internal;

// Creates the child widgets, stores them in the member pointers and then connects them. Those
// pointers are null until this has run, so it has to come before any method that touches a widget,
// and a second run would build a second set. Qt parents own what is created here, so nothing is
// deleted by hand. Apart from the close glyph, captions and summaries are left empty here and must
// be written afterwards.
void OperationDetailsDlg::buildForm()
{
    // Object names are what style sheet selectors and findChild() match on, so renaming one here
    // silently detaches whatever refers to it.
    setObjectName(QStringLiteral("OperationDetailsdlg"));
    setFixedSize(841, 620);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 12);

    auto *title = new QHBoxLayout;
    title->setContentsMargins(16, 0, 16, 0);
    label_Operation_Details = new QLabel(this);
    label_Operation_Details->setObjectName(QStringLiteral("label_Operation_Details"));
    btnImgCloseWindow = new QPushButton(this);
    btnImgCloseWindow->setObjectName(QStringLiteral("btnImgCloseWindow"));
    btnImgCloseWindow->setFixedSize(24, 24);
    btnImgCloseWindow->setText(QStringLiteral("\u2715"));
    title->addWidget(label_Operation_Details);
    title->addStretch();
    title->addWidget(btnImgCloseWindow);
    layout->addLayout(title);
    // An empty label one pixel high serves as the separator under the title; its colour is set
    // locally.
    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("label_6"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: rgb(229, 231, 233);"));
    layout->addWidget(line);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    // The widths have to fit the fixed 841: 540 for the map, at least 250 for the right-hand
    // column and 2 x 16 of margin make 822, which leaves 19 for the spacing between the columns.
    // Widening either side means widening the dialog too.
    label_2->setMinimumSize(540, 376);
    // The label displays nothing itself. It is a frame whose layout, with zero margins, stretches
    // the map over its whole area.
    auto *mapLayout = new QVBoxLayout(label_2);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapPatternWidget(label_2);
    m_map->setObjectName(QStringLiteral("mapPatternWidget"));
    mapLayout->addWidget(m_map);
    body->addWidget(label_2, 1);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto *page0 = new QWidget(stackedWidget);
    page0->setObjectName(QStringLiteral("page0Config"));
    auto *page0Layout = new QVBoxLayout(page0);
    page0Layout->setContentsMargins(0, 0, 0, 0);
    auto *widget5 = new QWidget(page0);
    widget5->setObjectName(QStringLiteral("widget_5"));
    widget5->setMinimumWidth(250);
    auto *sections = new QVBoxLayout(widget5);
    page0Layout->addWidget(widget5);

    // Appends a titled block to the first page, so the order of the calls is the order from top to
    // bottom. The block always gets a QVBoxLayout, which headingRow relies on. It captures locals
    // by reference and must not outlive this function.
    const auto section = [&](const char *name) {
        auto *w = new QWidget(widget5);
        w->setObjectName(QLatin1String(name));
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 4, 0, 4);
        v->setSpacing(4);
        sections->addWidget(w);
        return w;
    };
    // A flat push button used as a caption, which lets it carry an icon beside its text. No click
    // of a heading is connected in this function.
    const auto heading = [](QWidget *parent, const char *name, int width, int height) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(width, height);
        b->setFlat(true);
        return b;
    };
    // The initial state is set before any connection exists, so building the form triggers no
    // slot.
    const auto check = [](QWidget *parent, const char *name, bool checked) {
        auto *c = new QCheckBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(20, 20);
        c->setChecked(checked);
        return c;
    };
    const auto summary = [](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setMinimumHeight(18);
        // Offsets of several digits and a long base name do not fit one line.
        l->setWordWrap(true);
        return l;
    };
    const auto config = [](QWidget *parent, const char *name) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(220, 32);
        return b;
    };
    // Nested layouts need QBoxLayout::addLayout, which plain QLayout lacks, hence the cast; it is
    // valid only for widgets made by section(). A null box gives a heading without a check box.
    // Call it before adding the summary and button, or the heading ends up below them.
    const auto headingRow = [](QWidget *w, QPushButton *head, QCheckBox *box) {
        auto *row = new QHBoxLayout;
        if (box)
            row->addWidget(box);
        row->addWidget(head, 1);
        static_cast<QVBoxLayout *>(w->layout())->addLayout(row);
    };

    // The work origin is a setting rather than an optional step, so this block has no check box
    // and passes nullptr for it.
    widget_setWorkOrigin = section("widget_setWorkOrigin");
    pushButton_SetWorkOrigin = heading(widget_setWorkOrigin, "pushButton_SetWorkOrigin", 220, 32);
    pushButton_SetWorkOrigin->setIconSize(QSize(6, 6));
    headingRow(widget_setWorkOrigin, pushButton_SetWorkOrigin, nullptr);
    label_workOrigin = summary(widget_setWorkOrigin, "label_workOrigin");
    widget_setWorkOrigin->layout()->addWidget(label_workOrigin);
    btnBrdrConfigSetWorkOrigin = config(widget_setWorkOrigin, "btnBrdrConfigSetWorkOrigin");
    widget_setWorkOrigin->layout()->addWidget(btnBrdrConfigSetWorkOrigin);

    widget_scanMargin = section("widget_scanMargin");
    pushButton_ScanMargin = heading(widget_scanMargin, "pushButton_ScanMargin", 192, 28);
    // Margin trace and Z probe start switched on, while levelling further down starts off. Of
    // these three boxes only the levelling one is connected below; a change of the other two calls
    // no slot from here.
    checkBox_scanMargin = check(widget_scanMargin, "checkBox_scanMargin", true);
    headingRow(widget_scanMargin, pushButton_ScanMargin, checkBox_scanMargin);

    widget_zProbe = section("widget_zProbe");
    pushButton_AutomaticZAxis = heading(widget_zProbe, "pushButton_AutomaticZAxis", 192, 28);
    checkBox_ZProbe = check(widget_zProbe, "checkBox_ZProbe", true);
    headingRow(widget_zProbe, pushButton_AutomaticZAxis, checkBox_ZProbe);
    label_ZProbe = summary(widget_zProbe, "label_ZProbe");
    widget_zProbe->layout()->addWidget(label_ZProbe);
    btnBrdrConfigAutoZProbe = config(widget_zProbe, "btnBrdrConfigAutoZProbe");
    widget_zProbe->layout()->addWidget(btnBrdrConfigAutoZProbe);

    widget_autoLevel = section("widget_autoLevel");
    pushButton_AutoLeveling = heading(widget_autoLevel, "pushButton_AutoLeveling", 192, 28);
    checkBox_level = check(widget_autoLevel, "checkBox_level", false);
    headingRow(widget_autoLevel, pushButton_AutoLeveling, checkBox_level);
    label_level = summary(widget_autoLevel, "label_level");
    widget_autoLevel->layout()->addWidget(label_level);
    btnBrdrConfigAutoLeveling = config(widget_autoLevel, "btnBrdrConfigAutoLeveling");
    widget_autoLevel->layout()->addWidget(btnBrdrConfigAutoLeveling);
    // Takes up the spare height so that the blocks stay packed at the top, including when one of
    // them is hidden.
    sections->addStretch();
    // The order of addWidget fixes the page numbers: this page becomes index 0 and the assist page
    // below index 1. Code that selects pages by index depends on it.
    stackedWidget->addWidget(page0);

    auto *page1 = new QWidget(stackedWidget);
    page1->setObjectName(QStringLiteral("page1AutoParas"));
    auto *page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(0, 0, 0, 0);
    auto *autoParas = new QWidget(page1);
    autoParas->setObjectName(QStringLiteral("widget_autoParas"));
    autoParas->setMinimumWidth(250);
    auto *rows = new QVBoxLayout(autoParas);
    // One index ties everything about an assist switch together: its names in kAssistRows, its
    // row, label and check box here, and its slot in switchSlots below. Reordering one table
    // without the other would connect a switch to another switch's slot.
    for (int i = 0; i < kAssistCount; ++i) {
        const AssistRow &r = kAssistRows[i];
        assistRows[i] = new QWidget(autoParas);
        assistRows[i]->setObjectName(QLatin1String(r.container));
        auto *row = new QHBoxLayout(assistRows[i]);
        row->setContentsMargins(0, 4, 0, 4);
        assistLabels[i] = new QLabel(assistRows[i]);
        assistLabels[i]->setObjectName(QLatin1String(r.label));
        assistSwitches[i] = new QCheckBox(assistRows[i]);
        assistSwitches[i]->setObjectName(QLatin1String(r.box));
        // Right-to-left direction places the indicator at the right end of the check box, against
        // the edge of the row.
        assistSwitches[i]->setLayoutDirection(Qt::RightToLeft);
        row->addWidget(assistLabels[i], 1);
        row->addWidget(assistSwitches[i]);
        rows->addWidget(assistRows[i]);
    }
    rows->addStretch();
    page1Layout->addWidget(autoParas);
    stackedWidget->addWidget(page1);
    stackedWidget->setCurrentIndex(0);
    // Added without a stretch factor, unlike the map with its factor of 1, so spare width goes to
    // the map.
    body->addWidget(stackedWidget);
    layout->addLayout(body, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->addStretch();
    pushButton_Details_Close = new QPushButton(this);
    pushButton_Details_Close->setObjectName(QStringLiteral("pushButton_Details_Close"));
    btnTxtMain_Details_Run = new QPushButton(this);
    btnTxtMain_Details_Run->setObjectName(QStringLiteral("btnTxtMain_Details_Run"));
    // The order in this list is the order on screen: Close on the left, Run at the far right, both
    // pushed there by the stretch added first.
    for (QPushButton *b : {pushButton_Details_Close, btnTxtMain_Details_Run}) {
        b->setMinimumSize(97, 32);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    // The slots follow Qt's on_<object>_<signal> naming, but they are connected explicitly here.
    // Calling QMetaObject::connectSlotsByName() on this dialog as well would run such a slot twice
    // per click.
    connect(btnImgCloseWindow, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnImgCloseWindow_clicked);
    connect(btnBrdrConfigSetWorkOrigin, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnBrdrConfigSetWorkOrigin_clicked);
    connect(btnBrdrConfigAutoZProbe, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnBrdrConfigAutoZProbe_clicked);
    connect(btnBrdrConfigAutoLeveling, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnBrdrConfigAutoLeveling_clicked);
    connect(pushButton_Details_Close, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_pushButton_Details_Close_clicked);
    connect(btnTxtMain_Details_Run, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnTxtMain_Details_Run_clicked);
    // Uses clicked rather than toggled: setChecked() from code does not emit it, so the box can be
    // set by the program without running the slot as if the user had acted.
    connect(checkBox_level, &QCheckBox::clicked, this,
            &OperationDetailsDlg::on_checkBox_level_clicked);
    // Indexed by assist row, not in the order the header declares the slots: row 0 is vacuum and
    // row 3 is bed cleaning. If kAssistCount grows without a new entry here, this still compiles
    // and leaves a null slot at the end.
    void (OperationDetailsDlg::*const switchSlots[kAssistCount])(bool) = {
        &OperationDetailsDlg::on_chkSwitch_AutoVacuum_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoExtOut_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoBlow_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoBedClean_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoStaticElecRemoval_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoDelayRecord_clicked,
    };
    for (int i = 0; i < kAssistCount; ++i)
        connect(assistSwitches[i], &QCheckBox::clicked, this, switchSlots[i]);
}
