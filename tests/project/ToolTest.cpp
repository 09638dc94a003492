/*
 * Checks how Tool is stored as JSON and copied, and how ToolMaterialProperty is written to a
 * binary QDataStream. One table, persistedFields(), pairs each stored key with a sample value, a
 * setter and a getter. The JSON object and the fully set Tool used by the tests are both derived
 * from it, so writing and reading are checked against the same data. The stream tests share
 * sampleProperty(), whose values are picked to expose lost signs, narrowed doubles and damaged
 * text.
 */
#include <project/Tool.h>
#include <project/ToolMaterialProperty.h>

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QByteArray>
#include <QDataStream>
#include <QJsonObject>
#include <QSet>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using fenrik::test::jsonEqual;

// Checked at compile time, so losing the metatype declaration stops the build instead of failing a
// queued connection at run time.
static_assert(QMetaTypeId2<Tool>::Defined, "Tool must travel in queued signals");

namespace {

// One persisted field of Tool: its key, a value unlike any default and unlike
// every other field's value, and its accessors.
struct ToolField
{
    const char *key;
    QJsonValue value;
    std::function<void(Tool &)> set; // stores `value` through the setter
    std::function<QJsonValue(const Tool &)> get;
    bool keptWhenAbsent; // fromJson leaves the field alone when the key is missing
};

// Setter and Getter are deduced as pointers to Tool members. Value must convert both to QJsonValue
// and to the setter's parameter, which is why strings are passed as QStringLiteral and not as
// plain char literals.
template <typename Value, typename Setter, typename Getter>
ToolField field(const char *key, Value value, Setter setter, Getter getter,
                bool keptWhenAbsent = false)
{
    // The lambdas capture by copy because the parameters are gone once this returns. Turning each
    // getter's result into a QJsonValue lets one loop compare strings, ints and doubles alike.
    return {key, QJsonValue(value), [value, setter](Tool &tool) { (tool.*setter)(value); },
            [getter](const Tool &tool) { return QJsonValue((tool.*getter)()); }, keptWhenAbsent};
}

// A newly persisted field needs a row here, or the key-set test fails. Pass true as the last
// argument only when fromJson must leave the old value in place for a missing key.
const std::vector<ToolField> &persistedFields()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for every caller.
    static const std::vector<ToolField> fields = {
        field("id", QStringLiteral("{tool-id}"), &Tool::setId, &Tool::getId),
        field("gID", QStringLiteral("g-77"), &Tool::setgID, &Tool::getgID),
        field("toolName", QStringLiteral("6 mm end mill"), &Tool::setToolName, &Tool::getToolName),
        field("strGroupID", QStringLiteral("group-3"), &Tool::setGroupId, &Tool::getGroupId),
        field("toolNumber", 7, &Tool::setToolNumber, &Tool::getToolNumber),
        field("toolType", 4, &Tool::setToolType, &Tool::getToolType),
        field("stepOver", 41.5, &Tool::setStepOver, &Tool::getStepOver),
        field("stepOverMM", 1.75, &Tool::setStepOverMM, &Tool::getStepOverMM),
        field("spindleSpeed", 18000, &Tool::setSpindleSpeed, &Tool::getSpindleSpeed),
        field("feedrate", 900, &Tool::setFeedrate, &Tool::getFeedrate),
        field("plungeFeedrate", 250, &Tool::setPlungeFeedrate, &Tool::getPlungeFeedrate),
        field("materialPropertyId", QStringLiteral("prop-9"), &Tool::setMaterialPropertyId,
              &Tool::getMaterialPropertyId),
        field("stepDown", 0.75, &Tool::setStepDown, &Tool::getStepDown),
        field("diameter", 6.0, &Tool::setDiameter, &Tool::getDiameter),
        field("angle", 90.0, &Tool::setAngle, &Tool::getAngle),
        field("tipDiameter", 0.1, &Tool::setTipDiameter, &Tool::getTipDiameter),
        field("halfAngle", 15.0, &Tool::setHalfAngle, &Tool::getHalfAngle),
        field("cornerRadius", 0.5, &Tool::setCornerRadius, &Tool::getCornerRadius),
        field("coolant", 2, &Tool::setCoolant, &Tool::getCoolant),
        field("handleDiameter", 6.35, &Tool::setHandleDiameter, &Tool::getHandleDiameter),
        field("stickoutLength", 25.0, &Tool::setStickoutLength, &Tool::getStickoutLength),
        field("shoulderLength", 22.0, &Tool::setShoulderLength, &Tool::getShoulderLength),
        field("fluteLength", 17.0, &Tool::setFluteLength, &Tool::getFluteLength),
        field("threadAngle", 55.0, &Tool::setThreadAngle, &Tool::getThreadAngle),
        field("metalDuty", 1, &Tool::setMetalDuty, &Tool::getMetalDuty, true),
        field("threadSpecification", 4.0, &Tool::setThreadSpecification,
              &Tool::getThreadSpecification, true),
        field("pitch", 0.7, &Tool::setPitch, &Tool::getPitch, true),
        field("drillDiameter", 3.3, &Tool::setDrillDiameter, &Tool::getDrillDiameter, true),
    };
    return fields;
}

// Serves as the expected output when writing and as the input when reading. Inserting a key twice
// would replace the first value, so a duplicated row shows up as an object with fewer than 28
// members.
QJsonObject persistedFieldsObject()
{
    QJsonObject obj;
    for (const ToolField &f : persistedFields())
        obj.insert(QLatin1String(f.key), f.value);
    return obj;
}

Tool toolWithEveryFieldSet()
{
    Tool tool;
    for (const ToolField &f : persistedFields())
        f.set(tool);
    // These three are not part of the JSON form. They are filled in so that tests can see that
    // toJson leaves them out and that fromJson does not touch them.
    tool.setMaterialName(QStringLiteral("Oak"));
    // The explicit length makes this four bytes. The hex escape ends after 89 because P is not a
    // hex digit.
    tool.setImage(QByteArray("\x89PNG", 4));
    ToolMaterialProperty row;
    row.materialId = QStringLiteral("oak");
    tool.setMaterialParams({row});
    return tool;
}

ToolMaterialProperty sampleProperty()
{
    ToolMaterialProperty p;
    p.propertiesId = QStringLiteral("prop-1");
    p.materialId = QStringLiteral("mat-2");
    p.materialSubcategoryName = QStringLiteral("Eiche \u00fc");
    p.spindleSpeed = 16000;
    p.feedRate = -1200; // sign must survive the 32-bit field
    p.plungeFeedRate = 300;
    p.stepOverPercent = 45.5;
    // 0.1 has no exact binary form, so a detour through float changes it. 45.5 and 1.25 are exact
    // even as floats and would not reveal the loss.
    p.stepOver = 0.1;
    p.stepDown = 1.25;
    p.coolant = 3;
    p.disabled = true;
    p.lastUpdateDate = QStringLiteral("2024-05-06 07:08:09");
    return p;
}

} // namespace

TEST(ToolJson, DefaultToolIsFlatEndMillWithM25ThreadValues)
{
    // Holds 27 of the 28 keys. The id is left out because each new Tool gets a different one, and
    // it is named in the comparison below for that reason.
    const QJsonObject expected{
        {"gID", ""},
        {"toolName", ""},
        {"strGroupID", ""},
        {"toolNumber", 1},
        {"toolType", 1},
        {"stepOver", 60.0},
        {"stepOverMM", 0.0},
        {"spindleSpeed", 12000},
        {"feedrate", 500},
        {"plungeFeedrate", 200},
        {"materialPropertyId", ""},
        {"stepDown", 0.2},
        {"diameter", 3.175},
        {"angle", 60.0},
        {"tipDiameter", 0.2},
        {"halfAngle", 30.0},
        {"cornerRadius", 1.0},
        {"coolant", 0},
        {"handleDiameter", 3.175},
        {"stickoutLength", 12.0},
        {"shoulderLength", 12.0},
        {"fluteLength", 5.0},
        {"threadAngle", 60.0},
        {"metalDuty", 0},
        {"threadSpecification", 2.5},
        {"pitch", 0.45},
        {"drillDiameter", 2.05},
    };
    EXPECT_TRUE(jsonEqual(expected, Tool().toJson(), {QStringLiteral("id")}));
}

TEST(ToolJson, DefaultToolsGetDistinctBracedUuids)
{
    const Tool a;
    const Tool b;
    EXPECT_NE(a.getId(), b.getId());
    // QUuid also parses text without braces, so the brace needs a check of its own. The null check
    // then proves that the whole string parses, since QUuid turns unparsable text into a null id.
    EXPECT_TRUE(a.getId().startsWith(QLatin1Char('{')));
    EXPECT_FALSE(QUuid(a.getId()).isNull()) << a.getId().toStdString();
}

// Each thread draws identities from a generator of its own: none may repeat another thread's.
TEST(ToolJson, IdentitiesAreRandomUuidsDistinctAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    // Sized before any thread starts, and each thread appends only to its own inner vector, so no
    // lock is needed.
    std::vector<std::vector<QString>> ids(kThreads);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes t while earlier threads are still
    // running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            for (int k = 0; k < kPerThread; ++k)
                ids[std::size_t(t)].push_back(Tool().getId());
        });
    // Joining must come before ids is read, and a std::thread destroyed while still joinable would
    // terminate the program.
    for (std::thread &thread : threads)
        thread.join();
    QSet<QString> seen;
    for (const std::vector<QString> &list : ids) {
        for (const QString &id : list) {
            const QUuid uuid(id);
            // The assertions end the test at the first bad id instead of reporting up to 2000 of
            // them.
            ASSERT_EQ(uuid.version(), QUuid::Random) << id.toStdString();
            ASSERT_EQ(uuid.variant(), QUuid::DCE) << id.toStdString();
            // Written as QUuid writes it.
            ASSERT_EQ(uuid.toString(), id);
            seen.insert(id);
        }
    }
    // The set merges duplicates, so a single repeated id among the 4 * 500 = 2000 would leave
    // 1999.
    EXPECT_EQ(seen.size(), kThreads * kPerThread);
}

// Pins every setter to its key, and pins the key set: the 28 persisted fields
// and nothing of the name, picture or material rows.
TEST(ToolJson, WritesEachFieldUnderItsOwnKeyOnly)
{
    const QJsonObject written = toolWithEveryFieldSet().toJson();
    EXPECT_TRUE(jsonEqual(persistedFieldsObject(), written));
    // This count has to change together with the table when a field is added or removed.
    EXPECT_EQ(written.size(), 28);
}

TEST(ToolJson, ReadsEachKeyIntoItsOwnField)
{
    // Starts from the defaults, which differ from the samples, so a key that fromJson skips shows
    // up as a mismatch, as does a key read into the wrong field.
    Tool tool;
    tool.fromJson(persistedFieldsObject());
    for (const ToolField &f : persistedFields())
        EXPECT_EQ(f.get(tool), f.value) << f.key;
}

TEST(ToolJson, RoundTripRestoresWrittenFieldsAndLeavesUnwrittenOnesEmpty)
{
    const Tool original = toolWithEveryFieldSet();
    // The copy starts with a random id of its own, so equality below also proves that the id is
    // restored.
    Tool copy;
    copy.fromJson(original.toJson());

    EXPECT_TRUE(jsonEqual(original.toJson(), copy.toJson()));
    EXPECT_TRUE(copy.getMaterialName().isEmpty());
    EXPECT_TRUE(copy.getImage().isEmpty());
    EXPECT_TRUE(copy.getMaterialParams().isEmpty());
}

// For a missing key, strings become empty and numbers zero, except for the rows marked
// keptWhenAbsent. For example toolNumber goes from 7 to 0, while pitch stays 0.7. The id is a
// plain field here, so it is emptied too.
TEST(ToolJson, EmptyObjectZeroesPlainFieldsAndKeepsConditionalOnes)
{
    Tool tool = toolWithEveryFieldSet();
    tool.fromJson(QJsonObject());

    for (const ToolField &f : persistedFields()) {
        QJsonValue expected = f.value;
        if (!f.keptWhenAbsent)
            expected = f.value.isString() ? QJsonValue(QString()) : QJsonValue(0);
        EXPECT_EQ(f.get(tool), expected) << f.key;
    }
    // Not JSON fields, so even an empty object must leave them as they were.
    EXPECT_EQ(tool.getMaterialName(), QStringLiteral("Oak"));
    EXPECT_EQ(tool.getImage().size(), 4);
    EXPECT_EQ(tool.getMaterialParams().size(), 1);
}

TEST(ToolJson, MetalDutyAcceptsMisspeltKeyAndPrefersCorrectOne)
{
    struct Case
    {
        const char *name;
        QJsonObject obj;
        int expected;
    };
    // The third case shows that presence decides, not value: a correct key holding 0 still beats a
    // misspelt one holding 1.
    const Case cases[] = {
        {"only misspelt", {{"matelDuty", 1}}, 1},
        {"both, correct is 1", {{"matelDuty", 0}, {"metalDuty", 1}}, 1},
        {"both, correct is 0", {{"matelDuty", 1}, {"metalDuty", 0}}, 0},
        {"only correct", {{"metalDuty", 1}}, 1},
        {"neither keeps value", {}, 5},
    };
    for (const Case &c : cases) {
        Tool tool;
        // 5 appears in none of the objects, so finding it afterwards means the old value was
        // really kept and not reset or read.
        tool.setMetalDuty(5);
        tool.fromJson(c.obj);
        EXPECT_EQ(tool.getMetalDuty(), c.expected) << c.name;

        const QJsonObject written = tool.toJson();
        EXPECT_EQ(written.value(QLatin1String("metalDuty")).toInt(), c.expected) << c.name;
        // The old spelling is accepted on input only; saving a tool again moves it to the correct
        // key.
        EXPECT_FALSE(written.contains(QLatin1String("matelDuty"))) << c.name;
    }
}

TEST(ToolJson, MistypedAndNonIntegralValuesReadAsZeroOrEmpty)
{
    Tool tool;
    // QJsonValue does not convert between strings and numbers, and toInt() yields its default for
    // 2.5 because that is not a whole number. The defaults, such as tool number 1 and diameter
    // 3.175, are nonzero, so a zero proves that the field was overwritten.
    tool.fromJson(QJsonObject{{"toolNumber", 2.5},
                              {"toolType", "3"},
                              {"diameter", "6"},
                              {"toolName", 12},
                              {"pitch", "0.5"}});
    EXPECT_EQ(tool.getToolNumber(), 0);
    EXPECT_EQ(tool.getToolType(), 0);
    EXPECT_EQ(tool.getDiameter(), 0.0);
    EXPECT_TRUE(tool.getToolName().isEmpty());
    // Present thread keys are read even when mistyped.
    EXPECT_EQ(tool.getPitch(), 0.0);
}

TEST(Tool, CopyCarriesPictureAndMaterialRowsIndependently)
{
    const Tool original = toolWithEveryFieldSet();
    Tool copy = original;
    EXPECT_EQ(copy.getImage(), original.getImage());
    ASSERT_EQ(copy.getMaterialParams().size(), 1);
    EXPECT_EQ(copy.getMaterialParams().first(), original.getMaterialParams().first());

    // Emptying the copy must not reach the original through shared data.
    copy.setMaterialParams({});
    copy.setImage({});
    EXPECT_EQ(original.getMaterialParams().size(), 1);
    EXPECT_EQ(original.getImage().size(), 4);
}

TEST(Tool, TravelsInsideQVariant)
{
    const Tool tool = toolWithEveryFieldSet();
    const QVariant single = QVariant::fromValue(tool);
    const QVariant list = QVariant::fromValue(QList<Tool>{tool, Tool()});
    // On a type mismatch value<Tool>() returns a default Tool, whose fresh id would not match.
    EXPECT_EQ(single.value<Tool>().getId(), tool.getId());
    EXPECT_EQ(list.value<QList<Tool>>().size(), 2);
}

TEST(ToolMaterialPropertyStream, RoundTripsIntoExistingElementInBothByteOrders)
{
    const ToolMaterialProperty original = sampleProperty();
    // The stream's byte order belongs to the caller, so the operators must work with either, as
    // long as both ends agree.
    for (const auto order : {QDataStream::BigEndian, QDataStream::LittleEndian}) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setByteOrder(order);
            out << original;
            ASSERT_EQ(out.status(), QDataStream::Ok);
        }
        ToolMaterialProperty read;
        // Stale values make sure that reading replaces the old contents of an element instead of
        // assuming a fresh one.
        read.materialId = QStringLiteral("stale");
        read.stepDown = 99.0;
        QDataStream in(bytes);
        in.setByteOrder(order);
        in >> read;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        // Leftover bytes would mean that reader and writer disagree on the layout, which would
        // shift the next record in a longer stream.
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(read, original) << "byte order " << order;
    }
}

// The exchange files are read by other programs field by field, so the
// order and widths are part of the format.
TEST(ToolMaterialPropertyStream, WritesFieldsInFixedOrderAndWidths)
{
    const ToolMaterialProperty p = sampleProperty();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << p;
    }

    QDataStream in(bytes);
    QString propertiesId, materialId, subcategory, lastUpdate;
    // The variable types fix how many bytes each read takes: four 4-byte integers, three 8-byte
    // doubles and one byte for the flag, 41 bytes besides the strings. A changed width or order
    // shifts everything after it, so later values or the end check fail.
    qint32 spindle = 0, feed = 0, plunge = 0, coolant = 0;
    double stepOverPercent = 0, stepOver = 0, stepDown = 0;
    qint8 disabled = 0;
    in >> propertiesId >> materialId >> subcategory >> spindle >> feed >> plunge >>
        stepOverPercent >> stepOver >> stepDown >> coolant >> disabled >> lastUpdate;

    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(propertiesId, p.propertiesId);
    EXPECT_EQ(materialId, p.materialId);
    EXPECT_EQ(subcategory, p.materialSubcategoryName);
    EXPECT_EQ(spindle, p.spindleSpeed);
    EXPECT_EQ(feed, p.feedRate);
    EXPECT_EQ(plunge, p.plungeFeedRate);
    EXPECT_EQ(stepOverPercent, p.stepOverPercent);
    EXPECT_EQ(stepOver, p.stepOver);
    EXPECT_EQ(stepDown, p.stepDown);
    EXPECT_EQ(coolant, p.coolant);
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(lastUpdate, p.lastUpdateDate);
}

TEST(ToolMaterialPropertyStream, KeepsFullDoublesOnSinglePrecisionStream)
{
    const ToolMaterialProperty p = sampleProperty();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // In this mode QDataStream writes a double as a 4-byte float. The operators must therefore
    // switch to double precision for their own fields and then put the caller's setting back,
    // which is checked after writing and after reading.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << p;
    EXPECT_EQ(out.floatingPointPrecision(), QDataStream::SinglePrecision);

    ToolMaterialProperty read;
    QDataStream in(bytes);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    in >> read;
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(read.stepOver, 0.1); // exact, not 0.1f widened
    EXPECT_EQ(in.floatingPointPrecision(), QDataStream::SinglePrecision);
}
