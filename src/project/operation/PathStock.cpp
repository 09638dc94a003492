#include "operation/PathStock.h"

#include "internal/RecordFields.h"

namespace {

// Rotary sizes below 0.01 mm (compared in single precision, as the stock
// dialogs store them) mean "no rotary stock".
const double kMinRotarySize = static_cast<double>(0.01f);

} // namespace

template <> FieldTable::Fields<PathStock> RecordFields::fields<PathStock>()
{
    using FieldTable::Absent;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&PathStock::length>(Key::length),
        field<&PathStock::width>(Key::width),
        field<&PathStock::height>(Key::height),
        field<&PathStock::unit>(Key::unit),
        field<&PathStock::material>(Key::material),
        field<&PathStock::diameter>(Key::diameter),
        field<&PathStock::roundBarlength>(Key::roundBarlength),
        field<&PathStock::bProcessing4DType>(Key::bProcessing4DType),
        field<&PathStock::bSquareStockShape>(Key::bSquareStockShape),
        // Missing rotary values take the three-axis ones.
        field<&PathStock::material4d>(Key::material4d, Absent::Empty, Key::material),
        field<&PathStock::length4d>(Key::length4d, Absent::Empty, Key::length),
        field<&PathStock::width4d>(Key::width4d, Absent::Empty, Key::width),
        field<&PathStock::height4d>(Key::height4d, Absent::Empty, Key::height),
    };
}

QJsonObject PathStock::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void PathStock::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

template <typename JsonObject> void PathStock::readJson(const JsonObject &obj)
{
    RecordFields::read(*this, obj);

    // Files from before rotary stock had neither flag: three-axis, square bar.
    if (!obj.contains(ProjectKeys::bProcessing4DType) ||
        !obj.contains(ProjectKeys::bSquareStockShape)) {
        bProcessing4DType = false;
        bSquareStockShape = true;
    }
    if (length4d < kMinRotarySize && width4d < kMinRotarySize && height4d < kMinRotarySize)
        bProcessing4DType = false;
}

void PathStock::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void PathStock::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
