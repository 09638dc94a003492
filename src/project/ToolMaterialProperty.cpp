/*
 * Compares tool material rows and streams them in binary form. Both stream operators pass the same
 * twelve fields in the same order, with no key or length around the row, so a field added or moved
 * in one must change in the other. Each holds a scope object that fixes the floating-point
 * precision for the row and then puts the stream's own setting back.
 */
#include "ToolMaterialProperty.h"

#include <QDataStream>

namespace {

// The exchange format stores doubles at full width; a stream left in
// single-precision mode would otherwise silently truncate the step values.
class DoublePrecisionScope
{
public:
    // The old precision is saved before the body overwrites it; the scope keeps a reference, so
    // the stream must outlive it.
    explicit DoublePrecisionScope(QDataStream &stream)
        : m_stream(stream), m_saved(stream.floatingPointPrecision())
    {
        m_stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    ~DoublePrecisionScope() { m_stream.setFloatingPointPrecision(m_saved); }
    // A copy would restore the precision a second time, possibly after the stream had been given
    // another one.
    DoublePrecisionScope(const DoublePrecisionScope &) = delete;
    DoublePrecisionScope &operator=(const DoublePrecisionScope &) = delete;

private:
    QDataStream &m_stream;
    QDataStream::FloatingPointPrecision m_saved;
};

// The integer fields go through QDataStream's qint32 overloads.
static_assert(sizeof(int) == sizeof(qint32), "int fields are streamed as 32-bit integers");

} // namespace

// Doubles are compared exactly, and the update date counts: rows with equal cutting values but
// different dates are unequal.
bool ToolMaterialProperty::operator==(const ToolMaterialProperty &other) const
{
    return propertiesId == other.propertiesId && materialId == other.materialId &&
           materialSubcategoryName == other.materialSubcategoryName &&
           spindleSpeed == other.spindleSpeed && feedRate == other.feedRate &&
           plungeFeedRate == other.plungeFeedRate && stepOverPercent == other.stepOverPercent &&
           stepOver == other.stepOver && stepDown == other.stepDown && coolant == other.coolant &&
           disabled == other.disabled && lastUpdateDate == other.lastUpdateDate;
}

QDataStream &operator<<(QDataStream &out, const ToolMaterialProperty &property)
{
    // Must stay a named variable: a temporary would be destroyed at the semicolon, before the
    // fields are streamed. With it, a stepDown of 0.1 takes 8 bytes even on a single-precision
    // stream.
    const DoublePrecisionScope precision(out);
    out << property.propertiesId << property.materialId << property.materialSubcategoryName
        << property.spindleSpeed << property.feedRate << property.plungeFeedRate
        << property.stepOverPercent << property.stepOver << property.stepDown << property.coolant
        << property.disabled << property.lastUpdateDate;
    return out;
}

// A stream that ends early doesn't throw for it; the row may already be partly overwritten, so
// callers need to check the stream's status.
QDataStream &operator>>(QDataStream &in, ToolMaterialProperty &property)
{
    const DoublePrecisionScope precision(in);
    in >> property.propertiesId >> property.materialId >> property.materialSubcategoryName >>
        property.spindleSpeed >> property.feedRate >> property.plungeFeedRate >>
        property.stepOverPercent >> property.stepOver >> property.stepDown >> property.coolant >>
        property.disabled >> property.lastUpdateDate;
    return in;
}
