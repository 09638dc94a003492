// The laser silkscreen: its settings' defaults and ranges as tables, the line count derived
// from the line interval, the record made for a strategy, and a run that fails on one side
// leaving nothing behind.

#include "PcbGenerationTestSupport.h"

#include <pcb/PcbLaserOperations.h>
#include <project/PathType.h>
#include <project/operation/LaserVectorPath.h>

#include <gtest/gtest.h>

#include <QJsonObject>

#include <memory>

namespace {

using namespace pcbtest;

// In alphabetical order, because QJsonObject returns its keys sorted and the lists are compared
// element by element.
const QStringList kAllKeys = {"bidirectional", "lineIntervalMm", "mode",          "passes",
                              "powerPercent",  "scanAngleDeg",   "speedMmPerMin", "zOffsetMm"};

// Every value but the mode differs from the default, so a setting that was overwritten by its
// default, or never read, shows up in the tests.
QJsonObject completeSettings()
{
    return QJsonObject{{"speedMmPerMin", 1200.0},
                       {"powerPercent", 40.0},
                       {"lineIntervalMm", 0.1},
                       {"bidirectional", false},
                       {"scanAngleDeg", 45},
                       {"zOffsetMm", 0.5},
                       {"passes", 2},
                       {"mode", "Line"}};
}

// Three starting points: nothing set, everything set with a wrong mode, and everything set
// correctly. The return value tells whether the strategy was changed.
TEST(SilkscreenDefaults, FillWhatIsMissingAndOnlyForceTheMode)
{
    const PcbProjectState state;
    PcbLayerStrategy empty = layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top);
    EXPECT_TRUE(applySilkscreenDefaults(state, empty));
    EXPECT_EQ(empty.parameters.keys(), kAllKeys);
    EXPECT_EQ(empty.parameters.value("speedMmPerMin").toDouble(), 1000.0);
    EXPECT_EQ(empty.parameters.value("powerPercent").toDouble(), 30.0);
    EXPECT_EQ(empty.parameters.value("lineIntervalMm").toDouble(), 0.15);
    EXPECT_EQ(empty.parameters.value("bidirectional"), QJsonValue(true));
    // The fallback of -1 tells a stored 0 from a missing key, which would otherwise read as 0 as
    // well. The Z offset below is read the same way.
    EXPECT_EQ(empty.parameters.value("scanAngleDeg").toInt(-1), 0);
    EXPECT_EQ(empty.parameters.value("zOffsetMm").toDouble(-1), 0.0);
    EXPECT_EQ(empty.parameters.value("passes").toInt(), 1);
    EXPECT_EQ(empty.parameters.value("mode").toString(), "Line");

    PcbLayerStrategy otherMode =
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top, {}, completeSettings());
    // The mode is the one value that is replaced although it is present. It alone makes the call
    // return true here, since no key is missing.
    otherMode.parameters.insert("mode", "Fill");
    otherMode.parameters.insert("powerPercent", 250.0); // out of range, but the user's
    EXPECT_TRUE(applySilkscreenDefaults(state, otherMode));
    QJsonObject expected = completeSettings();
    expected.insert("powerPercent", 250.0);
    EXPECT_EQ(otherMode.parameters, expected);

    PcbLayerStrategy complete =
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top, {}, completeSettings());
    // A second pass over complete settings must report no change, or the strategy would count as
    // modified each time the defaults are applied.
    EXPECT_FALSE(applySilkscreenDefaults(state, complete));
    EXPECT_EQ(complete.parameters, completeSettings());
}

// A document kept for a newer version is only shown: its strategies are not filled in.
TEST(SilkscreenDefaults, AReadOnlyDocumentIsLeftAlone)
{
    PcbProjectState state;
    state.preservedNewerSchema = true;
    PcbLayerStrategy empty = layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top);
    // An empty strategy would normally get all eight settings. Here the call has to return false
    // and add none of them.
    EXPECT_FALSE(applySilkscreenDefaults(state, empty));
    EXPECT_TRUE(empty.parameters.isEmpty());
}

// One setting put in place of its complete value, with the exact message expected. The side is
// part of the case because the messages name it.
struct SettingCase
{
    const char *key;
    QJsonValue value;
    PcbSide side;
    QString message; // empty: passes
};

TEST(SilkscreenSettings, RangesAreInclusiveAndMistypedValuesReadAsDefaults)
{
    // Each limit is tried on the value itself and just beyond it: power 100 passes and 100.01
    // fails, angle 180 passes and 181 fails, 99 passes pass and 100 fail. A value of the wrong
    // type is not an error, as its default is checked in its place.
    const QList<SettingCase> cases = {
        {"powerPercent", 100.0, PcbSide::Top, ""},
        {"powerPercent", 0.0, PcbSide::Top, ""},
        {"powerPercent", 100.01, PcbSide::Top,
         "Set the Top silkscreen laser power between 0 and 100 percent."},
        {"scanAngleDeg", -180, PcbSide::Top, ""},
        {"scanAngleDeg", 180, PcbSide::Top, ""},
        {"scanAngleDeg", 181, PcbSide::Bottom,
         "Set the Bottom silkscreen scan angle between -180 and 180 degrees."},
        {"passes", 0, PcbSide::Top, "Set the Top silkscreen pass count between 1 and 99."},
        {"passes", 99, PcbSide::Top, ""},
        {"passes", 100, PcbSide::Top, "Set the Top silkscreen pass count between 1 and 99."},
        {"speedMmPerMin", "fast", PcbSide::Top, ""}, // text reads as 1000
        {"speedMmPerMin", 0.01, PcbSide::Top, ""},
        {"speedMmPerMin", 0.0, PcbSide::Top,
         "Set the Top silkscreen laser speed between 0.01 and 99999.99 mm/min."},
        {"speedMmPerMin", 100000.0, PcbSide::Top,
         "Set the Top silkscreen laser speed between 0.01 and 99999.99 mm/min."},
        {"lineIntervalMm", 0.009, PcbSide::Top,
         "Set the Top silkscreen line interval between 0.01 and 99.99 mm."},
        {"lineIntervalMm", 99.99, PcbSide::Top, ""},
        {"zOffsetMm", -0.01, PcbSide::Top,
         "Set the Top silkscreen Z offset between 0 and 99.99 mm."},
        {"zOffsetMm", 120.0, PcbSide::Bottom,
         "Set the Bottom silkscreen Z offset between 0 and 99.99 mm."},
        {"mode", "Fill", PcbSide::Top, "The PCB silkscreen laser mode must be Line."},
    };
    for (const SettingCase &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 = %2").arg(c.key).arg(c.value.toVariant().toString()).toStdString());
        // Only one setting differs from a valid set, so a failure can come from that one alone.
        QJsonObject settings = completeSettings();
        settings.insert(c.key, c.value);
        QString message;
        EXPECT_EQ(checkSilkscreenSettings(
                      layerStrategy(PcbLayerType::Silkscreen, c.side, {}, settings), &message),
                  c.message.isEmpty());
        // Compared for passing cases too, where the message must still be empty.
        EXPECT_EQ(message, c.message);
    }
    // The first broken rule in speed, power, interval, angle, offset, passes, mode order.
    QJsonObject broken = completeSettings();
    // Three rules are broken at once and inserted in the reverse order of checking. Power is
    // checked before passes and mode, so its message is the one reported.
    broken.insert("mode", "Fill");
    broken.insert("passes", 0);
    broken.insert("powerPercent", -1.0);
    QString message;
    EXPECT_FALSE(checkSilkscreenSettings(
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top, {}, broken), &message));
    EXPECT_EQ(message, "Set the Top silkscreen laser power between 0 and 100 percent.");
}

TEST(SilkscreenRecord, LinesPerInchFollowTheLineInterval)
{
    // An inch has 25.4 mm, so the count is 25.4 divided by the interval: 0.1 gives 254, and 0.15
    // gives 169.33, stored as 169. At 99.99 the quotient is only 0.254, yet the record must hold
    // at least one line.
    const QList<QPair<double, int>> cases = {
        {0.1, 254}, {0.15, 169}, {0.127, 200}, {99.99, 1}, {0.01, 2540}};
    ProjectData project;
    TableGeometry table;
    // Table keys are the integer values of the sides: 1 is Top, 2 is Bottom.
    table.silkscreen[1] = QStringList{"silk"};
    const PcbToolLibrary library;
    for (const auto &[interval, lines] : cases) {
        SCOPED_TRACE(interval);
        QJsonObject settings = completeSettings();
        settings.insert("lineIntervalMm", interval);
        const auto record = createSilkscreenOperation(
            operationInputs(project, library, table),
            layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top, {}, settings));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->getLinesPerInch(), lines);
        // The record returns a float, so the interval is narrowed before comparing; 0.15 as a
        // double would not be equal to it.
        EXPECT_FLOAT_EQ(record->getLineInterval(), float(interval));
    }
}

TEST(SilkscreenRecord, CarriesTheSettingsTheMeshesAndNoTool)
{
    ProjectData project;
    TableGeometry table;
    table.silkscreen[2] = QStringList{"silk-a", "silk-b"};
    // The library stays empty on purpose of the case: the laser needs no tool, so the record must
    // be made without looking one up.
    const PcbToolLibrary library;
    QString message;
    const auto record = createSilkscreenOperation(
        operationInputs(project, library, table),
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Bottom, {}, completeSettings()), &message);
    ASSERT_TRUE(record) << message.toStdString();
    EXPECT_EQ(record->getType(), PathType::kLaserVector);
    EXPECT_EQ(record->getPathName(), "Silkscreen");
    EXPECT_TRUE(record->getTools().isEmpty());
    // The ids keep the order of the table, and the object count below is the number of meshes.
    EXPECT_EQ(record->getSelectedMeshes(), (std::vector<std::string>{"silk-a", "silk-b"}));
    EXPECT_EQ(record->getSelectObjCount(), 2);
    EXPECT_FLOAT_EQ(record->getSpeed(), 1200.0f);
    EXPECT_FLOAT_EQ(record->getLaserPower(), 40.0f);
    EXPECT_EQ(record->getLaserMode(), 0);
    EXPECT_FLOAT_EQ(record->getIndentDistance(), 0.0f);
    EXPECT_FALSE(record->getBidirectional());
    EXPECT_EQ(record->getScanAngle(), 45);
    EXPECT_FLOAT_EQ(record->getZOffset(), 0.5f);
    EXPECT_EQ(record->getPassesNum(), 2);
    const std::string id = record->getId();
    // A UUID in its text form has 36 characters, 32 digits and 4 hyphens; the two braces make it
    // 38.
    ASSERT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');
}

TEST(SilkscreenChecks, TheFirstFailingStrategyNamesItsSide)
{
    ProjectData project;
    PcbProjectState &state = project.pcbProject;
    QJsonObject highZ = completeSettings();
    highZ.insert("zOffsetMm", 120.0);
    // Bottom listed first; the Top strategy is checked first all the same.
    state.layerStrategies = {
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Bottom, {}, highZ),
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top, {}, completeSettings())};
    TableGeometry table;
    // Only Top has geometry. Bottom has none either, but its settings are checked first, so the
    // error names the Z offset and not the missing meshes.
    table.silkscreen[1] = QStringList{"silk-top"};
    const PcbToolLibrary library;
    const PcbOperationInputs inputs = operationInputs(project, library, table);
    QString message;
    // Starts at -1, which is no side, so both results are seen to be written: 2 for the failing
    // Bottom here and 0 after the success below.
    int side = -1;
    EXPECT_FALSE(checkSilkscreenStrategies(inputs, &message, &side));
    EXPECT_EQ(message, "Set the Bottom silkscreen Z offset between 0 and 99.99 mm.");
    EXPECT_EQ(side, 2);
    EXPECT_EQ(table.silkscreenCalls, 1); // Top's geometry, before Bottom's settings failed

    // The inputs point to the project and the table, so these changes take effect without building
    // them again. The message still holds the earlier error, and success has to clear it.
    state.layerStrategies[0].parameters = completeSettings();
    table.silkscreen[2] = QStringList{"silk-bottom"};
    EXPECT_TRUE(checkSilkscreenStrategies(inputs, &message, &side));
    EXPECT_EQ(message, QString());
    EXPECT_EQ(side, 0);

    // Without geometry only the sides and settings count.
    table.silkscreen.clear();
    table.silkscreenCalls = 0;
    // The last argument switches the geometry off. With the table now empty the check would fail
    // if it still asked, and the call count confirms that it did not.
    EXPECT_TRUE(checkSilkscreenStrategies(inputs, &message, &side, false));
    EXPECT_EQ(table.silkscreenCalls, 0);

    state.layerStrategies << layerStrategy(PcbLayerType::Silkscreen, PcbSide::Unassigned);
    EXPECT_TRUE(checkSilkscreenStrategies(inputs, &message, &side, false)); // never listed
    QString why;
    // Checked directly, the same strategy is refused: the list check passes over a strategy
    // without a side, while the single check demands one.
    EXPECT_FALSE(checkSilkscreenStrategy(inputs, state.layerStrategies.last(), &why, false));
    EXPECT_EQ(why, "The silkscreen laser processing side is not assigned.");
}

TEST(SilkscreenOperations, TopFirstAndAllOrNothing)
{
    ProjectData project;
    PcbProjectState &state = project.pcbProject;
    state.layerStrategies = {
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Bottom, {}, completeSettings()),
        layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top, {}, completeSettings())};
    state.layerStrategies << layerStrategy(PcbLayerType::Silkscreen, PcbSide::Top, {},
                                           completeSettings());
    // It would pass every other check, being on Top with complete settings and geometry. Only the
    // switch keeps it from becoming a third record.
    state.layerStrategies.last().machiningEnabled = false; // not made
    TableGeometry table;
    table.silkscreen[1] = QStringList{"silk-top"};
    table.silkscreen[2] = QStringList{"silk-bottom"};
    const PcbToolLibrary library;
    const PcbOperationInputs inputs = operationInputs(project, library, table);

    // Starts above zero to show that the run continues the caller's count: two records take it
    // from 3 to 5.
    int counter = 3;
    PcbOperationSides sides;
    // Old text in the message must not survive a successful run, or the caller would take it for
    // an error.
    QString message = "stale";
    QList<Paths *> made = createSilkscreenOperations(inputs, &counter, &sides, &message);
    ASSERT_EQ(made.size(), 2);
    // Bottom is listed first in the project, so this order comes from the run and not from the
    // list.
    EXPECT_EQ(made[0]->getSelectedMeshes(), std::vector<std::string>{"silk-top"});
    EXPECT_EQ(made[1]->getSelectedMeshes(), std::vector<std::string>{"silk-bottom"});
    // The map is keyed by the record itself, which is how the side of a record is found after the
    // run.
    EXPECT_EQ(sides.value(made[0]), 1);
    EXPECT_EQ(sides.value(made[1]), 2);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(message, QString());
    // The records come back as plain pointers, so the test has to hand them over for disposal
    // before the next run reuses the variable.
    discardPcbRecords(made, &sides);

    // The Bottom geometry gone: the Top record made first is deleted again.
    table.silkscreen.remove(2);
    PcbOperationSides kept;
    // A null key is enough here, as the map only compares it. After the failed run this entry must
    // be the only one left, so the Top record's own entry has to be taken out again.
    kept.insert(nullptr, 1); // entries of others stay
    made = createSilkscreenOperations(inputs, &counter, &kept, &message);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(kept.size(), 1);
    // The counter still stands at 5 although the Top record had been made, so a failed run uses up
    // no numbers.
    EXPECT_EQ(counter, 5);
    // This is the table's own text for side 2, passed on to the caller unchanged.
    EXPECT_EQ(message, "no silkscreen 2");
}

} // namespace
