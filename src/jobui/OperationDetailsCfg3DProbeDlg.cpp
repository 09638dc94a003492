/*
 * Collects the settings of a 3D probe cycle on three pages (outside corner, inside corner, centre)
 * and hands them to the connected machine. Static tables supply ids, captions and picture paths;
 * buildPage makes widgets from them and retranslate fills in the texts, with the ids in each
 * button group as the link back to the tables. A click on a radio button changes the picture and,
 * on the centre page, also the visible inputs. OK reads the page in front and passes it to
 * start3DProbe; the dialog is accepted only after that call has returned normally.
 */
#include "internal/OperationDetailsCfg3DProbeDlg.h"

#include "internal/ScaledPictureLabel.h"
#include "internal/ProbeResources.h"

#include <machine/AdvancedProcessingManager.h>
#include <machine/session/MachineController.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcProbeConfig, "fenrik.job.probeconfig")

namespace {

// One radio button: the id doubles as the mode number sent to the machine, and text stays
// untranslated here because static tables are built before a language is chosen.
struct Choice
{
    int id;
    const char *text;
    const char *picture;
};

// The first index is the page, 0 outside and 1 inside. Entries stand in the order the buttons
// appear from left to right, and ids run 4, 1, 2, 3, so an id must not be used as an array
// position.
const Choice kCornerChoices[2][4] = {
    {{4, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Bottom-Left"), ":/images/out_bottom_left.png"},
     {1, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Top-Left"), ":/images/out_top_left.png"},
     {2, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Top-Right"), ":/images/out_top_right.png"},
     {3, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Bottom-Right"), ":/images/out_bottom_right.png"}},
    {{4, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Bottom-Left"), ":/images/in_bottom_left.png"},
     {1, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Top-Left"), ":/images/in_top_left.png"},
     {2, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Top-Right"), ":/images/in_top_right.png"},
     {3, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Bottom-Right"), ":/images/in_bottom_right.png"}}};

// Here the id is the position plus one, and choiceOf relies on it: a new or moved entry must keep
// that numbering.
const Choice kCenterChoices[6] = {
    {1, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Bore/Pocket"), ":/images/bore_pocket.png"},
    {2, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Bore/Pocket-X"), ":/images/bore_pocket_x.png"},
    {3, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Bore/Pocket-Y"), ":/images/bore_pocket_y.png"},
    {4, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Boss/Block"), ":/images/boss_block.png"},
    {5, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Boss/Block-X"), ":/images/boss_block_x.png"},
    {6, QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Boss/Block-Y"), ":/images/boss_block_y.png"}};

// The order X, Y, Z, diameter is shared by kInputStarts, by the rows and edits of a page and by
// the arguments of start3DProbe, so it has to change in all of them together.
const char *const kInputLabels[4] = {QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "X Offset:"),
                                     QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Y Offset:"),
                                     QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Z Offset:"),
                                     QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg", "Probe Dia:")};
const char *const kInputStarts[4] = {"20", "20", "2", "2"};

const char *const kEdgeNote = QT_TRANSLATE_NOOP(
    "OperationDetailsCfg3DProbeDlg",
    "Z Offset: Probe tip-to-surface distance during edge probing.\nNote: Note: Please make sure the 3D Probe is "
    "stably positioned.");
const char *const kBoreNote =
    QT_TRANSLATE_NOOP("OperationDetailsCfg3DProbeDlg",
                      "Note1:First, move the 3D probe inside the Bore/Pocket, ensuring the bottom of the probe is "
                      "lower than the top surface of the Bore/Pocket.\nNote2: Please make sure the 3D Probe is "
                      "stably positioned.");

// Looks the text up on each call, so a later call follows a changed language. The context string
// must equal the one in the QT_TRANSLATE_NOOP entries, or the lookup falls back to the English
// source text.
QString translatedText(const char *text)
{
    return QCoreApplication::translate("OperationDetailsCfg3DProbeDlg", text);
}

// Finds the table entry for a button id. Corner pages are searched, since their ids are not
// positions; an unknown id gives nullptr, which includes the -1 a button group reports when
// nothing is checked.
const Choice *choiceOf(int page, int id)
{
    if (page < 2) {
        for (const Choice &c : kCornerChoices[page]) {
            if (c.id == id)
                return &c;
        }
        return nullptr;
    }
    // Id 5 picks entry 4, Boss/Block-X; the range test keeps 0, -1 and 7 from reading outside the
    // six entries.
    return id >= 1 && id <= 6 ? &kCenterChoices[id - 1] : nullptr;
}

} // namespace

OperationDetailsCfg3DProbeDlg::OperationDetailsCfg3DProbeDlg(MachineController *machine, QWidget *parent)
    : QDialog(parent)
    , controller(machine)
{
    // Has to come before the handler calls at the end of this constructor, which load the first
    // pictures from the ":/images" paths.
    registerProbeResources();
    setObjectName(QStringLiteral("OperationDetailsCfg3DProbeDlg"));
    resize(500, 450);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("widget_topBtnContainers"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(2, 2, 2, 2);
    topRow->addStretch();
    const char *const buttonNames[3] = {"pushButton_Outside", "pushButton_Inside", "pushButton_Center"};
    // Created before the loops: the click handlers switch this stack, and buildPage uses it as the
    // parent of the pages.
    stack = new QStackedWidget(this);
    for (int i = 0; i < 3; ++i) {
        pageButtons[i] = new QPushButton(top);
        pageButtons[i]->setObjectName(QLatin1String(buttonNames[i]));
        pageButtons[i]->setCheckable(true);
        // Exclusive among the buttons that share the parent widget, so exactly one page button
        // stays down without a button group.
        pageButtons[i]->setAutoExclusive(true);
        pageButtons[i]->setMinimumSize(200, 32);
        topRow->addWidget(pageButtons[i]);
        connect(pageButtons[i], &QPushButton::clicked, this, [this, i] { stack->setCurrentIndex(i); });
    }
    topRow->addStretch();
    pageButtons[0]->setChecked(true);
    layout->addWidget(top);
    // Pages are added in index order, which makes the stack index, the pages index and the page
    // button index the same number. onOkClicked sends that number as the tab.
    for (int i = 0; i < 3; ++i)
        buildPage(i);
    layout->addWidget(stack, 1);
    refusalLabel = new QLabel(this);
    refusalLabel->setObjectName(QStringLiteral("label_Refusal"));
    refusalLabel->setStyleSheet(QStringLiteral("color: #E74C3C;"));
    refusalLabel->setWordWrap(true);
    refusalLabel->hide();
    layout->addWidget(refusalLabel);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("pushButton_Details_Cancel"));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("btnTxtMain_Details_OK"));
    for (QPushButton *b : {cancelButton, okButton}) {
        b->setMinimumSize(100, 32);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &OperationDetailsCfg3DProbeDlg::onOkClicked);
    // The groups exist only once buildPage has run. idClicked answers to user clicks, not to
    // setChecked, which is why the starting choices below need direct handler calls.
    connect(pages[0].group, &QButtonGroup::idClicked, this,
            &OperationDetailsCfg3DProbeDlg::onOutsideRadioToggled);
    connect(pages[1].group, &QButtonGroup::idClicked, this,
            &OperationDetailsCfg3DProbeDlg::onInsideRadioToggled);
    connect(pages[2].group, &QButtonGroup::idClicked, this,
            &OperationDetailsCfg3DProbeDlg::onCenterRadioToggled);
    // Needs the buttons, labels and notes of all three pages. No radio button is checked yet, so
    // the centre note is left to onCenterRadioToggled(1).
    retranslate();
    pages[0].group->button(4)->setChecked(true);
    pages[1].group->button(4)->setChecked(true);
    pages[2].group->button(1)->setChecked(true);
    // Brings pictures, visible rows and the centre note in line with the buttons checked just
    // above; without these calls the pages would open without a picture.
    onOutsideRadioToggled(4);
    onInsideRadioToggled(4);
    onCenterRadioToggled(1);
}

// Builds one page and appends it to the stack. It leaves the radio buttons, input captions and
// note without text, which retranslate supplies, so a language change goes through the same path
// as the first display.
void OperationDetailsCfg3DProbeDlg::buildPage(int index)
{
    Page &page = pages[index];
    auto *w = new QWidget(stack);
    auto *column = new QVBoxLayout(w);
    column->setSpacing(10);
    page.group = new QButtonGroup(w);
    auto *radios = new QHBoxLayout;
    const int count = index < 2 ? 4 : 6;
    for (int i = 0; i < count; ++i) {
        const Choice &c = index < 2 ? kCornerChoices[index][i] : kCenterChoices[i];
        auto *radio = new QRadioButton(w);
        // The explicit id matters: without it the group would hand out negative ids of its own,
        // and choiceOf would find no entry.
        page.group->addButton(radio, c.id);
        radios->addWidget(radio);
    }
    column->addLayout(radios);
    page.picture = new ScaledPictureLabel(w);
    column->addWidget(page.picture, index < 2 ? 5 : 4);
    auto *inputs = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // Each caption and edit sit in a widget of their own, so onCenterRadioToggled can hide the
        // pair with one call.
        page.rows[i] = new QWidget(w);
        auto *row = new QHBoxLayout(page.rows[i]);
        row->setContentsMargins(0, 0, 0, 0);
        page.labels[i] = new QLabel(page.rows[i]);
        page.labels[i]->setMinimumWidth(80);
        page.edits[i] = new QLineEdit(QLatin1String(kInputStarts[i]), page.rows[i]);
        auto *validator = new QDoubleValidator(0, 1000, 3, page.edits[i]);
        // Standard notation refuses an exponent such as 1e2, which the validator's default
        // notation would let through.
        validator->setNotation(QDoubleValidator::StandardNotation);
        page.edits[i]->setValidator(validator);
        row->addWidget(page.labels[i]);
        row->addWidget(page.edits[i]);
        inputs->addWidget(page.rows[i]);
    }
    column->addLayout(inputs);
    page.note = new QLabel(w);
    page.note->setStyleSheet(QStringLiteral("color: #3498DB;"));
    page.note->setWordWrap(index == 2);
    column->addWidget(page.note);
    stack->addWidget(w);
}

void OperationDetailsCfg3DProbeDlg::retranslate()
{
    setWindowTitle(tr("3D Probe Config"));
    pageButtons[0]->setText(tr("Outside Corner Picking"));
    pageButtons[1]->setText(tr("Inside Corner Picking"));
    pageButtons[2]->setText(tr("Center Picking"));
    cancelButton->setText(tr("Cancel"));
    okButton->setText(tr("Ok"));
    for (int p = 0; p < 3; ++p) {
        // The result of choiceOf is used without a null test because the ids in a group come from
        // the same tables. A button added with an id outside them would crash here.
        for (QAbstractButton *b : pages[p].group->buttons())
            b->setText(translatedText(choiceOf(p, pages[p].group->id(b))->text));
        for (int i = 0; i < 4; ++i) {
            QLabel *label = pages[p].labels[i];
            // Set before the width is worked out, since the measurement reads the label's own
            // text: a caption 100 wide gets 108, one 60 wide gets 80.
            label->setText(translatedText(kInputLabels[i]));
            // 80 wide, or as wide as the caption in the language in force.
            label->setMinimumWidth(std::max(80, label->fontMetrics().horizontalAdvance(label->text()) + 8));
        }
    }
    pages[0].note->setText(translatedText(kEdgeNote));
    pages[1].note->setText(translatedText(kEdgeNote));
    // The centre note depends on the checked choice, so the rule from onCenterRadioToggled is
    // repeated here and the two must stay alike.
    if (const int id = pages[2].group->checkedId(); id > 0)
        pages[2].note->setText(translatedText(id == 4 ? kEdgeNote : kBoreNote));
}

void OperationDetailsCfg3DProbeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void OperationDetailsCfg3DProbeDlg::showPicture(Page &page, const QString &path)
{
    // Assigning the member does not repaint anything by itself; update() schedules the redraw.
    page.picture->picture = QPixmap(path);
    page.picture->update();
}

void OperationDetailsCfg3DProbeDlg::onOutsideRadioToggled(int id)
{
    if (const Choice *c = choiceOf(0, id))
        showPicture(pages[0], QLatin1String(c->picture));
}

void OperationDetailsCfg3DProbeDlg::onInsideRadioToggled(int id)
{
    if (const Choice *c = choiceOf(1, id))
        showPicture(pages[1], QLatin1String(c->picture));
}

// Shows the inputs that belong to the choice: Z for ids 4 to 6, no Y for the X-only ids 2 and 5,
// no X for the Y-only ids 3 and 6. Id 5 therefore shows X, Z and the diameter. Hiding a row keeps
// its text, and onOkClicked reads all four edits whether shown or not.
void OperationDetailsCfg3DProbeDlg::onCenterRadioToggled(int id)
{
    Page &page = pages[2];
    page.rows[2]->setVisible(id >= 4 && id <= 6);
    page.rows[1]->setVisible(id != 2 && id != 5);
    page.rows[0]->setVisible(id != 3 && id != 6);
    page.note->setText(translatedText(id == 4 ? kEdgeNote : kBoreNote));
    if (const Choice *c = choiceOf(2, id))
        showPicture(page, QLatin1String(c->picture));
}

void OperationDetailsCfg3DProbeDlg::refuse(const QString &text)
{
    refusalLabel->setText(text);
    refusalLabel->show();
}

void OperationDetailsCfg3DProbeDlg::onOkClicked()
{
    const int tab = stack->currentIndex();
    double values[4] = {0, 0, 0, 0};
    int mode = 0;
    if (tab >= 0 && tab <= 2) {
        mode = pages[tab].group->checkedId();
        for (int i = 0; i < 4; ++i)
            values[i] = pages[tab].edits[i]->text().toDouble();
    }
    // A null controller leaves probing null, and the test below then stops before it reaches
    // isConnected().
    AdvancedProcessingManager *probing = controller ? controller->advancedProcessing() : nullptr;
    if (!probing || !controller->isConnected()) {
        refuse(tr("The probe cycle was not started: the machine is not connected."));
        return;
    }
    // Caught here because an exception must not travel out of a slot into Qt's event loop. The
    // dialog stays open with its inputs, so the user can try again.
    try {
        probing->start3DProbe(tab, mode, values[0], values[1], values[2], values[3]);
    } catch (const std::exception &error) {
        qCWarning(lcProbeConfig) << "3D probe cycle not sent:" << error.what();
        refuse(tr("The probe cycle could not be sent to the machine."));
        return;
    }
    accept();
}
