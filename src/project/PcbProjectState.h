#pragma once

// The PCB document of a project (its "SchemeInfoPCB" object): the imported fabrication
// files with their side, layer type and mapping state, the two board faces, registration
// pins, outline fallbacks, layer strategies, drill groups and the wizard page. Plain values
// edited in place on the GUI thread; reading never fails (bad values become defaults).

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class Graphics;
class ProjectData;

enum class PcbBoardMode : int
{
    Unknown = 0,
    SingleTop = 1,
    SingleBottom = 2,
    DoubleSided = 3
};
enum class PcbSide : int
{
    Unassigned = 0,
    Top = 1,
    Bottom = 2
};
enum class PcbSourceSide : int
{
    Unknown = 0,
    Top = 1,
    Bottom = 2,
    SharedMechanical = 3
};
enum class PcbLayerType : int
{
    Unknown = 0,
    Copper = 1,
    Soldermask = 2,
    Silkscreen = 3,
    Drill = 4,
    Solderpaste = 5,
    Outline = 6,
    Ignore = 7,
};
enum class PcbClassificationSource : int
{
    Unknown = 0,
    GerberX2 = 1,
    GerberJob = 2,
    FileName = 3,
    User = 4,
};
enum class PcbAlignmentState : int
{
    NotChecked = 0,
    Aligned = 1,
    NeedsManualCorrection = 2,
    Confirmed = 3,
    Failed = 4,
};
enum class PcbContourMode : int
{
    Disabled = 0,
    SingleLine = 1,
    DoubleLine = 2
};
enum class PcbReferenceState : int
{
    Missing = 0,
    Unresolved = 1,
    Valid = 2,
    Invalid = 3,
    NeedsRemap = 4,
};
enum class PcbTransformState : int
{
    Unconfigured = 0,
    Identity = 1,
    Configured = 2,
    Invalid = 3
};
enum class PcbParserStatus : int
{
    Unknown = 0,
    Ready = 1,
    Unsupported = 2,
    Error = 3,
    Empty = 4
};
enum class PcbDrillFeatureType : int
{
    Unknown = 0,
    RoundHole = 1,
    Slot = 2
};

// Value to text (a value outside the table gives the text of 0) and text to value (exact,
// case-sensitive; anything else gives 0).
QString pcbBoardModeToString(PcbBoardMode value);
PcbBoardMode pcbBoardModeFromString(const QString &text);
QString pcbSideToString(PcbSide value);
PcbSide pcbSideFromString(const QString &text);
QString pcbSourceSideToString(PcbSourceSide value);
PcbSourceSide pcbSourceSideFromString(const QString &text);
QString pcbLayerTypeToString(PcbLayerType value);
PcbLayerType pcbLayerTypeFromString(const QString &text);
QString pcbClassificationSourceToString(PcbClassificationSource value);
PcbClassificationSource pcbClassificationSourceFromString(const QString &text);
QString pcbAlignmentStateToString(PcbAlignmentState value);
PcbAlignmentState pcbAlignmentStateFromString(const QString &text);
QString pcbContourModeToString(PcbContourMode value);
PcbContourMode pcbContourModeFromString(const QString &text);
QString pcbReferenceStateToString(PcbReferenceState value);
PcbReferenceState pcbReferenceStateFromString(const QString &text);
QString pcbTransformStateToString(PcbTransformState value);
PcbTransformState pcbTransformStateFromString(const QString &text);
QString pcbParserStatusToString(PcbParserStatus value);
PcbParserStatus pcbParserStatusFromString(const QString &text);
QString pcbDrillFeatureTypeToString(PcbDrillFeatureType value);
PcbDrillFeatureType pcbDrillFeatureTypeFromString(const QString &text);

// Array conversions: only the string (or number) elements are kept; a value that is not an
// array gives an empty list.
QStringList jsonArrayToStringList(const QJsonValue &value);
QJsonArray stringListToJsonArray(const QStringList &list);
QList<double> jsonArrayToDoubleList(const QJsonValue &value);
QJsonArray doubleListToJsonArray(const QList<double> &list);

// The identity matrix in column-major order.
QList<double> pcbIdentityMatrix();

// A link from the document to layer graphics of the project's design items.
struct PcbGraphicsReference
{
    int graphicsId = -1;
    QStringList meshUuids;
    PcbReferenceState referenceState = PcbReferenceState::Missing;
    QString reason;

    // Set: names a graphics id (0 or more) or a mesh.
    bool isValid() const;
    // Extends the reference by the entries: the first id when it has none, each mesh name
    // once; a set reference becomes Valid.
    void addGraphics(const QList<Graphics *> &graphics);
    QJsonObject toJson() const;
    // A loaded reference is never Valid: set ones become Unresolved unless Invalid or
    // NeedsRemap, unset ones Missing.
    void fromJson(const QJsonObject &obj);
};

struct PcbMechanicalAttributes
{
    QString function;
    QString layerSpanStart;
    QString layerSpanEnd;
    QString plating = QStringLiteral("Unknown");
    QString viaKind = QStringLiteral("Unknown");
    QString operationKind = QStringLiteral("Unknown");
    bool projectLevelShared = false;
    bool singleGenerationEligible = false;
};

struct PcbParserState
{
    PcbParserStatus status = PcbParserStatus::Unknown;
    QString capabilityVersion;
    QStringList unsupportedConstructs;
    QString reason;
    bool usesRelativeCoordinates = false;
};

struct PcbImportedLayer
{
    QString role;
    PcbGraphicsReference objectReference;
};

struct PcbSource
{
    QString sourceId;
    QString sourceKind = QStringLiteral("Unknown");
    QString originalFileName;
    QString originalFilePath;
    QString displayName;
    PcbSourceSide sourceSide = PcbSourceSide::Unknown;
    PcbSide executionSide = PcbSide::Unassigned;
    PcbLayerType layerType = PcbLayerType::Unknown;
    PcbClassificationSource classificationSource = PcbClassificationSource::Unknown;
    bool machiningEnabled = false;
    QString mappingState = QStringLiteral("Unclassified");
    QString mappingReason;
    bool preserveImportMappingPosition = false;
    PcbMechanicalAttributes mechanicalAttributes;
    QString executionAssignmentSource;
    int executionRuleVersion = 0;
    PcbGraphicsReference objectReference;
    QList<PcbImportedLayer> importedLayers;
    QString importContentSha256;
    PcbGraphicsReference sharedBottomObjectReference;
    PcbParserState parserState;

    // The graphics of objectReference.
    QList<Graphics *> primaryReferences(const ProjectData &project) const;
    // The reference standing for `side` on a board of `mode`: a shared outline's Bottom copy
    // for the Bottom side, else objectReference; a board of one side alone has no copy.
    const PcbGraphicsReference &referenceForSide(PcbBoardMode mode, int side) const;
    // The graphics of referenceForSide on the project's board.
    QList<Graphics *> referencesForSide(const ProjectData &project, int side) const;
    // Read whole, mapped to a known side and a machinable layer type: it may be machined.
    bool isReadyForMachining() const;
    QJsonObject toJson() const;
    // Machining is switched off unless side, type and parser state allow it.
    void fromJson(const QJsonObject &obj);
};

struct PcbTransform
{
    int conventionVersion = 1;
    QString format = QStringLiteral("glm_mat4_column_major_v1");
    PcbTransformState state = PcbTransformState::Unconfigured;
    QList<double> matrix = pcbIdentityMatrix();

    void reset();
    QJsonObject toJson() const;
    // Anything but a well-formed matrix of this convention reads as Invalid with the identity.
    void fromJson(const QJsonObject &obj);
};

struct PcbFace
{
    PcbSide side = PcbSide::Unassigned;
    PcbTransform placementTransform;
    PcbTransform manualCorrectionTransform;
    PcbAlignmentState alignmentState = PcbAlignmentState::NotChecked;
    QString alignmentAlgorithmVersion;
    bool manualMirrorApplied = false;
    QString alignmentMessage;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj, PcbSide faceSide);
};

struct PcbRegistrationPinPosition
{
    QString pointId;
    double x = 0.0;
    double y = 0.0;
    PcbGraphicsReference geometryReference;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};

struct PcbRegistrationPins
{
    // A new board's pins, and the size an unusable diameter falls back on.
    static constexpr double kDefaultDiameterMm = 2.0;

    bool enabled = false;
    double diameterMm = kDefaultDiameterMm;
    QString layoutRuleVersion;
    QString xySemanticsVersion;
    QString layoutMode = QStringLiteral("Unspecified");
    double datumX = 0.0;
    double datumY = 0.0;
    QList<PcbRegistrationPinPosition> positions;
    PcbSide executionSide = PcbSide::Unassigned;
    // Not saved: the last validation message of the layout.
    QString layoutError;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};

struct PcbOutlineFallback
{
    QString fallbackId;
    PcbSide side = PcbSide::Unassigned;
    QString independentLayerState = QStringLiteral("Unknown");
    bool enabled = false;
    PcbContourMode contourMode = PcbContourMode::Disabled;
    QList<PcbGraphicsReference> objectReferences;
    PcbSide executionSide = PcbSide::Unassigned;
    bool machiningEnabled = false;
    QString taskId;
    QString toolId;

    // The side whose layers hold the outline: side when set, else Bottom when it is
    // machined there, else Top.
    PcbSide outlineSourceSide() const;
    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};

struct PcbLayerStrategy
{
    QString strategyId;
    QString taskId;
    PcbSide executionSide = PcbSide::Unassigned;
    PcbLayerType layerType = PcbLayerType::Unknown;
    bool machiningEnabled = false;
    QStringList sourceIds;
    QString processType = QStringLiteral("Unspecified");
    QString toolId;
    QString parameterSchemaVersion;
    QJsonObject parameters;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};

struct PcbDrillFeature
{
    PcbDrillFeatureType featureType = PcbDrillFeatureType::Unknown;
    double featureSizeMm = -1.0;
    PcbGraphicsReference objectReference;

    // A known type, a finite positive size and a set reference.
    bool isValid() const;
    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};

struct PcbDrillGroup
{
    QString groupId;
    QString taskId;
    QString groupKey;
    PcbSide executionSide = PcbSide::Unassigned;
    bool machiningEnabled = false;
    double nominalToolDiameterMm = -1.0;
    bool roundedSmallHoleGroup = false;
    QList<PcbDrillFeature> features;
    PcbDrillFeatureType featureType = PcbDrillFeatureType::RoundHole;
    QList<double> holeDiametersMm;
    QList<PcbGraphicsReference> holeReferences;
    QString toolId;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};

class PcbProjectState
{
public:
    PcbProjectState();

    // The stored object of a newer schema when one was read, else the document's keys.
    QJsonObject toJson() const;
    // Replaces the whole document. A schemaVersion above 1 keeps the object unread
    // (preservedNewerSchema): the document is then read-only and written back unchanged.
    void fromJson(const QJsonObject &obj);

    // The layer graphics (type 2) of the project whose id or mesh names the reference
    // names, each once, in design-item order.
    static QList<Graphics *> resolveReference(const ProjectData &project,
                                              const PcbGraphicsReference &reference);
    PcbSource *findSource(const QString &sourceId);
    const PcbSource *findSource(const QString &sourceId) const;
    // Board mode from the usable copper, mask, silk, paste and outline sources; drill and
    // shared outline sources take their side from it.
    void refreshBoardMode();

    int schemaVersion = 1;
    PcbBoardMode boardMode = PcbBoardMode::Unknown;
    PcbSide outlineSourceSide = PcbSide::Unassigned;
    bool outlineSupportEnabled = true;
    QList<PcbSource> sources;
    PcbFace topFace;
    PcbFace bottomFace;
    PcbRegistrationPins registrationPins;
    QList<PcbOutlineFallback> outlineFallbacks;
    QList<PcbLayerStrategy> layerStrategies;
    QList<PcbDrillGroup> drillGroups;
    QString currentWizardPageId = QStringLiteral("setup");
    // Not saved: a newer document was read and is kept whole in preservedJson.
    bool preservedNewerSchema = false;
    QJsonObject preservedJson;
};
