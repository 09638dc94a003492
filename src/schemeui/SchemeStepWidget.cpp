/*
 * Builds the side-panel page of one scheme step: a heading, picture and text chosen by the step's
 * type, an add button, and a list of item editors. A numeric type, a finishing flag and the
 * project kind decide what headerFor shows and which editor makeItem builds. createItem puts each
 * new editor into a list row, passes its signals on as the page's own and makes it the active
 * item. Deleting goes through sltDeleteListItem, which renumbers the rows that stay, so titles,
 * rows and m_nextNumber keep in step. Dynamic properties on the items carry their state, and the
 * event filter uses one of them to find the item that was pressed.
 */
#include "SchemeStepWidget.h"

#include "BasePathItemWgt.h"
#include "internal/Contour2DSchemeItemWgt.h"
#include "internal/Chamfer2DSchemeItemWgt.h"
#include "internal/Chamfer3DSchemeItemWgt.h"
#include "internal/Contour3DSchemeItemWgt.h"
#include "Drill2DSchemeItemWgt.h"
#include "Drill3DSchemeItemWgt.h"
#include "internal/ImagePulseHighlighter.h"
#include "internal/LaserSchemeItems.h"
#include "ObjectChooserRow.h"
#include "internal/Pocket2DSchemeItemWgt.h"
#include "Pocket3DSchemeItemWgt.h"
#include "SchemeItemFrame.h"
#include "internal/Thread2DSchemeItemWgt.h"
#include "internal/Thread3DSchemeItemWgt.h"
#include "CNC3DSchemeServices.h"

#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <toolrec/ToolFilter.h>
#include <widgets/BaseDragDropListWidget.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Must equal the context written in each QT_TRANSLATE_NOOP of headerFor: translated() looks the
// texts up under this name, and a mismatch would leave them in English.
constexpr char kContext[] = "SchemeStepWidget";
// The property that marks the outermost widget of an item. createItem sets it and eventFilter
// climbs the parents until it meets it.
constexpr char kSchemeItem[] = "schemeItem";
constexpr char kCollapsed[] = "collapsed";
// True on one item and false on the others once setActiveItem has run. A changed value needs a
// repolish before style sheet rules that test it take effect.
constexpr char kActive[] = "active";
// The two stage names are handed to the items as their mode: through setMode for type 7, through
// strMode for the BasePathItemWgt items.
constexpr char kStageRoughing[] = "roughing";
constexpr char kStageFinishing[] = "finishing";

// The texts of one step as untranslated literals. They are plain pointers to static strings, so a
// StepHeader can be returned and copied freely; translated() turns each text into the user's
// language when it is shown.
struct StepHeader
{
    const char *name;
    const char *button;
    const char *picture;
    const char *detail;
};

// Picks the texts by type. The finishing flag matters for types 6 and 7 alone and the kind for
// type 8 alone; the other types show the same header whatever the two say.
StepHeader headerFor(int type, bool finishing, int kind)
{
    // QT_TRANSLATE_NOOP only marks a literal for the translation tools and yields it unchanged, so
    // these tables hold source texts whatever the language is.
    switch (type) {
    case 0:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Pockets"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Pocket Path"),
                ":/images/PathImage/2D_Pocket.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                  "Machine the interior areas of selected closed shapes. You can "
                                  "create multiple pocket toolpaths and assign different tools, "
                                  "cutting depths, and other parameters to each shape.")};
    case 1:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Contours"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Contour Path"),
                ":/images/PathImage/2D_Contour.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                  "Machine along the contours of selected shapes. You can create "
                                  "multiple contour toolpaths and configure the tool, cutting "
                                  "depth, and other machining parameters for each shape.")};
    case 2:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Holes"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Hole Path"),
                ":/images/PathImage/2D_Drilling.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                  "Drill selected circular features. You can create multiple "
                                  "drilling toolpaths and configure the tool, hole depth, and "
                                  "other machining parameters for each hole.")};
    case 3:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Laser Image"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Laser Image Path"),
                ":/images/PathImage/Laser_Image.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Select one or more images to "
                                                      "automatically generate laser engraving "
                                                      "toolpaths.")};
    case 4:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Laser Vector"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Laser Vector Path"),
                ":/images/PathImage/Laser_Vector.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Select one or more vector shapes to "
                                                      "automatically generate laser vector "
                                                      "toolpaths.")};
    case 6:
        return finishing
                   ? StepHeader{QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Finishing"),
                                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Finishing Path"),
                                ":/images/PathImage/3D_Relief.png",
                                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                                  "Select one or more 3D relief models to "
                                                  "automatically generate finishing toolpaths.")}
                   : StepHeader{QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Roughing"),
                                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Roughing Path"),
                                ":/images/PathImage/3D_Relief.png",
                                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                                  "Select one or more 3D relief models to "
                                                  "automatically generate roughing toolpaths.")};
    case 7:
        return finishing
                   ? StepHeader{QT_TRANSLATE_NOOP("SchemeStepWidget", "3D Finishing"),
                                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add 3D Finishing Path"),
                                ":/images/PathImage/3D_PocketFinishing.png",
                                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                                  "Select one or more 3D slopes/curves surfaces "
                                                  "to generate 3D finishing toolpaths and "
                                                  "improve the surface quality of slopes and "
                                                  "curved surfaces.")}
                   : StepHeader{QT_TRANSLATE_NOOP("SchemeStepWidget", "3D Roughing"),
                                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add 3D Roughing Path"),
                                ":/images/PathImage/3D_PocketRough.png",
                                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                                  "Select one or more 3D bodies to generate 3D "
                                                  "roughing toolpaths, leaving stock on sloped "
                                                  "and curved surfaces for finishing.")};
    // Both variants share name, button and, with that, their translations; the picture and the
    // detail text tell a relief contour from one around a 3D body.
    case 8:
        return kind == Scheme3DRelief
                   ? StepHeader{QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Contours"),
                                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Contour Path"),
                                ":/images/PathImage/3D_ReliefContour.png",
                                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                                  "Select one or more 3D relief models to "
                                                  "automatically generate outer contour cutting "
                                                  "toolpaths.")}
                   : StepHeader{QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Contours"),
                                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Contour Path"),
                                ":/images/PathImage/3D_Contour.png",
                                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                                  "Select one or more 3D bodies to "
                                                  "automatically generate outer contour "
                                                  "toolpaths.")};
    case 9:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Threads"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Thread Path"),
                ":/images/PathImage/2D_Thread.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                  "Machine threads on selected circular features, with the option "
                                  "to create pilot holes beforehand. You can create multiple "
                                  "thread toolpaths and configure the thread specifications, "
                                  "tools for each one.")};
    case 10:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Holes"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Hole Path"),
                ":/images/PathImage/3D_Drilling.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                  "Select one or more holes to generate drilling toolpaths. Holes "
                                  "smaller than 3.2 mm in diameter must be machined in this step, "
                                  "as they will be ignored in later steps.")};
    case 12:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "Create Threads"),
                QT_TRANSLATE_NOOP("SchemeStepWidget", "Add Thread Path"),
                ":/images/PathImage/3D_Thread.png",
                QT_TRANSLATE_NOOP("SchemeStepWidget",
                                  "Select one or more holes for thread milling, with the option "
                                  "to drill pilot holes first. You can create multiple "
                                  "thread-milling toolpaths and set the thread size, tool, and "
                                  "machining parameters for each.")};
    // The empty button and detail strings are valid entries: translated() makes empty texts of
    // them.
    case 13:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "2D Chamfer"), "",
                ":/images/PathImage/2D_Chamfer.png", ""};
    case 14:
        return {QT_TRANSLATE_NOOP("SchemeStepWidget", "3D Chamfer"), "",
                ":/images/PathImage/3D_Chamfer.png", ""};
    // A type without a case, such as 5 or 11, gets a page with no texts and the 2D chamfer picture
    // instead of an error.
    default:
        return {"", "", ":/images/PathImage/2D_Chamfer.png", ""};
    }
}

QString translated(const char *text)
{
    // Empty entries skip the lookup and stay empty. The pointer itself must not be null, as its
    // first character is read.
    return *text ? QCoreApplication::translate(kContext, text) : QString();
}

// Qt does not re-evaluate style sheet rules when a dynamic property changes, so the style is taken
// off and put on again. The children are done too, since a rule for a child can depend on the
// property of the item around it.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
    widget->update();
}

} // namespace

// The step's configuration is copied into members here, with `variant` becoming the finishing
// flag. The preset objects are kept for the items that makeItem builds later; the page itself
// starts with an empty list.
SchemeStepWidget::SchemeStepWidget(ProjectManager &project, const SchemeStepConfig &info,
                                   QWidget *parent)
    : QWidget(parent), m_project(project), m_kind(info.schemeType), m_type(info.pathType),
      m_finishing(info.variant), m_defaultObjectIds(info.presetObjectIds),
      m_defaultObjectCount(info.presetCount)
{
    setObjectName(QStringLiteral("SchemeStepWidget"));
    resize(388, 644);
    setWindowTitle(tr("Form"));
    setAttribute(Qt::WA_StyledBackground);
    auto *verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    // A margin of -1 is not a size: it leaves that side to the default, which for this top layout
    // is the style's own margin.
    verticalLayout_3->setContentsMargins(4, 16, 4, -1);
    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(13, -1, -1, -1);
    // The label is made without a parent; it gets one when its layout becomes part of the page's
    // layout. Its text is a placeholder until applyStepHeader runs, as are those of the detail
    // label and the button.
    lblSchemeStepName = new QLabel(tr("TextLabel"));
    lblSchemeStepName->setObjectName(QStringLiteral("lblSchemeStepName"));
    lblSchemeStepName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lblSchemeStepName->setFixedHeight(24);
    lblSchemeStepName->setMargin(0);
    verticalLayout->addWidget(lblSchemeStepName);
    verticalLayout_3->addLayout(verticalLayout);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setMinimumHeight(1);
    verticalLayout_3->addWidget(line);
    auto *verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(13, -1, 13, -1);
    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(3, 9, 3, -1);
    horizontalLayout_2->addStretch();
    lblSchemeStepImage = new QLabel;
    lblSchemeStepImage->setObjectName(QStringLiteral("lblSchemeStepImage"));
    lblSchemeStepImage->setFixedSize(284, 160);
    horizontalLayout_2->addWidget(lblSchemeStepImage);
    horizontalLayout_2->addStretch();
    verticalLayout_2->addLayout(horizontalLayout_2);
    lblSchemeStepDetail = new QLabel(tr("detail："));
    lblSchemeStepDetail->setObjectName(QStringLiteral("lblSchemeStepDetail"));
    lblSchemeStepDetail->setMinimumHeight(30);
    lblSchemeStepDetail->setWordWrap(true);
    verticalLayout_2->addWidget(lblSchemeStepDetail);
    btnTxtAddPath = new QPushButton(tr("Add Path"));
    btnTxtAddPath->setObjectName(QStringLiteral("btnTxtAddPath"));
    btnTxtAddPath->setFixedHeight(32);
    verticalLayout_2->addWidget(btnTxtAddPath);
    verticalLayout_3->addLayout(verticalLayout_2);
    listWidget = new BaseDragDropListWidget;
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setStyleSheet(QString());
    verticalLayout_3->addWidget(listWidget);
    connect(btnTxtAddPath, &QPushButton::clicked, this,
            &SchemeStepWidget::on_btnTxtAddPath_clicked);

    // Has to come after all the widgets are made: it writes to the three labels, the button and
    // the list without checking them.
    applyStepHeader();
    listWidget->verticalScrollBar()->setSingleStep(10);
    // Items are numbered by their row, and here the numbers are redone only after a deletion.
    // Moving rows by drag would leave the titles out of order.
    listWidget->setDragDropEnabled(false);
}

SchemeStepWidget::~SchemeStepWidget()
{
    // The label being pulsed is a child of the page and is deleted only after this body, by the
    // base class. Stopping here ends the effect while its target still exists.
    if (m_highlighter)
        m_highlighter->stop();
}

// Can run again at any time: each call replaces the texts and the picture from the type, flag and
// kind, and touches no items.
void SchemeStepWidget::applyStepHeader()
{
    const StepHeader header = headerFor(m_type, m_finishing, m_kind);
    lblSchemeStepName->setText(translated(header.name));
    btnTxtAddPath->setText(translated(header.button));
    lblSchemeStepDetail->setText(translated(header.detail));
    // border-image stretches the picture over the whole label, so pictures of other proportions
    // than 284 by 160 are distorted rather than cropped.
    lblSchemeStepImage->setStyleSheet(
        QStringLiteral("border-image: url(%1); background: transparent; border-radius: 8px;")
            .arg(QLatin1String(header.picture)));
    // A step whose picture is not shipped would open on an empty frame above its text.
    lblSchemeStepImage->setHidden(!QFile::exists(QLatin1String(header.picture)));
    listWidget->setSpacing(8);
}

QString SchemeStepWidget::stepName() const
{
    return lblSchemeStepName->text();
}

// The types whose items do not depend on the project kind. Types that have items in certain kinds
// only are left to the overload that takes the kind.
bool SchemeStepWidget::hasItems(int type)
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 4 || type == 6 ||
           type == 9;
}

// Adds the types bound to a kind. Type 8, for example, is true for Scheme3DRelief and Scheme3DCNC
// but false for Scheme2DCNC, while type 0 is true for every kind through the first overload.
bool SchemeStepWidget::hasItems(int type, int kind)
{
    return hasItems(type) || (kind == Scheme3DRelief && type == 8) ||
           (kind == Scheme3DCNC && (type == 7 || type == 8 || type == 10 || type == 12));
}

// Maps the step's type, and for some types the kind, to an item class. Null means that this step
// can take no (further) item; createItem passes that on and the add button then does nothing. The
// item gets no signals or row here, that is createItem's part.
SchemeItemFrame *SchemeStepWidget::makeItem(const QString &number)
{
    // The preset objects go to the items that work on whole shapes or models. Items that want
    // faces or contours picked by hand are given a count of 0 and an empty list instead.
    const std::vector<std::string> &ids = m_defaultObjectIds;
    const int &count = m_defaultObjectCount;
    switch (m_type) {
    case 0:
        return new Pocket2DSchemeItemWgt(m_project, tr("2D Pocket-") + number, count, ids, {},
                                         this);
    case 2:
        return new Drill2DSchemeItemWgt(m_project, tr("2D Drilling-") + number, count, ids, {},
                                        this);
    case 1:
        return new Contour2DSchemeItemWgt(m_project, tr("2D Contour-") + number, count, ids, {},
                                          this);
    case 9:
        return new Thread2DSchemeItemWgt(m_project, tr("2D Thread-") + number, count, ids, {},
                                         this);
    case 3:
        return new LaserImageSchemeItemWgt(m_project, tr("Laser Image-") + number, count, ids,
                                           this);
    case 4:
        return new LaserVectorSchemeItemWgt(m_project, tr("Laser Vector-") + number, count, ids,
                                            this);
    // Both relief stages use one class and differ in title only at this point; prepareReliefItem
    // sets the mode once the item is in the list.
    case 6:
        return new BasePathItemWgt(m_project,
                                   m_finishing ? tr("3D Relief Finishing-") + number
                                               : tr("3D Relief Rough-") + number,
                                   count, ids, {}, this);
    case 7: {
        if (m_kind != Scheme3DCNC)
            return nullptr;
        // One roughing pass covers the whole body; finishing passes pick their own faces.
        if (!m_finishing && listWidget->count() > 0)
            return nullptr;
        // Statics rather than temporaries, so both conditional expressions below yield references
        // to objects that outlive the call, without copying the id list.
        static const std::vector<std::string> none;
        static const int zero = 0;
        auto *pocket = new Pocket3DSchemeItemWgt(
            m_project, (m_finishing ? tr("3D Finishing-") : tr("3D Roughing-")) + number,
            m_finishing ? zero : count, m_finishing ? none : ids, QString(), this);
        // The title alone does not tell the item its stage; it is set before the item reaches the
        // list or any signal is connected.
        pocket->setMode(QLatin1String(m_finishing ? kStageFinishing : kStageRoughing));
        return pocket;
    }
    case 10:
        // Hole items start empty: their holes are chosen as faces.
        if (m_kind == Scheme3DCNC)
            return new Drill3DSchemeItemWgt(m_project, tr("3D Drill-") + number, 0, {}, QString(),
                                            this);
        return nullptr;
    case 12:
        if (m_kind == Scheme3DCNC)
            return new Thread3DSchemeItemWgt(m_project, tr("3D Thread-") + number, 0, {}, QString(),
                                             QString(), this);
        return nullptr;
    // One type, two editors: a relief contour starts with the preset models and is set up by
    // prepareReliefItem, a contour of a 3D body starts with nothing chosen. Any other kind gets no
    // item.
    case 8:
        if (m_kind == Scheme3DRelief)
            return new BasePathItemWgt(m_project, tr("3D Contour-") + number, count, ids, {}, this);
        if (m_kind == Scheme3DCNC)
            return new Contour3DSchemeItemWgt(m_project, tr("3D Contour-") + number, 0, {},
                                              QString(), this);
        return nullptr;
    case 13:
        if (m_kind == Scheme2DCNC)
            return new Chamfer2DSchemeItemWgt(m_project, tr("2D Chamfer-") + number, count, ids, {},
                                              this);
        return nullptr;
    case 14:
        if (m_kind == Scheme3DCNC)
            return new Chamfer3DSchemeItemWgt(m_project, tr("3D Chamfer-") + number, 0, {},
                                              QString(), this);
        return nullptr;
    default:
        // The other operations' items are not part of the scheme steps yet.
        return nullptr;
    }
}

// Makes an item and appends it as the last row. Returns null, with the list and the numbering
// unchanged, when makeItem has nothing to give. It does not mark the project modified; the add
// button's slot does that itself.
SchemeItemFrame *SchemeStepWidget::createItem()
{
    // The number is only used up at the end of the method, after the item was made, so a refused
    // item leaves no gap in the titles.
    SchemeItemFrame *item = makeItem(QString::number(m_nextNumber));
    if (!item)
        return nullptr;
    connect(item, &SchemeItemFrame::sigDeleteWdg, this, &SchemeStepWidget::sltDeleteListItem);
    connect(item, &SchemeItemFrame::sigHeightChanged, this,
            &SchemeStepWidget::sltChangeItemHeight);
    connect(item, &SchemeItemFrame::sigStartChooseObj, this,
            &SchemeStepWidget::sigStartChooseObj);
    connect(item, &SchemeItemFrame::sigEndChooseObj, this, &SchemeStepWidget::sigEndChooseObj);
    connect(item, &SchemeItemFrame::sigClearChooseObj, this,
            &SchemeStepWidget::sigClearChooseObj);
    connect(item, &SchemeItemFrame::sigEnableMenuList, this,
            &SchemeStepWidget::sigEnableMenuList);
    // These two classes name their contour signals differently from the page, so they are passed
    // on under the page's names. A chamfer item passes on three of the four: it has no request
    // here to hide preview contours.
    if (auto *contour3d = qobject_cast<Contour3DSchemeItemWgt *>(item)) {
        connect(contour3d, &Contour3DSchemeItemWgt::sigGenerateContourForPath, this,
                &SchemeStepWidget::sigGenerateContour);
        connect(contour3d, &Contour3DSchemeItemWgt::sigClearContourForPath, this,
                &SchemeStepWidget::sigClearContour);
        connect(contour3d, &Contour3DSchemeItemWgt::sigCloseChooseDlgForPath, this,
                &SchemeStepWidget::sigCloseChooseDlg);
        connect(contour3d, &Contour3DSchemeItemWgt::sigRequestHideSchemePreviewContours, this,
                &SchemeStepWidget::sigHideSchemePreviewContours);
    }
    if (auto *chamfer3d = qobject_cast<Chamfer3DSchemeItemWgt *>(item)) {
        connect(chamfer3d, &Chamfer3DSchemeItemWgt::sigGenerateContourForPath, this,
                &SchemeStepWidget::sigGenerateContour);
        connect(chamfer3d, &Chamfer3DSchemeItemWgt::sigClearContourForPath, this,
                &SchemeStepWidget::sigClearContour);
        connect(chamfer3d, &Chamfer3DSchemeItemWgt::sigCloseChooseDlgForPath, this,
                &SchemeStepWidget::sigCloseChooseDlg);
    }
    // A plain QWidget subclass paints no style sheet background unless this attribute is set; the
    // inner widget named "widget" needs it for the same reason.
    item->setAttribute(Qt::WA_StyledBackground);
    if (auto *body = item->findChild<QWidget *>(QStringLiteral("widget")))
        body->setAttribute(Qt::WA_StyledBackground);
    item->setProperty(kSchemeItem, true);
    item->setProperty(kCollapsed, false);
    auto *row = new QListWidgetItem;
    // A first guess from the size before layout. refreshItemHeights, queued below, replaces it by
    // the real size hint.
    row->setSizeHint(item->size());
    row->setFlags(row->flags() | Qt::ItemIsDragEnabled);
    // The row must be in the list before setItemWidget, which finds the place by the row's index.
    // From then on the list owns the item widget, although it was made with the page as parent.
    listWidget->addItem(row);
    listWidget->setItemWidget(row, item);
    // Mouse presses go to the innermost widget, so watching the item alone would miss clicks on
    // its fields. The filter is put on every child that exists now.
    item->installEventFilter(this);
    for (QWidget *child : item->findChildren<QWidget *>())
        child->installEventFilter(this);
    // The new item is already the last row, so the one before it is at count - 2. For the first
    // item that is 1 - 2 = -1, which itemAt answers with null, and prepareReliefItem then has
    // nothing to copy.
    auto *last = qobject_cast<BasePathItemWgt *>(itemAt(listWidget->count() - 2));
    setActiveItem(item);
    ++m_nextNumber;
    if (auto *relief = qobject_cast<BasePathItemWgt *>(item))
        prepareReliefItem(relief, last);
    // Waits for the event loop, as the new widgets have not been laid out yet and would report
    // wrong heights. With the page as context the call is dropped if the page goes first.
    QTimer::singleShot(0, this, &SchemeStepWidget::refreshItemHeights);
    return item;
}

// Gives a new relief item its mode and its first tools. `last` is the item in the row above, or
// null when there is none or it is of another class.
void SchemeStepWidget::prepareReliefItem(BasePathItemWgt *item, BasePathItemWgt *last)
{
    const auto copyLast = [item, last] {
        if (!last)
            return;
        item->setToolChoices(last->toolChoices());
        item->selectTools(last->tools());
    };
    // Finishing returns before the m_restoring check, so it takes over the tools above it even
    // while that flag is set, and it asks for no recommendation.
    if (m_type == 6 && m_finishing) {
        // A new finishing pass goes on with the tools of the pass before it.
        copyLast();
        item->strMode = QLatin1String(kStageFinishing);
        return;
    }
    item->strMode = QLatin1String(kStageRoughing);
    // While the flag is set, a roughing or contour item gets its mode but neither recommended nor
    // copied tools.
    if (m_restoring)
        return;
    // Recommending is tied to objects being chosen; an item that starts empty keeps its tools
    // unset here.
    if (item->chooser()->chosenCount() > 0)
        item->recommendTools(0, nullptr);
    // Runs after the recommendation on purpose of order: the tools of the contour above replace
    // the recommended ones, and the first contour, with nothing above it, keeps the
    // recommendation.
    if (m_type == 8)
        copyLast();
}

int SchemeStepWidget::itemCount() const
{
    return listWidget->count();
}

// Null for a row outside the list, so callers may pass count - 2 or the like without checking, and
// also for a row whose widget is not a SchemeItemFrame.
SchemeItemFrame *SchemeStepWidget::itemAt(int row) const
{
    if (row < 0 || row >= listWidget->count())
        return nullptr;
    return qobject_cast<SchemeItemFrame *>(listWidget->itemWidget(listWidget->item(row)));
}

// Searches by widget instead of keeping the row in the item, because rows shift with each
// deletion. Null when the widget is not in the list.
QListWidgetItem *SchemeStepWidget::rowOf(const QWidget *item) const
{
    for (int i = 0; i < listWidget->count(); ++i)
        if (listWidget->itemWidget(listWidget->item(i)) == item)
            return listWidget->item(i);
    return nullptr;
}

void SchemeStepWidget::on_btnTxtAddPath_clicked()
{
    // Sent before the item is made, and so also when no item comes of it.
    if (m_type == 8)
        emit sigHideSchemePreviewContours();
    SchemeItemFrame *item = createItem();
    if (!item)
        return;
    m_project.setProjectModified(true);
    // The other kinds, the relief ones among them, leave the choice of objects to the user's own
    // click.
    if (m_kind == Scheme2DCNC || m_kind == Scheme2DLaser || m_kind == Scheme3DCNC) {
        // A new item asks for its objects at once.
        QTimer::singleShot(0, item, [item] {
            if (auto *chooser = item->findChild<ObjectChooserRow *>(QStringLiteral("wgtChooseObj")))
                chooser->startChoose();
        });
    }
}

// Takes out one row without asking. The row must exist, as it is not checked, and neither
// numbering nor active item is updated; clearItems sees to the number itself.
void SchemeStepWidget::removeRow(int row)
{
    QListWidgetItem *entry = listWidget->item(row);
    QWidget *widget = listWidget->itemWidget(entry);
    listWidget->setItemWidget(entry, nullptr);
    delete listWidget->takeItem(row);
    if (widget)
        widget->deleteLater();
}

// Works on the item that sent the signal, so it has to be reached through the connection; a direct
// call finds no sender and returns.
void SchemeStepWidget::sltDeleteListItem()
{
    auto *item = qobject_cast<QWidget *>(sender());
    if (!item)
        return;
    // A relief finishing step keeps its last item. The check comes before the question, so the
    // user is not asked about a deletion that will be refused.
    if (m_type == 6 && m_kind == Scheme3DRelief && m_finishing && listWidget->count() == 1) {
        SectionModals::warn(this, tr("error"), tr("At least one toolpath is required!"));
        return;
    }
    if (!SectionModals::ask(nullptr, tr("Tip"),
                            tr("This action cannot be undone. Are you sure you want to delete?")))
        return;
    // Told while the item is still whole and in its row, and only after the user agreed.
    if (auto *frame = qobject_cast<SchemeItemFrame *>(item))
        frame->removalConfirmed();
    int removed = -1;
    // The row is looked up after the question was answered. If the item is no longer in the list,
    // `removed` stays -1 and the active item is left as it is.
    for (int i = 0; i < listWidget->count(); ++i) {
        if (listWidget->itemWidget(listWidget->item(i)) == item) {
            listWidget->setItemWidget(listWidget->item(i), nullptr);
            // takeItem hands the row over to the caller, which has to delete it.
            delete listWidget->takeItem(i);
            // Deferred, because this slot runs inside a signal of that very item; deleting it at
            // once would return into a destroyed object.
            item->deleteLater();
            removed = i;
            break;
        }
    }
    // The item that moved up into the freed row becomes active, or the new last one. Removing row
    // 2 of three leaves two rows, and min(2, 1) picks row 1.
    if (listWidget->count() == 0)
        m_nextNumber = 1;
    else if (removed >= 0)
        setActiveItem(listWidget->itemWidget(
            listWidget->item(std::min(removed, listWidget->count() - 1))));
    renumberItems();
    m_project.setProjectModified(true);
}

// Makes the numbers in the titles follow the rows again, from 1 without gaps, and sets the number
// for the next item.
void SchemeStepWidget::renumberItems()
{
    // Splits a title at its last dash when only digits follow: "2D Pocket-3" gives "2D Pocket-"
    // and "3". Any other title does not match and is left alone.
    static const QRegularExpression pattern(QStringLiteral("^(.*-)(\\d+)$"));
    for (int r = 0; r < listWidget->count(); ++r) {
        QWidget *widget = listWidget->itemWidget(listWidget->item(r));
        if (!widget)
            continue;
        auto *header =
            widget->findChild<PathControlHeaderWgt *>(QStringLiteral("widget_knifePathContr"));
        if (!header)
            continue;
        const QRegularExpressionMatch match = pattern.match(header->title());
        if (!match.hasMatch())
            continue;
        // The number is the row, not a count of matching titles. With an unmatched title in row 0,
        // the item in row 1 still becomes "-2".
        const QString name = match.captured(1) + QString::number(r + 1);
        header->setTitle(name);
        // The item's own name is kept equal to the title in its header.
        if (auto *item = qobject_cast<SchemeItemFrame *>(widget))
            item->strItemName = name;
    }
    // Counts all rows, those skipped above included. Three rows give 4; an empty list gives 1.
    m_nextNumber = listWidget->count() + 1;
}

// Makes one item active and all the others inactive. An item that is not in the list, or null,
// leaves none active.
void SchemeStepWidget::setActiveItem(QWidget *item)
{
    for (int i = 0; i < listWidget->count(); ++i) {
        QWidget *widget = listWidget->itemWidget(listWidget->item(i));
        if (!widget)
            continue;
        const bool active = widget == item;
        // Skips items whose state does not change, since a repolish goes through all their
        // children. A new item has no such property yet: it reads as false too, so isValid is
        // needed to have it written and styled the first time.
        if (widget->property(kActive).toBool() == active && widget->property(kActive).isValid())
            continue;
        widget->setProperty(kActive, active);
        repolish(widget);
    }
}

// Only observes: the base call returns false, so the press still reaches the widget that was
// clicked.
bool SchemeStepWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Climbs from the pressed widget to the first one marked as an item. If none is marked up
        // to the window, nothing changes.
        for (auto *w = qobject_cast<QWidget *>(watched); w; w = w->parentWidget()) {
            if (w->property(kSchemeItem).toBool()) {
                setActiveItem(w);
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Makes the item of a row active and scrolls it to the top. Returns false, changing nothing, when
// the row does not exist or holds no widget.
bool SchemeStepWidget::selectItem(int row)
{
    if (row < 0 || row >= listWidget->count())
        return false;
    QWidget *widget = listWidget->itemWidget(listWidget->item(row));
    if (!widget)
        return false;
    setActiveItem(widget);
    listWidget->scrollToItem(listWidget->item(row), QAbstractItemView::PositionAtTop);
    return true;
}

// Takes only the height from the signal; the row keeps its width. Signals from a widget that is
// not in the list are ignored.
void SchemeStepWidget::sltChangeItemHeight(QSize changgeSize)
{
    auto *item = qobject_cast<QWidget *>(sender());
    QListWidgetItem *row = item ? rowOf(item) : nullptr;
    if (!row)
        return;
    row->setSizeHint(QSize(row->sizeHint().width(), changgeSize.height()));
    listWidget->updateGeometry();
}

// Sets each row to the size its widget asks for now; a list row does not follow its widget by
// itself.
void SchemeStepWidget::refreshItemHeights()
{
    for (int i = 0; i < listWidget->count(); ++i) {
        QListWidgetItem *row = listWidget->item(i);
        QWidget *widget = listWidget->itemWidget(row);
        if (!widget)
            continue;
        // Lets the widget settle to its content before its hint is read.
        widget->adjustSize();
        const QSize hint = widget->sizeHint();
        if (hint.isValid() && hint != row->sizeHint())
            row->setSizeHint(hint);
    }
    listWidget->updateGeometry();
    listWidget->viewport()->update();
    listWidget->update();
    // Goes to the end, where createItem has just put the new item. Without a visible scroll bar
    // all rows fit and there is nothing to scroll.
    if (listWidget->verticalScrollBar()->isVisible())
        listWidget->verticalScrollBar()->setValue(listWidget->verticalScrollBar()->maximum());
}

// Empties the step without a question and without the rule that a relief finishing step keeps one
// item. The items do not get removalConfirmed, and the project counts as modified even if the list
// was empty.
void SchemeStepWidget::clearItems()
{
    while (listWidget->count() > 0)
        removeRow(0);
    listWidget->clear();
    m_nextNumber = 1;
    m_project.setProjectModified(true);
}

int SchemeStepWidget::schemeKind() const
{
    return m_kind;
}

// Only for type 7 does the stage have to match, as roughing and finishing are told apart there.
// For the others the flag is ignored: isStep(6, true) holds on either relief page.
bool SchemeStepWidget::isStep(int type, bool finishing) const
{
    return type == m_type && (type != 7 || finishing == m_finishing);
}

// Read by makeItem when it builds an item, so it has to be set before the items that should start
// with these objects are made. The items already in the list are not called.
void SchemeStepWidget::setDefaultSelection(const std::vector<std::string> &ids, int count)
{
    m_defaultObjectIds = ids;
    m_defaultObjectCount = count;
}

void SchemeStepWidget::pulseStepImage()
{
    if (!lblSchemeStepImage)
        return;
    // Made on first use and kept for later pulses; the destructor stops it.
    if (!m_highlighter)
        m_highlighter = new ImagePulseHighlighter(this);
    m_highlighter->highlight(lblSchemeStepImage, this);
}

// Has each item work out its tool suggestions anew. The item classes share no common call for
// this, so the first matching class decides; an item of none of them, such as a laser item, is
// passed over.
void SchemeStepWidget::refreshRecommendations()
{
    // Tools added to the library since the last recommendation are seen.
    ToolFilter::clearCache();
    for (int i = 0; i < listWidget->count(); ++i) {
        SchemeItemFrame *item = itemAt(i);
        if (auto *pocket = qobject_cast<Pocket2DSchemeItemWgt *>(item))
            pocket->refreshRecommendations();
        else if (auto *drill = qobject_cast<Drill2DSchemeItemWgt *>(item))
            drill->refreshRecommendations();
        else if (auto *thread = qobject_cast<Thread2DSchemeItemWgt *>(item))
            thread->refreshRecommendations();
        else if (auto *contour = qobject_cast<Contour2DSchemeItemWgt *>(item))
            contour->refreshRecommendations();
        else if (auto *pocket3d = qobject_cast<Pocket3DSchemeItemWgt *>(item))
            pocket3d->refreshRecommendations();
        else if (auto *contour3d = qobject_cast<Contour3DSchemeItemWgt *>(item))
            contour3d->refreshRecommendation();
        else if (auto *chamfer2d = qobject_cast<Chamfer2DSchemeItemWgt *>(item))
            chamfer2d->updateRecommendation();
        else if (auto *drill3d = qobject_cast<Drill3DSchemeItemWgt *>(item))
            drill3d->refreshRecommendations();
        else if (auto *thread3d = qobject_cast<Thread3DSchemeItemWgt *>(item))
            thread3d->refreshRecommendations();
    }
}

// For the relief kind neither the tool cache nor the items are touched: the items of types 6 and 8
// got their tools from prepareReliefItem when they were made.
void SchemeStepWidget::prepareItems()
{
    if (m_kind != Scheme3DRelief)
        refreshRecommendations();
}
