/*
 * Shows the kinds of toolpath as picture cards in three groups and reports the one the user
 * clicks. The constructor builds every card from a single table, so a kind's place, texts and
 * picture are data, not code. A click goes to choose(), which fetches the current selection,
 * closes the dialog as accepted and then emits the kind with the objects to work on. Closing by
 * the title button rejects the dialog and emits nothing.
 */
#include "AddKnifeTypeDlg.h"

#include <project/PathType.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSize>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {
// One card. The group, 0 to 2, picks the heading it stands under; a card with another number would
// not appear. The type is what the signal carries and also forms the button's object name, so it
// must be unique in the table. Name and description are source texts that are translated when the
// button is made.
struct TypeCard
{
    int group;
    int type;
    const char *name;
    const char *picture;
    const char *description;
};

// Within a group, the order here is the order on screen, left to right and then down.
// QT_TRANSLATE_NOOP only marks a text for extraction; its context must stay the class name, or
// tr() will not find the translation.
const TypeCard kCards[] = {
    {0, PathType::kPocket2D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "2D Pocket"),
     ":/images/PathImage/2D_Pocket.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Removes material inside the selected shapes to create pockets at a specified depth.")},
    {0, PathType::kContour2D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "2D Contour"),
     ":/images/PathImage/2D_Contour.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Cuts along the contours of the selected shapes for profile cutting or contour machining.")},
    {0, PathType::kDrill2D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "2D Drilling"),
     ":/images/PathImage/2D_Drilling.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates drilling toolpaths from the selected circles and drills to a specified depth.")},
    {0, PathType::kThread2D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "2D Thread"),
     ":/images/PathImage/2D_Thread.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates thread-milling toolpaths from the selected circles for a specified thread size.")},
    {0, PathType::kChamfer2D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "2D Chamfer"),
     ":/images/PathImage/2D_Chamfer.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Cuts along the edges of the selected shapes to create chamfers of a specified size.")},
    {0, PathType::kLaserVector, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Laser Vector"),
     ":/images/PathImage/Laser_Vector.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Engraves or cuts along the selected vector shapes with a laser.")},
    {0, PathType::kLaserImage, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Laser Image"),
     ":/images/PathImage/Laser_Image.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Converts the selected images into laser scan paths and engraves them onto the material surface.")},
    {0, PathType::kVTool, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "VToolPath"),
     ":/images/PathImage/VToolPath.jpg",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Engrave inside the selected geometry using a V-bit. Ideal for fine engraving and V-carving.")},
    {1, PathType::kRelief3D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "3D Relief"),
     ":/images/PathImage/3D_Relief.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates roughing and finishing toolpaths for the selected 3D relief models.")},
    {1, PathType::kPocket3D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "3D Pocket"),
     ":/images/PathImage/3D_Pocket.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates pocketing toolpaths from the pockets in the selected 3D models.")},
    {1, PathType::kContour3D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "3D Contour"),
     ":/images/PathImage/3D_Contour.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates outer contour cutting toolpaths based on the features of the selected 3D models.")},
    {1, PathType::kDrill3D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "3D Drilling"),
     ":/images/PathImage/3D_Drilling.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates drilling toolpaths from the holes in the selected 3D models.")},
    {1, PathType::kChamfer3D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "3D Chamfer"),
     ":/images/PathImage/3D_Chamfer.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates chamfering toolpaths along the edges of the selected 3D models.")},
    {1, PathType::kThread3D, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "3D Thread"),
     ":/images/PathImage/3D_Thread.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Creates thread-milling toolpaths from the holes in the selected 3D models.")},
    {2, PathType::kRotationRelief, QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Rotary Carving"),
     ":/images/PathImage/4Axis_Relief.png",
     QT_TRANSLATE_NOOP("AddKnifeTypeDlg", "Rotates the workpiece while carving its surface, ideal for cylindrical or similarly shaped models.")},
};

// These operations find their objects in the models themselves.
bool takesNoSelection(int type)
{
    // The 3D relief is left out although it stands in the same group: it gets the selected
    // objects, as the 2D, laser and rotary kinds do.
    return type == PathType::kPocket3D || type == PathType::kContour3D ||
           type == PathType::kDrill3D || type == PathType::kThread3D ||
           type == PathType::kChamfer3D;
}

// Three cards a row: the longest names fit their card at the dialog's full width.
constexpr int kColumns = 3;
// The pictures are drawn at 284 x 160; a card shows them a little smaller, unstretched.
constexpr QSize kCardPictureSize(248, 140);
} // namespace

AddKnifeTypeDlg::AddKnifeTypeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddKnifeTypeDlg"));
    setWindowTitle(tr("Dialog"));
    // The starting size is also the maximum, so the user can shrink the dialog to half but not
    // enlarge it.
    resize(990, 700);
    setMinimumSize(495, 350);
    setMaximumSize(990, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    auto *titleRow = new QHBoxLayout();
    auto *title = new QLabel(tr(" Select Path Type"), this);
    title->setObjectName(QStringLiteral("lblTitleName"));
    // This enlarged copy of the title's font serves the group headings too.
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("btnImgCloseWindow"));
    close->setFixedSize(28, 28);
    close->setFlat(true);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(close);
    layout->addLayout(titleRow);
    // Leaves without calling choose(), so the selection is not fetched either.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    // Lets the contents follow the width of the view, which the stretching columns below rely on.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *groups = new QVBoxLayout(contents);
    groups->setContentsMargins(20, 0, 20, 20);
    groups->setSpacing(10);
    const QString groupNames[] = {tr("2D ToolPath"), tr("3D ToolPath"), tr("4 Axis ToolPath")};
    for (int group = 0; group < 3; ++group) {
        auto *label = new QLabel(groupNames[group], contents);
        // The headings are named label, label_2 and label_3.
        label->setObjectName(group == 0 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(group + 1));
        label->setFont(bold);
        groups->addWidget(label);
        auto *grid = new QGridLayout();
        grid->setHorizontalSpacing(20);
        grid->setVerticalSpacing(10);
        // Counts only this group's cards, not table entries, so the grid has no gaps where other
        // groups' entries are skipped.
        int n = 0;
        for (const TypeCard &card : kCards) {
            if (card.group != group)
                continue;
            auto *button = new QToolButton(contents);
            // typeButton() finds the card by this name, so both must build it in the same way.
            button->setObjectName(QStringLiteral("btnPathType_%1").arg(card.type));
            button->setText(tr(card.name));
            button->setToolTip(tr(card.description));
            button->setIcon(QIcon(QLatin1String(card.picture)));
            button->setIconSize(kCardPictureSize);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            // The picture plus room for its frame and text: 260 x 176. Three such cards, two gaps
            // of 20 and side margins of 20 need 860 of the dialog's 990.
            button->setMinimumSize(kCardPictureSize.width() + 12, kCardPictureSize.height() + 36);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setProperty("pathType", card.type);
            // The type is copied into the lambda, which runs long after the loop has ended. With
            // the dialog as context, the connection ends when the dialog does.
            connect(button, &QToolButton::clicked, this, [this, type = card.type] { choose(type); });
            // Fills row by row: the eighth card of the first group has n = 7 and lands in row 2,
            // column 1, both counted from 0.
            grid->addWidget(button, n / kColumns, n % kColumns);
            ++n;
        }
        // Empty columns get the same stretch, so the single card of the last group stays about a
        // third wide instead of filling the row.
        for (int c = 0; c < kColumns; ++c)
            grid->setColumnStretch(c, 1);
        groups->addLayout(grid);
    }
    // Takes up spare height, keeping the groups together at the top.
    groups->addStretch(1);
    // The contents already have their layout here; a layout added after this call would leave them
    // invisible.
    scroll->setWidget(contents);
    layout->addWidget(scroll, 1);
}

AddKnifeTypeDlg::~AddKnifeTypeDlg() = default;

// Searches all descendants, since the cards sit inside the scroll area. Gives null for a type
// without a card.
QToolButton *AddKnifeTypeDlg::typeButton(int type) const
{
    return findChild<QToolButton *>(QStringLiteral("btnPathType_%1").arg(type));
}

void AddKnifeTypeDlg::choose(int type)
{
    // The selection is asked for at the click, not when the dialog opens, so it is current.
    // Without a callback, the list already stored is used.
    if (currentSelection)
        vecCurSelectMeshes = currentSelection();
    // Accepting first means the dialog is already hidden when the signal's receivers run, so
    // anything they open does not compete with it.
    accept();
    // Kinds that find their own objects get an empty list even when something is selected; the
    // stored selection itself is not cleared.
    emit sigAddCutterPath(type, takesNoSelection(type) ? std::vector<std::string>()
                                                       : vecCurSelectMeshes);
}
