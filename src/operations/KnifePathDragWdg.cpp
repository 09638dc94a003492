/*
 * Shows one machining operation as a card: a header with its number, name and buttons, and a body
 * with the object chooser, a few quick edits, the tool rows and the generate button. setPathInfo
 * binds the card to a record and fills these parts from it. Edits go straight into that record,
 * reset its path state to 0 and mark the project modified, while copying, deleting, calculating
 * and choosing objects leave the card as signals for its owner. The record is borrowed, so it has
 * to stay alive while the card points to it. Changes to the body end in updateCardHeight, which
 * fixes the card's height and reports it.
 */
#include "KnifePathDragWdg.h"

#include "CutterCmbWgt.h"
#include <sections/SectionModals.h>
#include "internal/FieldAccess.h"
#include "internal/FieldSection.h"

#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/ToolNumbering.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SurfaceClassSelection.h>

#include <geometry/features/FaceChoice.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kHeaderHeight = 38;
// Height of the tool control itself; the list adds 6 pixels of room per row wherever this is used,
// so a row takes 30.
constexpr int kToolRowHeight = 24;

// States 1 and 2 have icons of their own; any other value, including the reset state 0, falls back
// to the neutral one.
QString stateIcon(int state)
{
    if (state == 1)
        return QStringLiteral(":/images/ToolPath/PathStateSuccess.svg");
    if (state == 2)
        return QStringLiteral(":/images/ToolPath/PathStateFail.svg");
    return QStringLiteral(":/images/ToolPath/PathStateNone.svg");
}

QPushButton *headerButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setFlat(true);
    return button;
}

// Auto tabs on a contour: on gives the record automatic tabs, off none.
template <typename R>
OperationField autoTabField(const ProjectManager &project, const QString &label)
{
    // The casts to R are unchecked, so the field may only be used on records whose type matches R;
    // buildQuickEdits ensures this by picking R from the record's type. The project is captured by
    // reference and has to outlive the field.
    return switchField(
        QStringLiteral("chkSwitch_AutoTab"), label,
        [](const Paths &p) {
            // Only the value 1 reads as on. A record with any other non-zero tab mode shows the
            // switch off, and because onQuickEdit drops unchanged values, setting it to off again
            // leaves that mode as it is.
            return static_cast<const R &>(p).getTabs().getSupportTabs() == 1 ? 1.0 : 0.0;
        },
        [&project](Paths &p, double v) {
            auto &r = static_cast<R &>(p);
            // This is a working copy taken by value; the changes reach the record through setTabs
            // at the end.
            auto tabs = r.getTabs();
            if (v == 0.0) {
                // Only the mode is cleared here; shape, layout and sizes keep their values.
                // Switching on again still overwrites them with the defaults below, because the
                // mode is then no longer 1.
                tabs.setSupportTabs(0);
            } else if (tabs.getSupportTabs() != 1) {
                // Automatic tabs start from the defaults; metal takes smaller ones.
                const bool metal = project.materialInfo().metalDuty == 1;
                tabs.setSupportTabs(1);
                tabs.setTabsShape(0);
                tabs.setTabsLayout(1);
                tabs.setTabsWidth(metal ? 5.0 : 8.0);
                tabs.setTabsHeight(metal ? 0.8 : 1.5);
                tabs.tabsAutoNums = 4;
            }
            r.setTabs(tabs);
        });
}
} // namespace

// Builds the whole widget tree without a record, so the handlers below test m_record before they
// use it. The header comes first in the layout and the body second, which lets collapsing simply
// hide the body.
KnifePathDragWdg::KnifePathDragWdg(ProjectManager &project, QWidget *parent)
    : QWidget(parent), m_project(project)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KnifePathDragWdg"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set; the header and body need it for the same reason.
    setAttribute(Qt::WA_StyledBackground);
    // The two dynamic properties exist so that style sheets can select on them; setActive and
    // setCollapsed keep them in step with the members.
    setProperty("active", false);
    setProperty("collapsed", false);
    setMinimumWidth(284);
    // The vertical policy is fixed because updateCardHeight alone decides the height from the
    // header and the visible body.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("widget_knifePathContr"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setFixedHeight(kHeaderHeight);
    auto *head = new QHBoxLayout(m_header);
    head->setContentsMargins(7, 7, 7, 7);
    head->setSpacing(0);
    m_arrow = new QCheckBox(m_header);
    m_arrow->setObjectName(QStringLiteral("checkBox_Arrow"));
    m_arrow->setFixedSize(24, 24);
    m_seq = new QLabel(m_header);
    m_seq->setObjectName(QStringLiteral("lblSeqNumber"));
    m_title = new QLineEdit(m_header);
    m_title->setObjectName(QStringLiteral("lineEdt_knifeWorkTitle"));
    m_title->setReadOnly(true);
    m_title->setFrame(false);
    // Presses on the name pass through the line edit to the header below, so clicking the title
    // acts on the card and does not put a cursor in the text.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setMinimumHeight(25);
    m_show = new QCheckBox(m_header);
    m_show->setObjectName(QStringLiteral("chkIsShowKnife"));
    m_show->setFixedSize(24, 24);
    m_show->setChecked(true);
    m_show->setLayoutDirection(Qt::RightToLeft);
    m_show->setToolTip(tr("hide the path"));
    m_copy = headerButton(m_header, "btnImgCopyPath");
    m_copy->setToolTip(tr("copy the path"));
    m_copy->setIcon(QIcon(QStringLiteral(":/images/ObjectImage/Knife_btnCopy.svg")));
    m_detail = headerButton(m_header, "btnImgShowDetail");
    m_detail->setToolTip(tr("the path details"));
    m_detail->setIcon(QIcon(QStringLiteral(":/images/ObjectImage/Knife_btnJumpTo.svg")));
    // Starts disabled because no objects are chosen yet; refreshDetailEnabled turns it on once the
    // chooser counts at least one.
    m_detail->setEnabled(false);
    m_delete = headerButton(m_header, "btnImgDelPath");
    m_delete->setToolTip(tr("delete the path"));
    m_delete->setIcon(QIcon(QStringLiteral(":/images/ObjectImage/Knife_btnClearWdg.svg")));
    head->addWidget(m_arrow);
    head->addWidget(m_seq);
    head->addWidget(m_title, 1);
    head->addWidget(m_show);
    head->addWidget(m_copy);
    head->addWidget(m_detail);
    head->addWidget(m_delete);
    layout->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("widget_body"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    auto *body = new QVBoxLayout(m_body);
    body->setObjectName(QStringLiteral("layoutBody"));
    body->setContentsMargins(16, 8, 16, 8);
    body->setSpacing(8);
    body->setAlignment(Qt::AlignTop);
    m_chooser = new ChooseObjBtnWgt(m_body);
    m_chooser->setObjectName(QStringLiteral("wgtChooseObj"));
    m_chooser->setFixedHeight(32);
    body->addWidget(m_chooser);
    // A placeholder until the first record arrives: with m_record still null, setPathInfo always
    // replaces it with a section built for the record's type.
    m_quick = new FieldSection(QString(), m_body);
    m_quick->setObjectName(QStringLiteral("wgtQuickEdit"));
    body->addWidget(m_quick);
    m_toolTitle = new QLabel(tr("Tool"), m_body);
    m_toolTitle->setObjectName(QStringLiteral("label_2"));
    body->addWidget(m_toolTitle);
    m_tools = new QListWidget(m_body);
    m_tools->setObjectName(QStringLiteral("lwCutterList"));
    m_tools->setMinimumWidth(240);
    body->addWidget(m_tools);
    m_apply = new QPushButton(tr("Generate Toolpath"), m_body);
    m_apply->setObjectName(QStringLiteral("btnApplyPath"));
    m_apply->setMinimumHeight(30);
    m_apply->setIconSize(QSize(16, 16));
    body->addWidget(m_apply);
    layout->addWidget(m_body);

    // A checked arrow means collapsed, hence the negation in the signal. Using clicked rather than
    // toggled means that setChecked calls from code, as in setCollapsed, do not come back here and
    // report a user action.
    connect(m_arrow, &QCheckBox::clicked, this, [this](bool checked) {
        setCollapsed(checked);
        emit sigExpandChanged(!checked);
    });
    connect(m_show, &QCheckBox::clicked, this, [this](bool checked) { sltChangDisplayState(checked); });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_record)
            emit sigCopyPathInfoWgt(m_record);
    });
    connect(m_detail, &QPushButton::clicked, this, [this] {
        if (m_record)
            emit sigShowPathInfoWgt(m_record);
    });
    // The card neither removes itself nor touches the record; after the user confirms, it only
    // emits the request.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (SectionModals::ask(this, tr("Tips"), tr("Delete this toolpath?")))
            emit sigDeleteWdg();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_record)
            emit sigApplyPath(m_record);
    });
    connect(m_quick, &FieldSection::valueEdited, this, &KnifePathDragWdg::onQuickEdit);
    connectChooser();
    // Has to follow the creation of all children, since it walks the existing tree and compares
    // against m_delete. Widgets made later need their own call, as the quick edits and tool rows
    // do.
    installActivationFilter(this);
    // No record is bound yet, so this only gives the button its neutral icon.
    setPathState(0);
}

// The record is not deleted here; child widgets go with their Qt parent.
KnifePathDragWdg::~KnifePathDragWdg() = default;

// Walks the tree recursively, one level of direct children at a time, and skips the delete button
// with everything below it. The property marks widgets that already have the filter, but the walk
// still goes on into their children, so a repeated call picks up newly added ones.
void KnifePathDragWdg::installActivationFilter(QWidget *widget)
{
    if (!widget || widget == m_delete)
        return;
    if (!widget->property("_activationFilterInstalled").toBool()) {
        widget->setProperty("_activationFilterInstalled", true);
        widget->installEventFilter(this);
    }
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        installActivationFilter(child);
}

// Turns a left press anywhere on the card, except on the delete button, into an activation
// request. It emits the signal without changing m_active, which only setActive does. The event is
// passed on, so the pressed control still works as usual.
bool KnifePathDragWdg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        // The watched object may have been moved out of the card, so the ancestor tests in the
        // condition below check where it is now.
        auto *widget = qobject_cast<QWidget *>(watched);
        // A press a child leaves unhandled reaches its parents too: it activates once.
        const bool seen = press->timestamp() == m_lastPressTime &&
                          press->globalPos() == m_lastPressAt;
        if (!seen && press->button() == Qt::LeftButton && widget && widget != m_delete &&
            !m_delete->isAncestorOf(widget) && (widget == this || isAncestorOf(widget))) {
            // Remembered by time and global position together, because the local position differs
            // from widget to widget as the same press travels up through the parents.
            m_lastPressTime = press->timestamp();
            m_lastPressAt = press->globalPos();
            emit activationChanged(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Chooses the few parameters worth editing on the card by operation type and appends them to
// m_quick. Nothing is cleared first, so the caller must supply a fresh section, as setPathInfo
// does; otherwise the fields would pile up.
void KnifePathDragWdg::buildQuickEdits(int type)
{
    const QString mm = QStringLiteral("mm");
    QVector<OperationField> fields;
    // The start and end depth pair is shared by most types, and is added first so that it stands
    // above the type's own fields.
    const auto depth = [&] {
        fields << numberField(QStringLiteral("dspbStartDepth"), tr("Start Depth"), mm, -10000, 10000,
                              3, OP_DEPTH(getStartDepth, setStartDepth))
               << numberField(QStringLiteral("dspbEndDepth"), tr("End Depth"), mm, -10000, 10000, 3,
                              OP_DEPTH(getEndDepth, setEndDepth));
    };
    // Shared by the three contour-like types; the chamfers pass their own two-entry list, without
    // the on-vector choice.
    const QStringList position{tr("Outside"), tr("Inside"), tr("On Vector")};
    switch (type) {
    case PathType::kLaserImage:
        fields << numberField(QStringLiteral("laserImageSpeed"), tr("Speed"),
                              QStringLiteral("mm/min"), 1, 100000, 2,
                              OP_ACCESS(LaserImagePath, getSpeed, setSpeed))
               << numberField(QStringLiteral("laserImagePower"), tr("Power"), QStringLiteral("%"), 0,
                              100, 2, OP_ACCESS(LaserImagePath, getLaserPower, setLaserPower));
        break;
    case PathType::kLaserVector:
        fields << numberField(QStringLiteral("laserVectorSpeed"), tr("Speed"),
                              QStringLiteral("mm/min"), 1, 100000, 2,
                              OP_ACCESS(LaserVectorPath, getSpeed, setSpeed))
               << numberField(QStringLiteral("laserVectorPower"), tr("Power"), QStringLiteral("%"),
                              0, 100, 2, OP_ACCESS(LaserVectorPath, getLaserPower, setLaserPower))
               << choiceField(QStringLiteral("laserVectorMode"), tr("Mode"),
                              {tr("Line"), tr("Fill"), tr("Offset Fill")},
                              OP_ACCESS(LaserVectorPath, getLaserMode, setLaserMode));
        break;
    case PathType::kVTool:
        fields << numberField(QStringLiteral("dspbStartDepthVToolPath"), tr("Start Depth"), mm,
                              -10000, 10000, 3, OP_DEPTH(getStartDepth, setStartDepth));
        break;
    case PathType::kChamfer2D:
        depth();
        fields << choiceField(QStringLiteral("chamfer2DPosition"), tr("Position"),
                              {tr("Outside"), tr("Inside")},
                              OP_ACCESS(Chamfer2DPath, getContourPosition, setContourPosition));
        break;
    case PathType::kThread2D:
        depth();
        fields << choiceField(QStringLiteral("thread2DType"), tr("Thread Type"),
                              {tr("External"), tr("Internal")}, OP_MEMBER(Thread2DPath, inSide));
        break;
    case PathType::kRelief3D:
        fields << numberField(QStringLiteral("relief3D_machin_allowance"), tr("Bottom Allowance"),
                              mm, -100, 100, 3,
                              OP_FIRST(Relief3DPath, getMachiningAllowance, setMachiningAllowance));
        break;
    case PathType::kPocket3D:
        depth();
        fields << numberField(QStringLiteral("pocket3D_sideAllowance"), tr("Side Allowance"), mm,
                              -100, 100, 3,
                              OP_FIRST(Pocket3DPath, getRadialAllowance, setRadialAllowance))
               << numberField(QStringLiteral("pocket3D_machin_allowance"), tr("Bottom Allowance"),
                              mm, -100, 100, 3,
                              OP_FIRST(Pocket3DPath, getAxialAllowance, setAxialAllowance));
        break;
    case PathType::kContour2D:
        depth();
        fields << autoTabField<Contour2DPath>(m_project, tr("Auto Tab"))
               << choiceField(QStringLiteral("contour2DPosition"), tr("Position"), position,
                              OP_ACCESS(Contour2DPath, getContourPosition, setContourPosition));
        break;
    case PathType::kTangentialCut:
        depth();
        fields << autoTabField<TangentialCutPath>(m_project, tr("Auto Tab"))
               << choiceField(QStringLiteral("contour2DPosition"), tr("Position"), position,
                              OP_ACCESS(TangentialCutPath, getContourPosition, setContourPosition));
        break;
    case PathType::kContour3D:
        depth();
        fields << autoTabField<Contour3DPath>(m_project, tr("Auto Tab"))
               << choiceField(QStringLiteral("contour3DPonsition"), tr("Position"), position,
                              OP_ACCESS(Contour3DPath, getContourPosition, setContourPosition));
        break;
    case PathType::kChamfer3D:
        fields << numberField(QStringLiteral("chamfer3DDepth"), tr("Chamfer Depth"), mm, -10000,
                              10000, 3, OP_DEPTH(getEndDepth, setEndDepth))
               << choiceField(QStringLiteral("chamfer3DPonsition"), tr("Position"),
                              {tr("Outside"), tr("Inside")},
                              OP_ACCESS(Chamfer3DPath, getContourPosition, setContourPosition));
        break;
    case PathType::kRotationRelief:
        fields << numberField(QStringLiteral("rotationReliefDepthAllowance"),
                              tr("Bottom Allowance"), mm, -100, 100, 3,
                              OP_FIRST(RotationReliefPath, getMachiningAllowance,
                                       setMachiningAllowance))
               << choiceField(QStringLiteral("rotationReliefDirection"), tr("Cutting Direction"),
                              {tr("Horizontal"), tr("Vertical")},
                              OP_ACCESS(RotationReliefPath, getReliefDirection, setReliefDirection))
               << switchField(QStringLiteral("chkSwitch_rotationRelieftailstock"),
                              tr("Use Tailstock"),
                              OP_ACCESS(RotationReliefPath, getHaveTailTop, setHaveTailTop));
        break;
    case PathType::kRotation4D:
    // These two types get no quick edits, so the section ends up hidden below. Types not listed at
    // all fall to the default and get the depth pair.
    case PathType::kVCarve:
        break;
    default:
        depth();
        break;
    }
    for (const OperationField &field : fields)
        m_quick->addField(field);
    m_quick->setVisible(!fields.isEmpty());
}

// Binds the card to a record and refreshes every part from it. A null record is ignored and the
// earlier one stays bound. The earlier record must still exist at this point, because its type is
// read to decide whether the quick edits can be kept.
void KnifePathDragWdg::setPathInfo(Paths *record)
{
    if (!record)
        return;
    if (!m_record || m_record->getType() != record->getType()) {
        // Fields are specific to a type, so another type needs a new section. Deleting the old
        // widget also takes it out of the body layout, and index 1 puts the new one back between
        // the chooser and the tool title.
        delete m_quick;
        m_quick = new FieldSection(QString(), m_body);
        m_quick->setObjectName(QStringLiteral("wgtQuickEdit"));
        static_cast<QVBoxLayout *>(m_body->layout())->insertWidget(1, m_quick);
        connect(m_quick, &FieldSection::valueEdited, this, &KnifePathDragWdg::onQuickEdit);
        buildQuickEdits(record->getType());
        // The section was created after the constructor's walk, so without this a press on its
        // fields would not activate the card.
        installActivationFilter(m_quick);
    }
    m_record = record;
    // m_record is set before this and the following calls, because the refresh helpers and
    // setPathState read it.
    m_chooser->setPathInfo(record);
    m_chooser->setChooseObjList(record->getSelectedMeshes(), record->getSelectObjCount(), true);
    m_quick->loadPathParams(record);
    // setChecked does not emit clicked, so loading a record sends no visibility signal.
    m_show->setChecked(record->getShowState());
    refreshDetailEnabled();
    refreshPathName();
    // Comes after the quick edits are loaded, since it ends in updateCardHeight and the height has
    // to include them.
    refreshToolRows();
    setPathState(record->getPathState());
}

// Finds the field by its object name and writes the value through the field's own accessor. An
// unknown name changes nothing.
void KnifePathDragWdg::onQuickEdit(const QString &objectName, double value)
{
    if (!m_record)
        return;
    for (const OperationField &field : m_quick->fields()) {
        if (field.objectName != objectName)
            continue;
        const double old = field.read(*m_record);
        // Reports of an unchanged value stop here. Otherwise merely loading or leaving a field
        // could reset a finished toolpath to state 0 and mark the project modified.
        if (std::abs(old - value) <= 1e-9)
            return;
        // Choices and switches carry whole numbers in a double, so they are rounded: 0.9999 is
        // stored as 1. Numbers are written as entered.
        field.write(*m_record, field.kind == OperationField::Kind::Number ? value
                                                                          : std::round(value));
        setPathState(0);
        m_project.setProjectModified(true);
        return;
    }
}

void KnifePathDragWdg::setActive(bool active)
{
    // Also ends recursion: m_active changes before the signal is sent, so a receiver that calls
    // setActive again with the same value returns here.
    if (active == m_active)
        return;
    m_active = active;
    setProperty("active", active);
    refreshStyle();
    emit activationChanged(active);
}

// Qt does not evaluate property selectors again when a dynamic property changes, so each affected
// widget is unpolished and polished by hand. The header parts are listed because their rules may
// depend on the card's properties.
void KnifePathDragWdg::refreshStyle()
{
    for (QWidget *widget : {static_cast<QWidget *>(this), m_header, m_body,
                            static_cast<QWidget *>(m_seq), static_cast<QWidget *>(m_arrow),
                            static_cast<QWidget *>(m_title)}) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    update();
}

void KnifePathDragWdg::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    m_arrow->setChecked(collapsed);
    setProperty("collapsed", collapsed);
    // The body has to be hidden or shown, and m_collapsed set, before updateCardHeight computes
    // the new height.
    m_body->setVisible(!collapsed);
    refreshStyle();
    updateCardHeight();
}

void KnifePathDragWdg::setDisplayName(const QString &text)
{
    m_title->setText(text);
    // Puts the view back at the start, so that a name too long for the field shows its beginning
    // rather than its end.
    m_title->setCursorPosition(0);
    // Names come from shared projects: shown as plain text in the tool tip.
    setToolTip(QString());
    m_header->setToolTip(text.toHtmlEscaped());
}

void KnifePathDragWdg::refreshPathName()
{
    if (m_record)
        setDisplayName(m_record->getPathName());
}

void KnifePathDragWdg::setSeqNum(const QString &text)
{
    m_seq->setText(text);
}

QString KnifePathDragWdg::seqNum() const
{
    return m_seq->text();
}

// Returns the rows in list order. A row's position can differ from its tool's index, because null
// tools get no row; use the row's toolIndex property to reach the record.
QList<CutterCmbWgt *> KnifePathDragWdg::toolRows() const
{
    QList<CutterCmbWgt *> rows;
    for (int i = 0; i < m_tools->count(); ++i) {
        if (auto *row = qobject_cast<CutterCmbWgt *>(m_tools->itemWidget(m_tools->item(i))))
            rows.append(row);
    }
    return rows;
}

CutterCmbWgt *KnifePathDragWdg::addToolRow(int toolIndex)
{
    auto *row = new CutterCmbWgt(m_tools, m_record);
    row->setShowCheckVisible(false);
    row->setDeleteVisible(false);
    // Rows find their own tool by the index they were made for, not by their position.
    row->setProperty("toolIndex", toolIndex);
    connect(row, &CutterCmbWgt::sigCutterChanged, this,
            [this, row](const Tool &tool) { sltCurCutterChanged(row, tool); });
    connect(row, &CutterCmbWgt::sigDelete, this, [this, row] { sltDeleteCutter(row); });
    connect(row, &CutterCmbWgt::sigIsShowPath, this, [this, row](bool show) {
        if (m_record)
            emit sigIsShowCutterPath(m_record->getId(), {row->property("toolIndex").toInt()}, show);
    });
    auto *item = new QListWidgetItem(m_tools);
    item->setSizeHint(QSize(row->sizeHint().width(), kToolRowHeight + 6));
    m_tools->setItemWidget(item, row);
    installActivationFilter(row);
    return row;
}

// Rebuilds all rows from the record. This also renews the toolIndex properties, which is why it
// must run after a tool is removed: the tools behind it have moved up by one.
void KnifePathDragWdg::refreshToolRows()
{
    m_tools->clear();
    if (m_record) {
        const QList<Tool *> tools = m_record->getTools();
        for (int i = 0; i < tools.size(); ++i) {
            // Skipped entries leave gaps in the indexes: with a null in the middle of three tools,
            // the two rows carry toolIndex 0 and 2.
            if (!tools[i])
                continue;
            // The provider of compatible tools may be unset; the row then gets an empty candidate
            // list along with its current tool.
            const QList<Tool> candidates = CutterCmbWgt::compatibleTools()
                                               ? CutterCmbWgt::compatibleTools()(*tools[i])
                                               : QList<Tool>();
            addToolRow(i)->resetCutterList(*tools[i], candidates);
        }
    }
    // Without a tool there is no row to click: the section waits for the dialog's tools
    // rather than show an empty box that does nothing.
    const bool any = m_tools->count() > 0;
    m_toolTitle->setVisible(any);
    m_tools->setVisible(any);
    // Each row takes 30 pixels plus 4 for the list as a whole, so three rows give 94.
    m_tools->setFixedHeight(std::max(1, m_tools->count()) * (kToolRowHeight + 6) + 4);
    updateCardHeight();
}

// Replaces the tool number prefix, taken as everything up to the first closing bracket:
// "[T1]Pocket" has it at index 3, so "Pocket" remains and gets the new prefix. A name without a
// bracket is kept whole. Callers must have checked m_record.
void KnifePathDragWdg::renameWithToolPrefix()
{
    const QString title = m_record->getPathName();
    const int close = title.indexOf(QLatin1Char(']'));
    const QString name = close >= 0 ? title.mid(close + 1) : title;
    m_record->setPathName(m_record->formatToolNumbers() + name);
    setDisplayName(m_record->getPathName());
}

// Replaces the row's tool in the record with a copy of the picked one, after giving it a tool
// number. Until the user has accepted a shared number, the record stays unchanged.
void KnifePathDragWdg::sltCurCutterChanged(CutterCmbWgt *row, const Tool &cutterInfo)
{
    if (!m_record)
        return;
    const int k = row->property("toolIndex").toInt();
    QList<Tool *> tools = m_record->getTools();
    if (k < 0 || k >= tools.size())
        return;
    // Copied by value because the original is deleted below, while the old tool is still needed
    // for numbering and for restoring the row. A null entry counts as a default tool.
    const Tool old = tools[k] ? *tools[k] : Tool();
    auto fresh = std::make_unique<Tool>(cutterInfo);
    QList<Tool *> others = tools;
    // The tool being replaced is left out, so its own number does not count as a clash within this
    // record.
    others.removeAt(k);
    const bool shared = assignToolNumber(allProjectPaths(m_project.projectData()), fresh.get(),
                                         &old, m_record, &others) == 1;
    if (shared && !SectionModals::ask(this, tr("Tips"),
                                         tr("Different tools are using the same tool number. "
                                            "Do you want to continue?"))) {
        // On refusal the row goes back to the old tool, and the unique_ptr frees the new one.
        row->selectCutter(old);
        return;
    }
    delete tools[k];
    tools[k] = fresh.release();
    m_record->setTools(tools);
    row->selectCutter(*tools[k]);
    setPathState(0);
    m_project.setProjectModified(true);
    // Must come after setTools, as the prefix is made from the record's current tools.
    renameWithToolPrefix();
    emit sigToolNumberChanged();
}

void KnifePathDragWdg::sltDeleteCutter(CutterCmbWgt *row)
{
    if (!m_record)
        return;
    const int k = row->property("toolIndex").toInt();
    QList<Tool *> tools = m_record->getTools();
    if (k >= 0 && k < tools.size()) {
        delete tools.takeAt(k);
        m_record->setTools(tools);
    }
    // The toolpath was made with the removed tool.
    setPathState(0);
    m_project.setProjectModified(true);
    renameWithToolPrefix();
    refreshToolRows();
}

// Keeps the record's state and the button icon together; without a record only the icon changes.
void KnifePathDragWdg::setPathState(int state)
{
    if (m_record)
        m_record->setPathState(state);
    m_apply->setIcon(QIcon(stateIcon(state)));
}

// The collapsed card is just the 38 pixel header; expanded, the body's size hint is added, so a
// hint of 120 gives 158. The minimum height is compared too, so that the height gets fixed even if
// the widget already happens to have that size. The signal is sent only when something was set.
void KnifePathDragWdg::updateCardHeight()
{
    int height = kHeaderHeight;
    if (!m_collapsed)
        height += m_body->sizeHint().height();
    if (!m_collapsed)
        m_expandedHeight = height;
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
        emit sigHeightChanged(QSize(width(), height));
    }
}

void KnifePathDragWdg::sltChangDisplayState(bool state)
{
    m_show->setChecked(state);
    m_show->setToolTip(state ? tr("hide the path") : tr("show the path"));
    if (!m_record)
        return;
    m_record->setShowState(state);
    std::vector<int> indices;
    const int tools = m_record->getTools().size();
    // Lists the index of every tool, so three tools give 0, 1, 2. A record without tools still
    // sends index 0, so the receiver does not get an empty list.
    for (int i = 0; i < std::max(1, tools); ++i)
        indices.push_back(i);
    emit sigIsShowCutterPath(m_record->getId(), indices, state);
}

void KnifePathDragWdg::sltChangExpandState(bool expand)
{
    setCollapsed(!expand);
}

void KnifePathDragWdg::connectChooser()
{
    connect(m_chooser, &ChooseObjBtnWgt::sigStartChooseObj, this,
            [this](const std::vector<std::string> &ids, QWidget *widget, int type) {
                emit sigStartChooseObj(ids, widget, type);
            });
    // Matching by diameter and depth applies to 3D drilling and 3D threading only; for other types
    // a switch change is ignored. The changed switch is written to the chooser first, since both
    // are then read back from it for the feature cache, which may be absent.
    const auto holeOptions = [this](bool diameter, bool on) {
        if (!m_record || (m_record->getType() != PathType::kDrill3D &&
                          m_record->getType() != PathType::kThread3D))
            return;
        if (diameter)
            m_chooser->setSameDiameter(on);
        else
            m_chooser->setSameDepth(on);
        if (features::FeatureCache *cache = selection::sceneFeatureCache())
            cache->setMatchSwitches(m_chooser->sameDiameterChecked(), m_chooser->sameDepthChecked(),
                                    false);
    };
    connect(m_chooser, &ChooseObjBtnWgt::sigSameDiameterChanged, this,
            [holeOptions](bool on) { holeOptions(true, on); });
    connect(m_chooser, &ChooseObjBtnWgt::sigSameDepthChanged, this,
            [holeOptions](bool on) { holeOptions(false, on); });
    // The details open only for an operation with objects to work on.
    connect(m_chooser, &ChooseObjBtnWgt::sigEndChooseObj, this, [this](bool contour) {
        emit sigEndChooseObj(contour);
        // Delayed to the next pass of the event loop, so that the chooser's count is read after
        // the current signal has been handled. With the card as context, the call is dropped if
        // the card is gone by then.
        QTimer::singleShot(0, this, [this] { refreshDetailEnabled(); });
    });
    connect(m_chooser, &ChooseObjBtnWgt::sigClearChooseObjs, this, [this] {
        emit sigClearChooseObj();
        m_detail->setEnabled(false);
    });
    connect(m_chooser, &ChooseObjBtnWgt::sigGenerateContour, this,
            &KnifePathDragWdg::sigGenerateContour);
    connect(m_chooser, &ChooseObjBtnWgt::sigClearContour, this,
            &KnifePathDragWdg::sigClearContour);
    connect(m_chooser, &ChooseObjBtnWgt::sigCloseChooseDlg, this, [this] {
        emit sigCloseChooseDlg();
        QTimer::singleShot(0, this, [this] { refreshDetailEnabled(); });
    });
    connect(m_chooser, &ChooseObjBtnWgt::sigEnableMenuList, this,
            &KnifePathDragWdg::sigEnableMenuList);
}

void KnifePathDragWdg::endChooseObj(const std::vector<std::string> &lstObjID, int nCount,
                                    bool bEnd)
{
    // Has to be compared before the chooser takes the new list. The order counts as well: the same
    // ids in another order reset the path state and mark the project modified.
    if (m_chooser->selectedObjectIds() != lstObjID) {
        setPathState(0);
        m_project.setProjectModified(true);
    }
    m_chooser->setChooseObjList(lstObjID, nCount, bEnd);
    refreshDetailEnabled();
}

void KnifePathDragWdg::refreshDetailEnabled()
{
    m_detail->setEnabled(m_chooser->chosenCount() > 0);
}
