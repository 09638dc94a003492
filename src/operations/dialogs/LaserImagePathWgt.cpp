/*
 * Builds the laser image parameter dialog: a strategy section bound to the record and a foldable
 * panel for brightness, contrast and gamma. Strategy values go through field accessors, while the
 * image adjustments go straight to the image through ImageAdjustHooks. Each adjustment has a box
 * and a slider that update each other with signals blocked, then call applyAdjustment with all
 * three values. Those handlers do nothing until a record is loaded, because applyAdjustment reads
 * the selected meshes from it. Image changes made elsewhere come back through the imageTransformed
 * signal.
 */
#include "internal/LaserImagePathWgt.h"

#include "../internal/FieldAccess.h"
#include "../internal/Units.h"

#include <project/Tool.h>
#include <project/operation/LaserImagePath.h>

#include "../ImageAdjustHooks.h"

#include <render/scene/Sigs.h>
#include <sections/SectionModals.h>
#include <widgets/UnitClickableSlider.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <type_traits>

#include <memory>

LaserImagePathWgt::LaserImagePathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kLaserImage;
    s.frameless = false;
    s.prefix = NamePrefix::None;
    s.tools = ToolUse::None;
    s.loadDefaults = false;
    setup(s);
    // The scan direction turns a flag into a list position: getForward() true gives 0.0, the first
    // entry, and picking the second entry gives 1.0, which stores false. The order of the two
    // labels must therefore match these accessors.
    addSection(tr("Strategy"),
               {numberField(QStringLiteral("doubleSpinBox_speed"), tr("Speed"), QStringLiteral("mm/min"), 1, 100000, 2,
                    OP_ACCESS(LaserImagePath, getSpeed, setSpeed)),
                numberField(QStringLiteral("doubleSpinBox_power"), tr("Power"), QStringLiteral("%"), 0, 100, 2,
                    OP_ACCESS(LaserImagePath, getLaserPower, setLaserPower)),
                choiceField(QStringLiteral("comboBox_scanDirection"), tr("Scan Direction"), {tr("Forward"), tr("Reverse")},
                    [](const Paths &p) { return static_cast<const LaserImagePath &>(p).getForward() ? 0.0 : 1.0; },
                    [](Paths &p, double v) { static_cast<LaserImagePath &>(p).setForward(v == 0.0); }),
                switchField(QStringLiteral("checkBox_bidirectional"), tr("Bi-directional Scan"),
                    OP_ACCESS(LaserImagePath, getBidirectional, setBidirectional)),
                numberField(QStringLiteral("doubleSpinBoxLineSpace"), tr("Line Interval"), QStringLiteral("mm"), 0, 10, 4,
                    OP_ACCESS(LaserImagePath, getLineInterval, setLineInterval)),
                integerField(QStringLiteral("spinBoxDPI"), tr("DPI"), 1, 99999,
                     OP_ACCESS(LaserImagePath, getDpi, setDpi)),
                integerField(QStringLiteral("spinBox_scanAngle"), tr("Scan Angle"), -90, 90,
                     OP_ACCESS(LaserImagePath, getScanAngle, setScanAngle)),
                numberField(QStringLiteral("doubleSpinBox_zOffset"), tr("Z Offset"), QStringLiteral("mm"), -100, 100, 3,
                    OP_ACCESS(LaserImagePath, getZOffset, setZOffset)),
                integerField(QStringLiteral("spinBox_passes"), tr("Passes"), 1, 100,
                     OP_ACCESS(LaserImagePath, getPassesNum, setPassesNum))});
    // The line interval and the lines per inch are one setting shown twice: each edit
    // recomputes the other, with its signals blocked so that neither edit loops.
    auto *interval = control(QStringLiteral("doubleSpinBoxLineSpace"));
    // Both controls are cast below to UnitDoubleSpinBox without a check, including this one,
    // although its field is an integer field. A change of the control type behind integerField
    // would break the connection.
    auto *perInch = control(QStringLiteral("spinBoxDPI"));
    connect(static_cast<UnitDoubleSpinBox *>(interval),
            QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this, [this, perInch](double mm) {
                // Zero is within the range of the interval field, and the division below cannot
                // take it; the DPI value then stays as it was.
                if (mm <= 0.0)
                    return;
                const QSignalBlocker blocker(perInch);
                // At 25.4 mm per inch, 0.1 mm gives 254 lines, and 0.3 mm gives 84.67, rounded to
                // 85. The interval stays at 0.3 because the blocked signal keeps the rounded count
                // from being converted back.
                setFieldValue(QStringLiteral("spinBoxDPI"), std::round(kMmPerInch / mm));
            });
    connect(static_cast<UnitDoubleSpinBox *>(perInch),
            QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this, [this, interval](double lines) {
                if (lines < 1.0)
                    return;
                const QSignalBlocker blocker(interval);
                // No rounding to whole numbers here: 300 lines give about 0.0847 mm, which fits
                // the four decimals of the interval field.
                setFieldValue(QStringLiteral("doubleSpinBoxLineSpace"), kMmPerInch / lines);
            });

    // Adjust Image: each box has a slider that follows it, the gamma slider in hundredths.
    auto *block = new QWidget(this);
    auto *blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    m_foldAdjust = new QPushButton(tr("Adjust Image"), block);
    m_foldAdjust->setObjectName(QStringLiteral("pushButton_fold_adjust_image"));
    m_foldAdjust->setStyleSheet(QStringLiteral("text-align : left;"));
    m_adjustTip = new QLabel(block);
    m_adjustTip->setObjectName(QStringLiteral("label_tip_adjust_image"));
    m_adjustTip->setWordWrap(true);
    m_adjustTip->hide();
    m_adjustPanel = new QWidget(block);
    m_adjustPanel->setObjectName(QStringLiteral("widget_adjust_image"));
    auto *grid = new QGridLayout(m_adjustPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each caption spans all three grid columns, with its box and slider in the row below, so
    // captions use even rows and controls odd ones.
    auto label = [this, grid](const char *name, const QString &text, int row) {
        auto *l = new QLabel(text, m_adjustPanel);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 0, 1, 3);
    };
    auto intBox = [this](const char *name) {
        auto *box = new UnitSpinBox(m_adjustPanel);
        box->setObjectName(QLatin1String(name));
        box->setUnitText(QString());
        box->setAllowNegative(true);
        box->setRange(-100, 100);
        box->setValue(0);
        return box;
    };
    // Takes the base class pointer so that the plain sliders and the clickable gamma slider share
    // one setup.
    auto slider = [](QSlider *sl, const char *name, int min, int max) {
        sl->setObjectName(QLatin1String(name));
        sl->setOrientation(Qt::Horizontal);
        sl->setRange(min, max);
        return sl;
    };
    label("labelBrightness", tr("Brightness"), 0);
    m_brightness = intBox("spinBoxBrightness");
    m_brightnessSlider = slider(new QSlider(m_adjustPanel), "horizontalSliderBrightness", -100, 100);
    grid->addWidget(m_brightness, 1, 0);
    grid->addWidget(m_brightnessSlider, 1, 1, 1, 2);
    label("labelContrastratio", tr("Contrast"), 2);
    m_contrast = intBox("spinBoxContrastratio");
    m_contrastSlider = slider(new QSlider(m_adjustPanel), "horizontalSliderContrastratio", -100, 100);
    grid->addWidget(m_contrast, 3, 0);
    grid->addWidget(m_contrastSlider, 3, 1, 1, 2);
    label("labelGamma", tr("Gama"), 4);
    m_gamma = new UnitDoubleSpinBox(m_adjustPanel);
    m_gamma->setObjectName(QStringLiteral("doubleSpinBoxGamma"));
    m_gamma->setUnitText(QString());
    m_gamma->setDecimals(2);
    m_gamma->setRange(0.0, 30.0);
    m_gamma->setSingleStep(0.05);
    m_gamma->setValue(1.0);
    m_gammaSlider = new UnitClickableSlider(m_adjustPanel);
    // QSlider holds integers, so gamma is scaled by 100: the box range of 0.0 to 30.0 becomes 0 to
    // 3000, and the neutral 1.0 becomes 100. Both ranges and the two conversions below must change
    // together.
    slider(m_gammaSlider, "horizontalSliderGamma", 0, 3000);
    // With tracking off, dragging emits valueChanged on release instead of at each step, so a drag
    // does not apply the gamma over and over.
    m_gammaSlider->setTracking(false);
    m_gammaSlider->setValue(100);
    grid->addWidget(m_gamma, 5, 0);
    grid->addWidget(m_gammaSlider, 5, 1, 1, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 4);
    m_resetAdjust = new QPushButton(tr("Reset"), m_adjustPanel);
    m_resetAdjust->setObjectName(QStringLiteral("pushButton_cancel_adjust_image"));
    m_resetAdjust->setMinimumSize(60, 30);
    grid->addWidget(m_resetAdjust, 6, 2);
    blockLayout->addWidget(m_foldAdjust);
    blockLayout->addWidget(m_adjustTip);
    blockLayout->addWidget(m_adjustPanel);
    addBlockAtTop(block);
    // Sets the panel and the button to the folded state together, before the click handler below
    // starts to toggle them.
    foldAdjustment(true);

    // isHidden() tells whether the panel itself was hidden, whereas isVisible() would also be
    // false when a parent is not shown. An open panel passes true and folds.
    connect(m_foldAdjust, &QPushButton::clicked, this,
            [this] { foldAdjustment(!m_adjustPanel->isHidden()); });
    connect(m_resetAdjust, &QPushButton::clicked, this, &LaserImagePathWgt::resetAdjustment);
    // The box type is a template parameter here, so decltype is needed to name the class whose int
    // overload of valueChanged is connected.
    auto pair = [this](auto *box, QSlider *sl) {
        connect(box, QOverload<int>::of(&std::remove_pointer_t<decltype(box)>::valueChanged), this,
                [this, sl](int v) {
                    if (!m_record)
                        return;
                    // Without the blocker the slider would emit its own change and the same edit
                    // would be applied a second time.
                    const QSignalBlocker blocker(sl);
                    sl->setValue(v);
                    applyAdjustment(false);
                });
        connect(sl, &QSlider::valueChanged, this, [this, box](int v) {
            if (!m_record)
                return;
            const QSignalBlocker blocker(box);
            box->setValue(v);
            applyAdjustment(false);
        });
    };
    pair(m_brightness, m_brightnessSlider);
    pair(m_contrast, m_contrastSlider);
    connect(m_gamma, QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this, [this](double g) {
        if (!m_record)
            return;
        const QSignalBlocker blocker(m_gammaSlider);
        // A gamma of 1.25 puts the slider at 125.
        m_gammaSlider->setValue(int(g * 100.0));
        applyAdjustment(false);
    });
    // Serves two slider signals, so it ignores the argument and reads the position from the slider
    // itself; 250 gives a gamma of 2.5.
    auto gammaFromSlider = [this](int) {
        if (!m_record)
            return;
        const QSignalBlocker blocker(m_gamma);
        m_gamma->setValue(m_gammaSlider->value() / 100.0);
        applyAdjustment(true);
    };
    connect(m_gammaSlider, &QSlider::valueChanged, this, gammaFromSlider);
    connect(m_gammaSlider, &UnitClickableSlider::userValueChanged, this, gammaFromSlider);
    // A step applied or undone in the view shows here; the hub has no disconnection, so the
    // handler does nothing once the dialog is gone.
    QPointer<LaserImagePathWgt> self(this);
    Sigs::instance()->imageTransformed.connect([self](const Image_Attr &a) {
        if (self)
            self->showImageAttributes(a.brightness, a.contrast, a.gamma);
    });
    initTitle();
}

// Folding hides the panel and gives the button its raised look; unfolding makes the button flat.
// The tip is hidden in both cases.
void LaserImagePathWgt::foldAdjustment(bool fold)
{
    m_adjustPanel->setVisible(!fold);
    m_foldAdjust->setFlat(!fold);
    m_adjustTip->hide();
}

// The panel starts folded whenever the dialog is shown, even if it was open when the dialog was
// last hidden.
void LaserImagePathWgt::showEvent(QShowEvent *event)
{
    BasePathWgt::showEvent(event);
    foldAdjustment(true);
}

// Needs a loaded record, which the callers check first. The flag affects nothing but the wording
// of the warning.
void LaserImagePathWgt::applyAdjustment(bool fromGammaSlider)
{
    // The hook getter is tested before the hook is called. An unset hook counts as no image
    // selected, so it leads to the same warning as a failed selection.
    const bool images = ImageAdjustHooks::selectImages() &&
                        ImageAdjustHooks::selectImages()(m_record->getSelectedMeshes());
    if (!images) {
        SectionModals::warn(nullptr, tr("error"),
                            fromGammaSlider ? tr("No image has been selected!") : tr("no image selected"));
        return;
    }
    // All three current values are passed on, whichever one was edited.
    if (ImageAdjustHooks::apply())
        ImageAdjustHooks::apply()(m_brightness->value(), m_contrast->value(), m_gamma->value());
}

// A box whose value changes here already runs its own handler, which moves the slider and applies
// the values. The call at the end also covers the case where the boxes were neutral before and
// emit nothing.
void LaserImagePathWgt::resetAdjustment()
{
    if (!m_record)
        return;
    m_brightness->setValue(0);
    m_contrast->setValue(0);
    m_gamma->setValue(1.0);
    applyAdjustment(false);
}

void LaserImagePathWgt::showImageAttributes(double brightness, double contrast, double gamma)
{
    // Brightness and contrast arrive as double but have integer boxes, so fractions are cut off
    // towards zero: 12.7 shows as 12. Gamma keeps its decimals.
    m_brightness->setValue(int(brightness));
    m_contrast->setValue(int(contrast));
    m_gamma->setValue(gamma);
}

// Sets no title text, unlike the frameless dialogs, which call setTitleText here.
void LaserImagePathWgt::initTitle()
{
}

void LaserImagePathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<LaserImagePath *>(record))
        loadPathInfo(record);
}

// Overwrites the flag on every LaserImagePath that is saved, whatever value the record held
// before.
void LaserImagePathWgt::saveOwnValues(Paths *record)
{
    // The writer burns every pixel that is not white: a photo that is not dithered to black and
    // white comes out as one burnt rectangle. The dialog offers no way out of the dither.
    if (auto *laser = dynamic_cast<LaserImagePath *>(record))
        laser->setBranches(true);
}

int LaserImagePathWgt::pathType() const
{
    return PathType::kLaserImage;
}

// An empty string means the values are valid; otherwise the text is the message for the user. The
// check is needed because the interval field itself accepts 0.
QString LaserImagePathWgt::checkValues() const
{
    // An interval of 0 would divide the scan into no lines at all.
    if (fieldValue(QStringLiteral("doubleSpinBoxLineSpace")) <= 0.0)
        return tr("The line interval must be greater than 0.");
    return QString();
}
