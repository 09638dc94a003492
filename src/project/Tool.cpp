/*
 * Maps a tool to and from its JSON record through a single field table. The QJsonObject and
 * RecordJson methods hand the tool to the same RecordFields calls, so a change to the table
 * reaches reading and writing alike. Members without a row are neither written nor read.
 */
#include "Tool.h"

#include "internal/RecordFields.h"
#include "internal/RecordId.h"


template <> FieldTable::Fields<Tool> RecordFields::fields<Tool>()
{
    using FieldTable::Absent;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // Rows marked KeepMember leave the member alone when the key is absent; the others reset it.
    // Reading a record that holds only a pitch of 0.5 into a new tool gives pitch 0.5, keeps
    // thread size 2.5 and drill diameter 2.05, but turns the diameter from 3.175 into 0.
    return {
        field<&Tool::id>(Key::id),
        field<&Tool::gID>(Key::gID),
        field<&Tool::toolName>(Key::toolName),
        field<&Tool::strGroupID>(Key::strGroupID),
        field<&Tool::toolNumber>(Key::toolNumber),
        field<&Tool::toolType>(Key::toolType),
        field<&Tool::stepOver>(Key::stepOver),
        field<&Tool::stepOverMM>(Key::stepOverMM),
        field<&Tool::spindleSpeed>(Key::spindleSpeed),
        field<&Tool::feedrate>(Key::feedrate),
        field<&Tool::plungeFeedrate>(Key::plungeFeedrate),
        field<&Tool::materialPropertyId>(Key::materialPropertyId),
        field<&Tool::stepDown>(Key::stepDown),
        field<&Tool::diameter>(Key::diameter),
        field<&Tool::angle>(Key::angle),
        field<&Tool::tipDiameter>(Key::tipDiameter),
        field<&Tool::halfAngle>(Key::halfAngle),
        field<&Tool::cornerRadius>(Key::cornerRadius),
        field<&Tool::coolant>(Key::coolant),
        field<&Tool::handleDiameter>(Key::handleDiameter),
        field<&Tool::stickoutLength>(Key::stickoutLength),
        field<&Tool::shoulderLength>(Key::shoulderLength),
        field<&Tool::fluteLength>(Key::fluteLength),
        field<&Tool::threadAngle>(Key::threadAngle),
        // The correctly spelt key wins over the misspelt one of older files.
        field<&Tool::metalDuty>(Key::metalDuty, Absent::KeepMember, Key::matelDuty),
        // Without thread values the tool keeps its own (M2.5 on a new tool).
        field<&Tool::threadSpecification>(Key::threadSpecification, Absent::KeepMember),
        field<&Tool::pitch>(Key::pitch, Absent::KeepMember),
        field<&Tool::drillDiameter>(Key::drillDiameter, Absent::KeepMember),
    };
}

// The id is drawn only here; copying a tool copies its id too, so a duplicate that must be
// distinct needs setId.
Tool::Tool() : id(newRecordId()) {}

QJsonObject Tool::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void Tool::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void Tool::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void Tool::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}
