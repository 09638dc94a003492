/*
 * Builds the rows of strategy options for all supported operation types once and then shows the
 * ones that fit the current type. The constructor places the controls in named groups, and
 * selectRows hides all groups, sets defaults and shows a subset by name. setParallelMode keeps the
 * controls of the offset and parallel strategies from being active together, and
 * sigBtnParallelClicked tells listeners about the choice. foldSummary reads the same controls back
 * into one line of text. The type and the section number have to be set through setPathType first,
 * as rows, title and summary depend on both.
 */
#include "PathStrategyWidget.h"

#include "internal/SectionsResources.h"

#include <project/PathType.h>
#include <project/Paths.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

// Appends a container to the body and registers it under its object name, which is how selectRows
// finds it. The order of the group calls is therefore the order of the rows from top to bottom.
QWidget *PathStrategyWidget::group(const char *name)
{
    auto *w = new QWidget(m_body);
    w->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->addWidget(w);
    m_groups.insert(w->objectName(), w);
    return w;
}

// The parent matters: radio buttons exclude one another among siblings, so every group keeps its
// own selection. The caller has to add the button to a layout.
QRadioButton *PathStrategyWidget::radio(QWidget *parent, const char *name)
{
    auto *b = new QRadioButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A label has no click signal, so this widget filters its events, and m_pictureButtons tells
// eventFilter which button the picture stands for. The label is not added to a layout here.
void PathStrategyWidget::picture(QWidget *parent, const char *name, const char *image, QSize size,
                                 QRadioButton *button)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumSize(size);
    l->setStyleSheet(QStringLiteral("image: url(%1);").arg(QString::fromLatin1(image)));
    l->installEventFilter(this);
    m_pictureButtons.insert(l, button);
}

PathStrategyWidget::PathStrategyWidget(QWidget *parent) : PathSectionWidget("PathStrategyWidget", parent)
{
    registerSectionsResources();
    m_layout->setObjectName(QStringLiteral("vLayoutPathStrategy"));
    // The summary can wrap to several lines, so its text starts at the top left.
    m_summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto title = [this](QWidget *g, const char *name) {
        auto *l = new QLabel(g);
        l->setObjectName(QString::fromLatin1(name));
        g->layout()->addWidget(l);
        // retranslate looks the label up by this name to set its text, which stays empty until
        // then.
        m_labels.insert(l->objectName(), l);
    };
    // A row of pictures, each with its radio button centred below it.
    auto choices = [this](QWidget *g, std::initializer_list<std::tuple<const char *, const char *, const char *>> items,
                          QSize size, std::initializer_list<QRadioButton **> out) {
        auto *row = new QHBoxLayout;
        // items and out are walked in step, so both lists need the same length. Each entry of out
        // is the address of a member that receives the button made for the item at the same
        // position.
        auto target = out.begin();
        for (const auto &[label, image, button] : items) {
            auto *col = new QVBoxLayout;
            QRadioButton *b = radio(g, button);
            // A null label gives a button without a picture, as in the group "wgtMethod".
            if (label) {
                picture(g, label, image, size, b);
                // picture has just made this label as a child of g, so it can be fetched by name;
                // the name must not occur twice within the group.
                col->addWidget(g->findChild<QLabel *>(QString::fromLatin1(label)));
            }
            auto *centred = new QHBoxLayout;
            centred->addStretch();
            centred->addWidget(b);
            centred->addStretch();
            col->addLayout(centred);
            // Equal stretch gives the columns the same share of the width.
            row->addLayout(col, 1);
            **target++ = b;
        }
        // The cast holds because group gives every container a QVBoxLayout.
        static_cast<QVBoxLayout *>(g->layout())->addLayout(row);
    };
    const QSize big(137, 100), small(88, 88);

    QWidget *g = group("wgtProcessingLimit");
    title(g, "lblProcessingLimit");
    m_modelBound = radio(g, "radioBtn_model_bound");
    m_materialBound = radio(g, "radioBtn_material_bound");
    m_vectorBound = radio(g, "radioBtn_vector_bound");
    for (QRadioButton *b : {m_modelBound, m_materialBound, m_vectorBound}) {
        b->setMaximumWidth(200);
        g->layout()->addWidget(b);
    }
    g = group("wgtBoundaryOffset");
    title(g, "lblBoundaryOffset");
    m_boundaryOffset = new UnitDoubleSpinBox(g);
    m_boundaryOffset->setObjectName(QStringLiteral("doubleBoundaryOffset"));
    g->layout()->addWidget(m_boundaryOffset);
    g = group("wgtPathStrategy");
    title(g, "pos03lblPathStrategyTitle");
    choices(g, {{"lblOffset", ":/images/PathInfo/offset.svg", "radioBtnOffset"},
                {"lblParallel", ":/images/PathInfo/parallel.svg", "radioBtnParallel"}},
            big, {&m_offsetStrategy, &m_parallel});
    g = group("wgtMethod");
    title(g, "lblMethod");
    choices(g, {{nullptr, nullptr, "radioBtnDirectly"}, {nullptr, nullptr, "radioBtnSpiral"}}, small,
            {&m_directly, &m_spiral});
    g = group("wgtDirection");
    title(g, "lblDirection");
    m_offsetDirection = new CusComboBox(g);
    m_offsetDirection->setObjectName(QStringLiteral("comboBox_offset"));
    m_parallelDirection = new CusComboBox(g);
    m_parallelDirection->setObjectName(QStringLiteral("comboBox_parallel"));
    for (CusComboBox *c : {m_offsetDirection, m_parallelDirection}) {
        c->setMinimumHeight(32);
        // The empty items reserve the indexes 0 and 1. retranslate fills in their texts by index,
        // so the selected index survives a change of language.
        c->addItem(QString());
        c->addItem(QString());
        g->layout()->addWidget(c);
    }
    g = group("wgtAngle");
    title(g, "lblAngle");
    m_angle = new UnitDoubleSpinBox(g);
    m_angle->setObjectName(QStringLiteral("doubleAngle"));
    g->layout()->addWidget(m_angle);
    g = group("wgtPositionNoVector");
    title(g, "lblPositionNoVector");
    // A second position choice, without "On Vector", for types 13 and 14. It has its own buttons,
    // so its selection is independent of the group "wgtPosition" below.
    choices(g, {{"lblPositionInSideNoVector", ":/images/PathInfo/PositionInside.svg", "radioBtnPositionInSideNoVector"},
                {"lblPositionOutSideNoVector", ":/images/PathInfo/PositionOutside.svg", "radioBtnPositionOutSideNoVector"}},
            small, {&m_inNoVector, &m_outNoVector});
    m_inNoVector->setChecked(true);
    g = group("wgtPosition");
    title(g, "lblPosition");
    choices(g, {{"lblPositionInSide", ":/images/PathInfo/PositionInside.svg", "radioBtnPositionInSide"},
                {"lblPositionOutSide", ":/images/PathInfo/PositionOutside.svg", "radioBtnPositionOutSide"},
                {"lblPositionOnVector", ":/images/PathInfo/PositionOnVector.svg", "radioBtnPositionOnVector"}},
            small, {&m_inside, &m_outside, &m_onVector});
    m_inside->setChecked(true);
    g = group("wgtOffset");
    title(g, "lblOffsetTip");
    m_offset = new UnitDoubleSpinBox(g);
    m_offset->setObjectName(QStringLiteral("doubleOffest"));
    g->layout()->addWidget(m_offset);
    g = group("wgtMultiple");
    m_multilayer = new QCheckBox(g);
    m_multilayer->setObjectName(QStringLiteral("checkBox_Multilayer"));
    m_layers = new UnitDoubleSpinBox(g);
    m_layers->setObjectName(QStringLiteral("double_fencengshu"));
    m_repeat = new QCheckBox(g);
    m_repeat->setObjectName(QStringLiteral("checkBox_Repeat"));
    g->layout()->addWidget(m_multilayer);
    g->layout()->addWidget(m_layers);
    g->layout()->addWidget(m_repeat);
    g = group("wgtCuttingDirection");
    title(g, "lblCuttingDirection");
    choices(g, {{"lblConventional", ":/images/PathInfo/conventional.svg", "radioBtnConventional"},
                {"lblClimb", ":/images/PathInfo/climb.svg", "radioBtnClimb"}},
            big, {&m_conventional, &m_climb});
    g = group("wgtCuttingOrder");
    title(g, "lblCuttingOrder");
    m_cuttingOrder = new CusComboBox(g);
    m_cuttingOrder->setObjectName(QStringLiteral("comboBox_cuttingorder"));
    m_cuttingOrder->setMinimumHeight(32);
    // Four places for the texts that retranslate sets at the indexes 0 to 3.
    for (int i = 0; i < 4; ++i)
        m_cuttingOrder->addItem(QString());
    g->layout()->addWidget(m_cuttingOrder);
    g = group("wgtToolContainment");
    title(g, "lblToolContainment");
    choices(g, {{"lblInside", ":/images/PathInfo/InsideBoundary.svg", "radioBtnInside"},
                {"lblOutSide", ":/images/PathInfo/OutsideBoundary.svg", "radioBtnOutSide"},
                {"lblOnLine", ":/images/PathInfo/OnBoundary.svg", "radioBtnOnLine"}},
            small, {&m_containInside, &m_containOutside, &m_containOnLine});

    m_angle->setDecimals(3);
    m_angle->setUnitText(QStringLiteral("°"));
    m_boundaryOffset->setDecimals(3);
    m_boundaryOffset->setUnitText(QStringLiteral("mm"));
    m_offset->setDecimals(2);
    // The offset may be negative, down to -9999.
    m_offset->setRange(-9999, 9999);
    m_offset->setUnitText(QStringLiteral("mm"));
    m_layers->setUnitText(QString());
    // Layers are whole numbers from 0 to 100.
    m_layers->setDecimals(0);
    m_layers->setRange(0, 100);

    // clicked does not fire when code calls setChecked, so setParallelMode can check these buttons
    // without sending the signal; code that switches the strategy has to emit it itself, as
    // selectRows does for types 0, 6 and 7.
    connect(m_offsetStrategy, &QRadioButton::clicked, this, [this] {
        setParallelMode(false);
        emit sigBtnParallelClicked(false);
    });
    connect(m_parallel, &QRadioButton::clicked, this, [this] {
        // Has to be read before setParallelMode, which for type 0 checks m_directly and so clears
        // the spiral choice.
        m_spiralBeforeParallel = m_spiral->isChecked();
        setParallelMode(true);
        emit sigBtnParallelClicked(true);
    });
    // Spiral goes with index 0, "Inside To Outside", so that direction is selected and the box
    // locked until "Directly" is clicked.
    connect(m_spiral, &QRadioButton::clicked, this, [this] {
        m_offsetDirection->setCurrentIndex(0);
        m_offsetDirection->setComboEnabled(false);
    });
    connect(m_directly, &QRadioButton::clicked, this,
            [this] { m_offsetDirection->setComboEnabled(true); });
    for (QRadioButton *b : {m_inside, m_outside})
        connect(b, &QRadioButton::clicked, this, [this] { m_offset->setEnabled(true); });
    // A path on the vector itself uses no offset; clicking inside or outside makes the box
    // available again.
    connect(m_onVector, &QRadioButton::clicked, this, [this] { m_offset->setEnabled(false); });
    connect(m_multilayer, &QCheckBox::clicked, this, [this](bool on) { m_layers->setEnabled(on); });
    for (QRadioButton *b : {m_modelBound, m_materialBound})
        connect(b, &QRadioButton::clicked, this, [this] { m_boundaryOffset->setEnabled(true); });
    // The boundary offset goes with the model and material limits and is locked for selected
    // vectors.
    connect(m_vectorBound, &QRadioButton::clicked, this,
            [this] { m_boundaryOffset->setEnabled(false); });
    retranslate();
}

void PathStrategyWidget::retranslate()
{
    // The title depends on type and section number, so this method has to run after either
    // changes, not just after a change of language.
    retranslateTitle(m_type == PathType::kContour3D && m_section == 2 ? tr("Clear Strategy")
                                                                      : tr("Strategy"));
    const QMap<QString, QString> labels{
        {QStringLiteral("lblProcessingLimit"), tr("Processing Limit Boundary")},
        {QStringLiteral("lblBoundaryOffset"), tr("Boundary Offset")},
        {QStringLiteral("pos03lblPathStrategyTitle"), tr("Path Strategy")},
        {QStringLiteral("lblMethod"), tr("Method")},
        {QStringLiteral("lblDirection"), tr("Direction")},
        {QStringLiteral("lblAngle"), tr("Angle")},
        {QStringLiteral("lblPositionNoVector"), tr("Position")},
        {QStringLiteral("lblPosition"), tr("Position")},
        {QStringLiteral("lblOffsetTip"), tr("Offset")},
        {QStringLiteral("lblCuttingDirection"), tr("Cutting Direction")},
        {QStringLiteral("lblCuttingOrder"), tr("Cutting Order")},
        {QStringLiteral("lblToolContainment"), tr("Tool Containment")}};
    // value gives null for an unknown name, so each key in the map needs a label that the
    // constructor registered through title.
    for (auto it = labels.begin(); it != labels.end(); ++it)
        m_labels.value(it.key())->setText(it.value());
    m_modelBound->setText(tr("Model Boundary"));
    m_materialBound->setText(tr("Material Boundary"));
    m_vectorBound->setText(tr("Selected Vector(s)"));
    m_offsetStrategy->setText(tr("Offset"));
    m_parallel->setText(tr("Parallel"));
    m_directly->setText(tr("Directly"));
    m_spiral->setText(tr("Spiral"));
    m_offsetDirection->setItemText(0, tr("Inside To Outside"));
    m_offsetDirection->setItemText(1, tr("Outside To Inside"));
    m_parallelDirection->setItemText(0, tr("Front To Back"));
    m_parallelDirection->setItemText(1, tr("Back To Front"));
    m_inNoVector->setText(tr("Inside"));
    m_outNoVector->setText(tr("Outside"));
    m_inside->setText(tr("Inside"));
    m_outside->setText(tr("Outside"));
    m_onVector->setText(tr("On Vector"));
    m_multilayer->setText(tr("Multilayer"));
    m_repeat->setText(tr("Repeat"));
    m_conventional->setText(tr("Conventional"));
    m_climb->setText(tr("Climb"));
    m_cuttingOrder->setItemText(0, tr("Auto"));
    m_cuttingOrder->setItemText(1, tr("Selection"));
    m_cuttingOrder->setItemText(2, tr("Inside Out"));
    m_cuttingOrder->setItemText(3, tr("Outside In"));
    m_containInside->setText(tr("Inside"));
    m_containOutside->setText(tr("Outside"));
    m_containOnLine->setText(tr("OnLine"));
    // This also runs from the constructor, where the section counts as folded and the type is
    // still -1; foldSummary then returns the default text.
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathStrategyWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

void PathStrategyWidget::setPathType(const int &type, int sectionNumber)
{
    // Stored before the base call, because that call runs selectRows, which already reads
    // m_section.
    m_section = sectionNumber;
    PathSectionWidget::setPathType(type);
}

void PathStrategyWidget::selectRows(int type)
{
    m_summary->hide();
    // Starting with every group hidden keeps rows of the previous type from staying visible. A
    // type without a branch below shows none.
    for (QWidget *g : qAsConst(m_groups))
        g->hide();
    auto show = [this](std::initializer_list<const char *> names) {
        // A name that no group was registered under would give a null pointer here, so the names
        // below have to match those in the constructor.
        for (const char *n : names)
            m_groups.value(QString::fromLatin1(n))->show();
    };
    // A 3D contour uses two different sets of rows: section 1 is treated like type 1, with
    // position and offset, while section 2 gets the offset or parallel strategy.
    const bool contourAsRings = type == PathType::kContour3D && m_section == 1;
    if (type == 0) {
        setParallelMode(false);
        // setParallelMode sends no signal, so listeners are told here that the strategy is back to
        // offset.
        emit sigBtnParallelClicked(false);
        m_directly->setChecked(true);
        m_conventional->setChecked(true);
        show({"wgtPathStrategy", "wgtMethod", "wgtDirection", "wgtAngle", "wgtOffset",
              "wgtCuttingDirection", "wgtCuttingOrder"});
    } else if (type == 1 || contourAsRings) {
        // Position and cutting direction return to their defaults here, so a choice made for an
        // earlier operation does not carry over.
        m_inside->setChecked(true);
        m_conventional->setChecked(true);
        show({"wgtPosition", "wgtOffset", "wgtCuttingDirection", "wgtCuttingOrder"});
    } else if (type == 6) {
        m_materialBound->setChecked(true);
        setParallelMode(false);
        emit sigBtnParallelClicked(false);
        m_conventional->setChecked(true);
        show({"wgtProcessingLimit", "wgtBoundaryOffset", "wgtPathStrategy", "wgtDirection",
              "wgtAngle", "wgtCuttingDirection", "wgtToolContainment"});
    } else if (type == 7) {
        setParallelMode(false);
        emit sigBtnParallelClicked(false);
        m_conventional->setChecked(true);
        // Tool containment gets a default so that one of its three buttons is checked and the
        // summary has a text for it.
        m_containOnLine->setChecked(true);
        show({"wgtPathStrategy", "wgtDirection", "wgtAngle", "wgtCuttingDirection",
              "wgtCuttingOrder", "wgtToolContainment"});
    } else if (type == PathType::kContour3D && m_section == 2) {
        setParallelMode(false);
        m_conventional->setChecked(true);
        show({"wgtPathStrategy", "wgtDirection", "wgtAngle", "wgtOffset", "wgtCuttingDirection",
              "wgtCuttingOrder"});
    } else if (type == 9 || type == 12) {
        show({"wgtOffset", "wgtMultiple"});
    } else if (type == 13 || type == 14) {
        // These types use the position group without "On Vector"; foldSummary reads the same two
        // buttons for them.
        show({"wgtPositionNoVector", "wgtCuttingDirection"});
    } else if (type == 16) {
        m_conventional->setChecked(true);
        show({"wgtCuttingDirection"});
    }
    // Sets the title for the new type and section number, and the summary if the section is
    // folded.
    retranslate();
}

// Sets buttons and locks together. With true, the angle and the parallel direction become
// available and the offset direction is locked; with false it is the other way round. Calling it
// twice with the same value changes nothing further.
void PathStrategyWidget::setParallelMode(bool parallel)
{
    m_parallel->setChecked(parallel);
    // The two buttons are auto-exclusive, so when leaving parallel it is this call that clears
    // m_parallel: a checked button cannot be cleared by its own setChecked(false).
    m_offsetStrategy->setChecked(!parallel);
    m_parallelDirection->setComboEnabled(parallel);
    m_angle->setEnabled(parallel);
    if (parallel) {
        // The method row is shown for type 0 alone. In parallel mode its buttons are locked with
        // "Directly" checked, so spiral cannot stay selected there. m_type is already the new type
        // here, as the base class stores it before selectRows.
        if (m_type == 0) {
            m_directly->setEnabled(false);
            m_spiral->setEnabled(false);
            m_directly->setChecked(true);
        }
        m_offsetDirection->setComboEnabled(false);
    } else {
        m_offsetDirection->setComboEnabled(true);
        if (m_type == 0) {
            m_directly->setEnabled(true);
            m_spiral->setEnabled(true);
        }
    }
}

// Selects spiral from code. setChecked does not fire clicked, so the direction is set to index 0
// and locked here just as the click handler does. Both buttons are enabled first because parallel
// mode may have locked them.
void PathStrategyWidget::restoreSpiral()
{
    m_directly->setEnabled(true);
    m_spiral->setEnabled(true);
    m_spiral->setChecked(true);
    m_offsetDirection->setCurrentIndex(0);
    m_offsetDirection->setComboEnabled(false);
}

// Takes spiral out of the choice. If it was selected, the method moves to "Directly" and the
// direction is unlocked, which the click handler would otherwise do; without this step a locked
// button would remain checked. "Directly" itself stays as available as it was.
void PathStrategyWidget::leaveSpiral()
{
    if (m_spiral->isChecked()) {
        m_directly->setChecked(true);
        m_offsetDirection->setComboEnabled(true);
    }
    m_spiral->setEnabled(false);
}

void PathStrategyWidget::setSpiralEnabled(bool enabled)
{
    // Parallel mode keeps spiral locked, so a request to enable it is ignored there, while a
    // request to disable it goes through. The checked state is not changed in either case.
    if (enabled && m_parallel->isChecked())
        return;
    m_spiral->setEnabled(enabled);
}

bool PathStrategyWidget::isParallelSelected() const { return m_parallel->isChecked(); }
bool PathStrategyWidget::isSpiralSelected() const { return m_spiral->isChecked(); }

void PathStrategyWidget::requestHeightUpdate()
{
    // The first call sizes the section at once; the second runs from the event loop, after the
    // caller's other changes.
    adjustHeight();
    scheduleAdjustHeight();
}

bool PathStrategyWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QMouseEvent is valid for mouse events only.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_pictureButtons.contains(watched)) {
        QRadioButton *button = m_pictureButtons.value(watched);
        // Checked before the signal goes out, so the handlers already see the new choice.
        button->setChecked(true);
        // setChecked alone would not run the handlers that lock and unlock other controls. The
        // argument plays no part, as the handlers connected above to buttons with a picture take
        // none.
        emit button->clicked(false);
        // The press has been dealt with and goes no further.
        return true;
    }
    return PathSectionWidget::eventFilter(watched, event);
}

// ---- summary ----

QString PathStrategyWidget::cuttingDirectionPart() const
{
    // The text brings its own leading separator and is empty when neither button is checked, so it
    // can be appended without a test.
    if (m_climb->isChecked())
        return tr(" | Cutting Direction:Climb");
    if (m_conventional->isChecked())
        return tr(" | Cutting Direction:Conventional");
    return QString();
}

QString PathStrategyWidget::foldSummary(const QString &defaultSummary) const
{
    // reliefForm is for type 6, where other text comes first and the part needs a leading
    // separator. The result is empty when neither strategy is checked. The angle is added for
    // parallel alone, as offset does not use it.
    auto strategyPart = [this](bool reliefForm) {
        if (m_offsetStrategy->isChecked())
            return (reliefForm ? tr(" | Processing Strategy:Offset | Direction:")
                               : tr("Processing Strategy:Offset | Direction:")) +
                   m_offsetDirection->currentText();
        if (m_parallel->isChecked())
            return (reliefForm ? tr("| Processing Strategy:Parallel | Direction:")
                               : tr("Processing Strategy:Parallel | Direction:")) +
                   m_parallelDirection->currentText() + tr(" | Angle:") + m_angle->valueText();
        return QString();
    };
    // Returns the button's own text, which is already translated, or an empty string when none is
    // checked.
    auto firstChecked = [](std::initializer_list<QRadioButton *> buttons) {
        for (QRadioButton *b : buttons)
            if (b->isChecked())
                return b->text();
        return QString();
    };
    const int type = m_type;
    // The default text stands in when no strategy is checked. Type 0 with parallel, climb and the
    // box texts 45.000 and 0.50 gives "Processing Strategy:Parallel | Direction:Front To Back |
    // Angle:45.000 | Offset:0.50 | Cutting Direction:Climb | Cutting Order:Auto".
    if (type == 0 || (type == PathType::kContour3D && m_section == 2))
        return (strategyPart(false).isEmpty() ? defaultSummary : strategyPart(false)) +
               tr(" | Offset:") + m_offset->valueText() + cuttingDirectionPart() +
               tr(" | Cutting Order:") + m_cuttingOrder->currentText();
    // Section 2 of a 3D contour has already returned above, so the contour that arrives here is
    // the one with position rows.
    if (type == 1 || type == PathType::kContour3D) {
        QString text;
        // "On Vector" is listed without an offset, matching the box that its click handler locks.
        if (m_outside->isChecked())
            text = tr("Position:Out | Offset:") + m_offset->valueText();
        else if (m_inside->isChecked())
            text = tr("Position:In | Offset:") + m_offset->valueText();
        else if (m_onVector->isChecked())
            text = tr("Position:On Vector ");
        if (m_climb->isChecked())
            text += tr(" | Cutting Direction:Climb | Cutting Order:") + m_cuttingOrder->currentText();
        else if (m_conventional->isChecked())
            text += tr(" | Cutting Direction:Conventional | Cutting Order:") +
                    m_cuttingOrder->currentText();
        return text;
    }
    // The strategy comes third here, after limit and boundary offset, hence the form with the
    // leading separator.
    if (type == 6)
        return tr("Limit Boundary Type:") + firstChecked({m_modelBound, m_materialBound, m_vectorBound}) +
               tr(" | Boundary Offset:") + m_boundaryOffset->valueText() + strategyPart(true) +
               cuttingDirectionPart() + tr("| Tool Containment:") +
               firstChecked({m_containInside, m_containOutside, m_containOnLine});
    if (type == 7)
        return strategyPart(false) + cuttingDirectionPart() + tr(" | Cutting Order:") +
               m_cuttingOrder->currentText() + tr("| Tool Containment:") +
               firstChecked({m_containInside, m_containOutside, m_containOnLine});
    if (type == 9 || type == 12) {
        // Layers and repeat are named only when checked: box texts 0.50 and 3 with both boxes
        // checked give "Offset 0.50 |layer:3 | Repeat".
        QString text = tr("Offset ") + m_offset->valueText();
        if (m_multilayer->isChecked())
            text += tr(" |layer:") + m_layers->valueText();
        if (m_repeat->isChecked())
            text += tr(" | Repeat");
        return text;
    }
    // Reads the buttons of "wgtPositionNoVector", the position group that selectRows shows for
    // these two types.
    if (type == 13 || type == 14)
        return (m_outNoVector->isChecked()  ? tr("Position:Out")
                : m_inNoVector->isChecked() ? tr("Position:In")
                                            : QString()) +
               cuttingDirectionPart();
    if (type == 16)
        return tr("Offset:") + m_offset->valueText() + cuttingDirectionPart();
    // Reached by types without a summary of their own and by -1, before a type has been set.
    return defaultSummary;
}
