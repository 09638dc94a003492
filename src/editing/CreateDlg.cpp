/*
 * Lets the user choose a solid or a flat shape, type its sizes and place it in the design area.
 * One number, the kind, ties everything together: 0 to 2 are the solids, 3 to 5 the shapes, and it
 * follows from the position of a button in its tab. A click on a shape button shows its page and
 * arms the placing; a finished edit in any field limits the corner radii and arms the same kind
 * again with the new sizes. Closing cancels the placing, and showing the dialog again arms it
 * anew. Fields are found by object name, so the names in the tables and in the lookups must agree.
 */
#include "internal/CreateDlg.h"

#include "internal/DialogFrame.h"
#include "internal/EditingResources.h"

#include <project/ProjectManager.h>
#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <workarea/DesignAreaController.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Serves as the object name and as the name sent when the dialog closes.
const char *const kCreateDlg = "CreateDlg";

// Heights of the dialog per page: solids cube, cylinder, frustum; shapes circle, rectangle,
// ellipse.
constexpr int kSolidHeights[3] = {412, 347, 412};
constexpr int kShapeHeights[3] = {290, 532, 347}; // the rectangle page: its corner rows need 532

// One input of a page. When the label is null, the initial text is not read either.
struct FieldRow
{
    const char *name;
    const char *label; // null: a corner field without a label
    const char *initial;
};

float valueOf(const UnitDoubleSpinBox *f) { return editing::shownValue(f); }

} // namespace

// The resources are registered before buildForm, which creates icons from resource paths. The
// fixed size is a starting value; showPage sets the height again for each page.
CreateDlg::CreateDlg(ProjectManager &project, QWidget *parent)
    : BaseRoundedWgt(parent), m_project(project)
{
    setObjectName(QString::fromLatin1(kCreateDlg));
    registerEditingResources();
    buildForm();
    setFixedSize(280, 412);
}

CreateDlg::~CreateDlg() = default;

// Searches all descendants, so it also finds fields on pages that are not showing. A name that
// matches nothing gives null, and the callers use the result unchecked: a spelling such as
// "UnitDOuble_ShortAxis_Diameter" must be the same in the table and in each lookup.
UnitDoubleSpinBox *CreateDlg::field(const char *objectName) const
{
    return findChild<UnitDoubleSpinBox *>(QString::fromLatin1(objectName));
}

QPushButton *CreateDlg::button(const char *objectName) const
{
    return findChild<QPushButton *>(QString::fromLatin1(objectName));
}

// The order of the steps matters: fields are created and filled first, then get their ranges, and
// the signals that react to text or clicks are connected after the parts they touch exist. No kind
// is armed while the form is being built.
void CreateDlg::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 16);
    outer->setSpacing(12);
    MenuTitleWdg *title = editing::addTitleBar(this, outer, tr("Create"), 32);
    title->setContentsMargins(16, 0, 16, 0);
    connect(title, &MenuTitleWdg::sigCloseWindow, this, &CreateDlg::sltCloseWindow);

    auto *tabBar = new QWidget(this);
    tabBar->setObjectName(QStringLiteral("wgtTabBar"));
    auto *tabRow = new QHBoxLayout(tabBar);
    tabRow->setContentsMargins(16, 0, 16, 0);
    tabGroup = new QButtonGroup(this);
    const QString tabTexts[2] = {tr("3DModel"), tr("2DShape")};
    const char *tabNames[2] = {"btn_3DModel", "btn_2DShape"};
    for (int k = 0; k < 2; ++k) {
        auto *b = new QPushButton(tabTexts[k], tabBar);
        b->setObjectName(QString::fromLatin1(tabNames[k]));
        b->setCheckable(true);
        b->setMinimumSize(113, 32);
        // The id equals the tab's index in m_tabs: 0 for solids, 1 for shapes. switchTab depends
        // on it.
        tabGroup->addButton(b, k);
        tabRow->addWidget(b);
    }
    outer->addWidget(tabBar);
    m_tabs = new QStackedWidget(this);
    m_tabs->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(m_tabs, 1);

    struct ShapeButton
    {
        const char *name, *icon, *caption;
        QSize iconSize;
    };
    // The position in these two tables is the button's id, the index of its page and the index
    // into the height tables. For a solid it is also the kind; for a shape the kind is 3 more, so
    // the ellipse at position 2 is kind 5. Reordering one table means reordering the field lists,
    // the heights and the cases in arm.
    const ShapeButton solids[3] = {
        {"btn_3DCube", ":/images/ObjectImage/Object_3DBtnCube.svg", QT_TR_NOOP("Cube"), {40, 45}},
        {"btn_3DCylinder", ":/images/ObjectImage/Object_3DBtnCylinder.svg", QT_TR_NOOP("Cylinder"),
         {34, 42}},
        {"btn_3DRoundTable", ":/images/ObjectImage/Object_3DBtnRoundTable.svg",
         QT_TR_NOOP("Cone frustum"), {45, 37}}};
    const ShapeButton shapes[3] = {
        {"btn_2D_Circle", ":/images/ObjectImage/Object_2DBtnCube.svg", QT_TR_NOOP("Circle"),
         {40, 40}},
        {"btn_2D_Rectangle", ":/images/ObjectImage/Object_2DRectangle.svg",
         QT_TR_NOOP("Rectangle"), {38, 38}},
        {"btn_2D_Ellipse", ":/images/ObjectImage/Object_2DBtnCylinder.svg", QT_TR_NOOP("Ellipse"),
         {30, 40}}};
    const std::vector<std::vector<FieldRow>> solidFields = {
        {{"UnitDouble_DiameterX", QT_TR_NOOP("Length(X)"), "20"},
         {"UnitDouble_DiameterY", QT_TR_NOOP("Width(Y)"), "10"},
         {"UnitDouble_DiameterZ", QT_TR_NOOP("Height(Z)"), "5"}},
        {{"UnitDouble_Diameter", QT_TR_NOOP("Diameter"), "20"},
         {"UnitDouble_Height", QT_TR_NOOP("Height"), "10"}},
        {{"UnitDouble_Top_Diameter", QT_TR_NOOP("Top diameter"), "10"},
         {"UnitDouble_Bottom_Diameter", QT_TR_NOOP("Bottom diameter"), "20"},
         {"UnitDouble_Height_2", QT_TR_NOOP("Height"), "10"}}};
    const std::vector<std::vector<FieldRow>> shapeFields = {
        {{"UnitDouble_Circle_Diameter", QT_TR_NOOP("Diameter"), "20"}},
        {{"UnitDouble_renameL", QT_TR_NOOP("Length"), "20"},
         {"UnitDouble_renameW", QT_TR_NOOP("Width"), "10"},
         {"UnitDouble_renameRadius", QT_TR_NOOP("Rounded corners"), "0"},
         {"UnitDouble_renameTopLeft", nullptr, nullptr},
         {"UnitDouble_renameTopRight", nullptr, nullptr},
         {"UnitDouble_renameLeftbot", nullptr, nullptr},
         {"UnitDouble_renameRightbot", nullptr, nullptr}},
        {{"UnitDouble_LongAxis_Diameter", QT_TR_NOOP("Long axis"), "20"},
         {"UnitDOuble_ShortAxis_Diameter", QT_TR_NOOP("Short axis"), "10"}}};

    // Builds one tab: a row of three exclusive buttons above a stack with one page per field list.
    // The group and the stack come in as references to pointers because the lambda fills the
    // members with them.
    auto buildTab = [this](const ShapeButton *buttons, const std::vector<std::vector<FieldRow>> &fields,
                           QButtonGroup *&group, QStackedWidget *&pages) {
        auto *tab = new QWidget(m_tabs);
        auto *column = new QVBoxLayout(tab);
        column->setContentsMargins(16, 0, 16, 0);
        column->setSpacing(10);
        auto *row = new QHBoxLayout;
        group = new QButtonGroup(this);
        for (int k = 0; k < 3; ++k) {
            auto *cell = new QVBoxLayout;
            auto *b = new QPushButton(tab);
            b->setObjectName(QString::fromLatin1(buttons[k].name));
            b->setFixedSize(76, 76);
            b->setCheckable(true);
            b->setIcon(QIcon(QString::fromLatin1(buttons[k].icon)));
            b->setIconSize(buttons[k].iconSize);
            group->addButton(b, k);
            auto *caption = new QLabel(tr(buttons[k].caption), tab);
            caption->setAlignment(Qt::AlignHCenter);
            // Two lines where a caption is wider than its button, and a size at which a single
            // word ("Rectangle") still fits the button's width.
            caption->setWordWrap(true);
            caption->setMaximumHeight(36);
            QFont small = caption->font();
            small.setPointSize(9);
            caption->setFont(small);
            cell->addWidget(b, 0, Qt::AlignHCenter);
            cell->addWidget(caption);
            row->addLayout(cell);
        }
        column->addLayout(row);
        pages = new QStackedWidget(tab);
        for (const std::vector<FieldRow> &page : fields) {
            auto *w = new QWidget(pages);
            auto *grid = new QGridLayout(w);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setHorizontalSpacing(8);
            grid->setVerticalSpacing(10);
            int line = 0, corner = 0;
            for (const FieldRow &field : page) {
                auto *f = new UnitDoubleSpinBox(w);
                f->setObjectName(QString::fromLatin1(field.name));
                if (field.label) {
                    f->setMinimumSize(248, 32);
                    f->setDecimals(3);
                    grid->addWidget(new QLabel(tr(field.label), w), line++, 0, 1, 2);
                    grid->addWidget(f, line++, 0, 1, 2);
                    // Set before any signal of the field is connected, so the initial text arms
                    // nothing.
                    f->setValueText(QString::fromLatin1(field.initial));
                } else {
                    f->setMinimumSize(120, 32);
                    grid->addWidget(f, line + corner / 2, corner % 2);
                    ++corner;
                }
                connect(f, &UnitDoubleSpinBox::editingFinished, this,
                        &CreateDlg::sltUpdateCreateObjParameters);
            }
            pages->addWidget(w);
        }
        column->addWidget(pages);
        column->addStretch();
        m_tabs->addWidget(tab);
    };
    // The call order gives the tab index: solids become 0 and shapes 1, as showPage and the tab
    // ids expect.
    buildTab(solids, solidFields, shape3DGroup, m_solidPages);
    buildTab(shapes, shapeFields, shape2DGroup, m_shapePages);

    // Solid sizes have a floor; the corners are held by the rules below.
    for (const char *name : {"UnitDouble_DiameterX", "UnitDouble_DiameterY", "UnitDouble_DiameterZ",
                             "UnitDouble_Diameter", "UnitDouble_Height", "UnitDouble_Top_Diameter",
                             "UnitDouble_Bottom_Diameter", "UnitDouble_Height_2",
                             "UnitDouble_Circle_Diameter", "UnitDouble_renameL",
                             "UnitDouble_renameW", "UnitDouble_LongAxis_Diameter",
                             "UnitDOuble_ShortAxis_Diameter"})
        field(name)->setRange(kMinimumSize, std::numeric_limits<double>::max());
    field("UnitDouble_renameRadius")->setDirectionIcon(
        QStringLiteral(":/images/ObjectImage/Object_radiusImg.svg"));
    const char *corners[4][2] = {
        {"UnitDouble_renameTopLeft", ":/images/ObjectImage/Object_radiusTopLeftImg.svg"},
        {"UnitDouble_renameTopRight", ":/images/ObjectImage/Object_radiusTopRightImg.svg"},
        {"UnitDouble_renameLeftbot", ":/images/ObjectImage/Object_radiusLeftBotImg.svg"},
        {"UnitDouble_renameRightbot", ":/images/ObjectImage/Object_radiusRightBotImg.svg"}};
    for (const auto &c : corners) {
        UnitDoubleSpinBox *f = field(c[0]);
        f->setDirectionIcon(QString::fromLatin1(c[1]));
        // The corners start closed at 0; limitCorners opens them once all four exist and the
        // rectangle's sides are known.
        f->setRange(0, 0);
        // The field is captured because the slot has to know which of the four corners changed.
        connect(f, &UnitDoubleSpinBox::textChanged, this, [this, f] { cornerChanged(f); });
    }
    // Half the shorter side of the initial 20 by 10 rectangle; limitCorners works it out again
    // whenever a size is edited.
    field("UnitDouble_renameRadius")->setRange(0, 5);
    connect(field("UnitDouble_renameRadius"), &UnitDoubleSpinBox::textChanged, this,
            &CreateDlg::commonRadiusChanged);
    limitCorners();

    // idClicked follows a user's click or a call of click(), but not setChecked(). switchTab and
    // showEvent use click() for that reason: it runs these handlers.
    connect(tabGroup, &QButtonGroup::idClicked, this, &CreateDlg::switchTab);
    connect(shape3DGroup, &QButtonGroup::idClicked, this, [this](int id) {
        showPage(true, id);
        arm(id);
    });
    connect(shape2DGroup, &QButtonGroup::idClicked, this, [this](int id) {
        showPage(false, id);
        arm(3 + id);
    });
}

// Brings up one page and fits the dialog's height to it. The page must be 0 to 2, as it indexes
// the height tables.
void CreateDlg::showPage(bool solids, int page)
{
    m_tabs->setCurrentIndex(solids ? 0 : 1);
    (solids ? m_solidPages : m_shapePages)->setCurrentIndex(page);
    // The page's height, or what its fields need where the style's spacing asks for more; pages
    // not shown ask for nothing.
    auto only = [](QStackedWidget *stack) {
        for (int k = 0; k < stack->count(); ++k) {
            const bool shown = k == stack->currentIndex();
            stack->widget(k)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                            shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
            stack->widget(k)->adjustSize();
        }
    };
    only(m_tabs);
    only(m_solidPages);
    only(m_shapePages);
    // The size policies have just changed, so the layout is made to compute afresh before its
    // minimum height is read below. Otherwise the height could still be that of the page shown
    // before.
    layout()->invalidate();
    layout()->activate();
    const int wanted = solids ? kSolidHeights[page] : kShapeHeights[page];
    // The table height is a lower bound: a cylinder page wants 347, but if its layout needs 360
    // the dialog becomes 360 high.
    setFixedHeight(std::max(wanted, layout()->totalMinimumSize().height()));
}

// The first visit to a tab opens its first page; later visits return to the page last shown there.
// Clicking the shape button, rather than just switching pages, also arms that shape, so changing
// tabs changes what is being placed.
void CreateDlg::switchTab(int id)
{
    if (id == 0) {
        const int page = bFirstShow3D ? 0 : m_solidPages->currentIndex();
        bFirstShow3D = false;
        shape3DGroup->button(page)->click();
    } else {
        const int page = bFirstShow2D ? 0 : m_shapePages->currentIndex();
        bFirstShow2D = false;
        shape2DGroup->button(page)->click();
    }
    tabGroup->button(id)->setChecked(true);
}

// The positions are fixed and arm reads them by index: 0 to 2 the box, 3 and 4 the cylinder, 5 to
// 7 the frustum. The frustum's bottom diameter comes before its top, the reverse of the form. The
// initial texts give 20, 10, 5, 20, 10, 20, 10, 10.
std::array<float, 8> CreateDlg::solidParameters() const
{
    return {valueOf(field("UnitDouble_DiameterX")),       valueOf(field("UnitDouble_DiameterY")),
            valueOf(field("UnitDouble_DiameterZ")),       valueOf(field("UnitDouble_Diameter")),
            valueOf(field("UnitDouble_Height")),          valueOf(field("UnitDouble_Bottom_Diameter")),
            valueOf(field("UnitDouble_Top_Diameter")),    valueOf(field("UnitDouble_Height_2"))};
}

// The layout depends on nCreateType, so that must be set before the call. Places 0 and 1 hold the
// size, 2 to 5 the corner radii clockwise from the top left, 6 and 7 the half axes. An ellipse of
// 20 by 10 gives six zeros, then 10 and 5. The corners on the form run in another order: bottom
// left comes before bottom right there.
std::array<float, 8> CreateDlg::shapeParameters() const
{
    const float circle = valueOf(field("UnitDouble_Circle_Diameter"));
    switch (nCreateType) {
    case 3:
        return {circle, circle, 0, 0, 0, 0, 0, 0};
    case 5:
        return {0, 0, 0, 0, 0, 0, valueOf(field("UnitDouble_LongAxis_Diameter")) * 0.5f,
                valueOf(field("UnitDOuble_ShortAxis_Diameter")) * 0.5f};
    default:
        return {valueOf(field("UnitDouble_renameL")),       valueOf(field("UnitDouble_renameW")),
                valueOf(field("UnitDouble_renameTopLeft")), valueOf(field("UnitDouble_renameTopRight")),
                valueOf(field("UnitDouble_renameRightbot")), valueOf(field("UnitDouble_renameLeftbot")),
                0, 0};
    }
}

// Solids and shapes are placed through separate calls, so the kind decides which placing is
// cancelled.
void CreateDlg::cancelFamily(int kind)
{
    DesignAreaController *c = DesignAreaController::instance();
    if (kind < 3)
        c->placing().cancelModelPlacement();
    else
        c->placing().cancelGraphicPlacement();
}

// Starts placing the given kind with the sizes now in the fields. The kind is stored first because
// shapeParameters reads it, and a placing of the same family is cancelled before the new one
// starts. The four-axis flag is read from the project at each call, so a change there takes effect
// the next time something is armed.
void CreateDlg::arm(int kind)
{
    nCreateType = kind;
    cancelFamily(kind);
    DesignAreaController *c = DesignAreaController::instance();
    const bool fourAxis = m_project.projectData().b4DType;
    const std::array<float, 8> p = solidParameters();
    switch (kind) {
    case 0:
        c->placing().startBoxPlacement(false, p[0], p[1], p[2], fourAxis);
        break;
    case 1:
        c->placing().startCylinderPlacement(1, p[3], p[4], fourAxis);
        break;
    case 2:
        c->placing().startConePlacement(2, p[5], p[6], p[7], fourAxis);
        break;
    default: {
        const std::array<float, 8> g = shapeParameters();
        // Shapes are passed numbered from 0: circle 0, rectangle 1, ellipse 2.
        c->placing().startGraphicPlacement(kind - 3, g[0], g[1], fourAxis,
                                           {g[2], g[3], g[4], g[5], g[6], g[7]});
        break;
    }
    }
}

// Two corners on the same left or right side share the rectangle's shorter side: what one uses is
// taken from the other's maximum. For 20 by 10 with a top left radius of 4, the bottom left may go
// up to 6, and the common radius up to 5. The floor of 0 keeps a maximum from turning negative
// when a side has become shorter than the neighbour's radius.
void CreateDlg::limitCorners()
{
    const double l = field("UnitDouble_renameL")->value();
    const double w = field("UnitDouble_renameW")->value();
    const double side = std::min(l, w);
    field("UnitDouble_renameRadius")->setRange(0, std::min(l, w) * 0.5);
    UnitDoubleSpinBox *tl = field("UnitDouble_renameTopLeft");
    UnitDoubleSpinBox *bl = field("UnitDouble_renameLeftbot");
    // This local name hides the translation function tr() for the rest of the method.
    UnitDoubleSpinBox *tr = field("UnitDouble_renameTopRight");
    UnitDoubleSpinBox *br = field("UnitDouble_renameRightbot");
    tl->setRange(0, std::max(0.0, side - bl->value()));
    bl->setRange(0, std::max(0.0, side - tl->value()));
    tr->setRange(0, std::max(0.0, side - br->value()));
    br->setRange(0, std::max(0.0, side - tr->value()));
}

// Copies the common radius to the four corners. Its own range ends at half the shorter side, so
// two equal corners fit along that side: 5 and 5 on a side of 10.
void CreateDlg::commonRadiusChanged()
{
    const double r = field("UnitDouble_renameRadius")->value();
    for (const char *name : {"UnitDouble_renameTopLeft", "UnitDouble_renameLeftbot",
                             "UnitDouble_renameTopRight", "UnitDouble_renameRightbot"}) {
        field(name)->setValue(r); // clamped to the corner's range
    }
}

// After one corner changes, sets how far its two neighbours may go. The neighbours on the shorter
// side share that side with it; the other neighbour may use the shorter side's full length. With
// length 20, width 10 and a top left radius of 4, the bottom left gets 0 to 6 and the top right 0
// to 10. In a square both neighbours get the remainder.
void CreateDlg::cornerChanged(UnitDoubleSpinBox *corner)
{
    const double l = field("UnitDouble_renameL")->value();
    const double w = field("UnitDouble_renameW")->value();
    const double r = corner->value();
    const bool left = corner == field("UnitDouble_renameTopLeft") ||
                      corner == field("UnitDouble_renameLeftbot");
    const bool top = corner == field("UnitDouble_renameTopLeft") ||
                     corner == field("UnitDouble_renameTopRight");
    // The vertical neighbour has the same left or right and the other end; the horizontal one has
    // the same top or bottom and the other side. For the bottom right these are the top right and
    // the bottom left.
    UnitDoubleSpinBox *vertical =
        field(left ? (top ? "UnitDouble_renameLeftbot" : "UnitDouble_renameTopLeft")
                   : (top ? "UnitDouble_renameRightbot" : "UnitDouble_renameTopRight"));
    UnitDoubleSpinBox *horizontal =
        field(top ? (left ? "UnitDouble_renameTopRight" : "UnitDouble_renameTopLeft")
                  : (left ? "UnitDouble_renameRightbot" : "UnitDouble_renameLeftbot"));
    // A new range may change a neighbour's text. With its signals blocked until the end of the
    // method, that does not call cornerChanged again for the neighbour.
    const QSignalBlocker a(vertical), b(horizontal);
    vertical->setRange(0, std::max(0.0, w <= l ? w - r : l));
    horizontal->setRange(0, std::max(0.0, l <= w ? l - r : w));
}

// The corners are limited first, so that arm reads the fields with the ranges for the new sizes in
// place.
void CreateDlg::sltUpdateCreateObjParameters()
{
    limitCorners();
    arm(nCreateType);
}

// The first opening goes through the tab button, which ends in switchTab, page 0 and an armed box.
// Later openings keep page and values and just arm the last kind again, since closing cancelled
// it.
void CreateDlg::showEvent(QShowEvent *event)
{
    BaseRoundedWgt::showEvent(event);
    if (bFirstShow3D)
        tabGroup->button(0)->click();
    else
        sltUpdateCreateObjParameters();
}

// Cancelling matters because hiding alone would leave the shape armed in the design area.
void CreateDlg::sltCloseWindow()
{
    emit sigcloseBtnCheckable(QString::fromLatin1(kCreateDlg));
    cancelFamily(nCreateType);
    hide();
}

void CreateDlg::paintEvent(QPaintEvent *) { editing::paintStyledBackground(this); }
