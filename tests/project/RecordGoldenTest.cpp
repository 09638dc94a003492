// Golden files of the stored records: each file under data/records/ holds a
// record as this version stores it ("stored", every value away from its
// default) and what reading an empty object gives ("fromEmptyObject"). They
// pin every key, its value type and the rule for a missing key.

#include <project/MachineInfo.h>
#include <project/MaterialInfo.h>
#include <project/MaterialObject.h>
#include <project/MaterialStockSize.h>
#include <project/ModelAutoProcess.h>
#include <project/ModelInfo.h>
#include <project/StockInfo.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathRamping.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/PathStockMaterial.h>
#include <project/operation/PathTabs.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/RotationV4DPath.h>
#include <project/operation/RotationVReliefPath.h>
#include <project/operation/SupportTabInfo.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>
#include <project/scheme/BaseScheme.h>
#include <project/scheme/CNC2DSchemeInfo.h>
#include <project/scheme/CNC3DSchemeInfo.h>
#include <project/scheme/LaserImageScheme.h>
#include <project/scheme/LaserVectorScheme.h>
#include <project/scheme/Relief4DSchemeInfo.h>

#include <project/internal/RecordJson.h>
#include <project/internal/RecordJsonWriter.h>
#include <support/JsonCompare.h>
#include <support/TestData.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <ostream>

namespace {

struct GoldenRecord
{
    const char *name; // the record class, also the file name
    std::function<QJsonObject(const QJsonObject &)> readBack;
    // The same, the record read from the object's parsed bytes.
    std::function<QJsonObject(const QJsonObject &)> readBackFromBytes;
    // The record read from a document's parsed bytes.
    std::function<QJsonObject(const QByteArray &)> readBackFromText;
    // The record read from the object, written by QJsonDocument and by the record writer.
    std::function<std::pair<QByteArray, QByteArray>(const QJsonObject &)> writtenBothWays;
};

void PrintTo(const GoldenRecord &record, std::ostream *os)
{
    *os << record.name;
}

// A fresh record of the class reads obj and writes itself.
template <typename Record> GoldenRecord golden(const char *name)
{
    return {name,
            [](const QJsonObject &obj) {
                Record record;
                record.fromJson(obj);
                return record.toJson();
            },
            [](const QJsonObject &obj) {
                const auto doc = RecordJson::Document::parse(QJsonDocument(obj).toJson());
                EXPECT_TRUE(doc);
                Record record;
                if (doc)
                    record.fromJson(doc->root());
                return record.toJson();
            },
            [](const QByteArray &text) {
                const auto doc = RecordJson::Document::parse(text);
                EXPECT_TRUE(doc);
                Record record;
                if (doc)
                    record.fromJson(doc->root());
                return record.toJson();
            },
            [](const QJsonObject &obj) {
                Record record;
                record.fromJson(obj);
                RecordJson::ObjectWriter out(1);
                record.writeJson(out);
                return std::make_pair(QJsonDocument(record.toJson()).toJson(), out.document());
            }};
}

QJsonObject loadGolden(const char *name)
{
    const QString path = QDir::cleanPath(fenrik::test::testDataPath(
        QStringLiteral("../project/data/records/%1.json").arg(QLatin1String(name))));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

class RecordGolden : public ::testing::TestWithParam<GoldenRecord>
{
};

TEST_P(RecordGolden, StoredRecordReadsAndWritesBackUnchanged)
{
    const QJsonObject stored = loadGolden(GetParam().name).value("stored").toObject();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(fenrik::test::jsonEqual(stored, GetParam().readBack(stored)));
}

TEST_P(RecordGolden, EmptyObjectReadsAsTheStoredDefaults)
{
    const QJsonObject expected = loadGolden(GetParam().name).value("fromEmptyObject").toObject();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(fenrik::test::jsonEqual(expected, GetParam().readBack(QJsonObject())));
}

// Every value replaced by one of another type: numbers by text, text by a number, flags
// by a number, lists by an object and objects by a list.
QJsonObject mistyped(const QJsonObject &obj)
{
    QJsonObject out;
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        const QJsonValue v = it.value();
        QJsonValue other;
        if (v.isDouble())
            other = QString::number(v.toDouble());
        else if (v.isString())
            other = 2.5;
        else if (v.isBool())
            other = 1;
        else if (v.isArray())
            other = QJsonObject{{QStringLiteral("0"), 1}};
        else if (v.isObject())
            other = QJsonArray{mistyped(v.toObject())};
        else
            other = false;
        out.insert(it.key(), other);
    }
    return out;
}

// Stored, empty, mistyped and (with each list and object's insides mistyped) half-mistyped
// objects read the same from the parsed bytes as from the object.
TEST_P(RecordGolden, ParsedBytesReadAsTheObject)
{
    const QJsonObject stored = loadGolden(GetParam().name).value("stored").toObject();
    ASSERT_FALSE(stored.isEmpty());
    QJsonObject inner = stored;
    for (auto it = inner.begin(); it != inner.end(); ++it) {
        if (it.value().isObject())
            it.value() = mistyped(it.value().toObject());
        else if (it.value().isArray() && !it.value().toArray().isEmpty()
                 && it.value().toArray().at(0).isObject())
            it.value() = QJsonArray{mistyped(it.value().toArray().at(0).toObject())};
    }
    for (const QJsonObject &obj : {stored, QJsonObject(), mistyped(stored), inner}) {
        const QJsonObject fromObject = GetParam().readBack(obj);
        EXPECT_TRUE(fenrik::test::jsonEqual(fromObject, GetParam().readBackFromBytes(obj)))
            << QJsonDocument(obj).toJson().toStdString();
    }
}

// Objects written by hand rather than by us, at every level: keys in another order,
// keys we do not know, keys left out, and keys repeated (the first time with a value of
// another type).
enum class Written
{
    Reversed,
    WithUnknownKeys,
    EveryThirdLeftOut,
    Repeated,
};

QByteArray writtenByHand(const QJsonValue &value, Written how);

QByteArray memberText(const QString &key, const QJsonValue &value, Written how)
{
    return QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ':'
           + writtenByHand(value, how);
}

QByteArray writtenByHand(const QJsonValue &value, Written how)
{
    if (value.isArray()) {
        QByteArrayList elements;
        for (const QJsonValue &element : value.toArray())
            elements.append(writtenByHand(element, how));
        return '[' + elements.join(',') + ']';
    }
    if (!value.isObject())
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    const QJsonObject obj = value.toObject();
    QByteArrayList members;
    int n = 0;
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it, ++n) {
        switch (how) {
        case Written::Reversed:
            members.prepend(memberText(it.key(), it.value(), how));
            break;
        case Written::WithUnknownKeys:
            // Before, between and after the known keys, in byte order still.
            if (n == 0)
                members.append(memberText(QStringLiteral("AAA"), 1, how));
            members.append(memberText(it.key(), it.value(), how));
            members.append(memberText(it.key() + QStringLiteral("_"), QJsonArray{1}, how));
            members.append(memberText(it.key() + QStringLiteral("_z"), QStringLiteral("x"), how));
            break;
        case Written::EveryThirdLeftOut:
            if (n % 3 != 1)
                members.append(memberText(it.key(), it.value(), how));
            break;
        case Written::Repeated: {
            const QJsonValue other =
                it.value().isString() ? QJsonValue(3) : QJsonValue(QStringLiteral("7"));
            members.append(memberText(it.key(), other, how));
            members.append(memberText(it.key(), it.value(), how));
            break;
        }
        }
    }
    if (how == Written::WithUnknownKeys)
        members.append(memberText(QStringLiteral("zzz"), QJsonObject{{"a", 1}}, Written::Reversed));
    return '{' + members.join(',') + '}';
}

// QJsonDocument's reading of the same bytes is the reference.
TEST_P(RecordGolden, HandWrittenBytesReadAsQJsonDocument)
{
    const QJsonObject stored = loadGolden(GetParam().name).value("stored").toObject();
    ASSERT_FALSE(stored.isEmpty());
    for (Written how : {Written::Reversed, Written::WithUnknownKeys, Written::EveryThirdLeftOut,
                        Written::Repeated}) {
        const QByteArray text = writtenByHand(stored, how);
        SCOPED_TRACE(text.toStdString());
        QJsonParseError error;
        const QJsonObject qt = QJsonDocument::fromJson(text, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        // Of a repeated key the last value is read. (QJsonDocument's parser keeps the last in
        // small objects only; in larger ones its sort leaves now the first, now the last.)
        const QJsonObject expected = how == Written::Repeated ? stored : qt;
        EXPECT_TRUE(fenrik::test::jsonEqual(GetParam().readBack(expected),
                                            GetParam().readBackFromText(text)));
    }
}

// The writer gives QJsonDocument's bytes for the stored record, the defaults and the
// mistyped record's reading.
TEST_P(RecordGolden, WriterGivesTheBytesOfQJsonDocument)
{
    const QJsonObject stored = loadGolden(GetParam().name).value("stored").toObject();
    ASSERT_FALSE(stored.isEmpty());
    for (const QJsonObject &obj : {stored, QJsonObject(), mistyped(stored)}) {
        const auto [qt, ours] = GetParam().writtenBothWays(obj);
        EXPECT_EQ(ours, qt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Golden, RecordGolden,
    ::testing::Values(
        golden<Pocket2DPath>("Pocket2DPath"), golden<Contour2DPath>("Contour2DPath"),
        golden<Drill2DPath>("Drill2DPath"), golden<LaserImagePath>("LaserImagePath"),
        golden<LaserVectorPath>("LaserVectorPath"), golden<VCarvePath>("VCarvePath"),
        golden<Relief3DPath>("Relief3DPath"), golden<Pocket3DPath>("Pocket3DPath"),
        golden<Contour3DPath>("Contour3DPath"), golden<Thread2DPath>("Thread2DPath"),
        golden<Drill3DPath>("Drill3DPath"), golden<RotationReliefPath>("RotationReliefPath"),
        golden<Thread3DPath>("Thread3DPath"), golden<Chamfer2DPath>("Chamfer2DPath"),
        golden<Chamfer3DPath>("Chamfer3DPath"), golden<RotationV4DPath>("RotationV4DPath"),
        golden<RotationVReliefPath>("RotationVReliefPath"), golden<VToolPath>("VToolPath"),
        golden<TangentialCutPath>("TangentialCutPath"), golden<PathDepth>("PathDepth"),
        golden<PathRamping>("PathRamping"), golden<PathSafePosition>("PathSafePosition"),
        golden<PathTabs>("PathTabs"), golden<PathStockMaterial>("PathStockMaterial"),
        golden<SupportTabInfo>("SupportTabInfo"), golden<BaseScheme>("BaseScheme"),
        golden<Pocket2DScheme>("Pocket2DScheme"), golden<Thread2DScheme>("Thread2DScheme"),
        golden<Drill2DScheme>("Drill2DScheme"), golden<Contour2DScheme>("Contour2DScheme"),
        golden<Chamfer2DScheme>("Chamfer2DScheme"), golden<LaserVectorScheme>("LaserVectorScheme"),
        golden<LaserImageScheme>("LaserImageScheme"), golden<Pocket3DScheme>("Pocket3DScheme"),
        golden<Thread3DScheme>("Thread3DScheme"), golden<Drill3DScheme>("Drill3DScheme"),
        golden<Contour3DScheme>("Contour3DScheme"), golden<Chamfer3DScheme>("Chamfer3DScheme"),
        golden<Relief4DSchemeInfo>("Relief4DSchemeInfo"), golden<MachineInfo>("MachineInfo"),
        golden<MaterialInfo>("MaterialInfo"), golden<MaterialObject>("MaterialObject"),
        golden<MaterialStockSize>("MaterialStockSize"), golden<ModelInfo>("ModelInfo"),
        golden<ModelAutoProcess>("ModelAutoProcess"), golden<StockInfo>("StockInfo"),
        golden<Tool>("Tool")),
    [](const ::testing::TestParamInfo<GoldenRecord> &paramInfo) {
        return std::string(paramInfo.param.name);
    });

} // namespace
