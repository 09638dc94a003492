/*
 * Reads and writes the choice fields of a contour or chamfer record without its caller asking
 * which of the two it holds. The constructor casts the record once to both classes, and the
 * accessors forward to the cast that succeeded. The selected list and its count live in the base
 * record, so they work for a record of any class. The object only points at the record, which must
 * outlive it.
 */
#include "internal/RecordFields.h"

#include <project/Paths.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>

namespace selection {

// A null record, or one of another class, leaves both casts null.
ContourRecordFields::ContourRecordFields(Paths *record)
    : m_record(record), m_contour(dynamic_cast<Contour3DPath *>(record)),
      m_chamfer(dynamic_cast<Chamfer3DPath *>(record))
{
}

bool ContourRecordFields::isValid() const { return m_contour || m_chamfer; }

bool ContourRecordFields::isChamfer() const { return m_chamfer != nullptr; }

std::vector<std::string> ContourRecordFields::modelIds() const
{
    if (m_contour)
        return m_contour->getModelMeshIds();
    return m_chamfer ? m_chamfer->getModelMeshIds() : std::vector<std::string>{};
}

void ContourRecordFields::setModelIds(const std::vector<std::string> &ids, int count)
{
    // Works on a copy because normaliseChoice edits in place. Ids a and b with count 0 are stored
    // as an empty list and 0; with count 5 the list and the 5 are both kept, as the count is not
    // matched to the list's size.
    std::vector<std::string> list = ids;
    normaliseChoice(list, count);
    if (m_contour) {
        m_contour->setModelMeshIds(list);
        m_contour->setModelObjCount(count);
    } else if (m_chamfer) {
        m_chamfer->setModelMeshIds(list);
        m_chamfer->setModelObjCount(count);
    }
}

int ContourRecordFields::modelCount() const
{
    if (m_contour)
        return m_contour->getModelObjCount();
    return m_chamfer ? m_chamfer->getModelObjCount() : 0;
}

std::vector<std::string> ContourRecordFields::contourIds() const
{
    if (m_contour)
        return m_contour->getContourMeshIds();
    return m_chamfer ? m_chamfer->getContourMeshIds() : std::vector<std::string>{};
}

void ContourRecordFields::setContourIds(const std::vector<std::string> &ids)
{
    // The ids are stored as given: contour lines carry no count here, so nothing is normalised.
    if (m_contour)
        m_contour->setContourMeshIds(ids);
    else if (m_chamfer)
        m_chamfer->setContourMeshIds(ids);
}

std::vector<std::string> ContourRecordFields::selectedIds() const
{
    return m_record ? m_record->getSelectedMeshes() : std::vector<std::string>{};
}

int ContourRecordFields::selectedCount() const
{
    return m_record ? m_record->getSelectObjCount() : 0;
}

void ContourRecordFields::setSelected(const std::vector<std::string> &ids, int count)
{
    // The base record is enough here, so the choice is stored even when isValid is false.
    if (!m_record)
        return;
    std::vector<std::string> list = ids;
    normaliseChoice(list, count);
    m_record->setSelectedMeshes(list);
    m_record->setSelectObjCount(count);
}

int ContourRecordFields::chooseType() const
{
    if (m_contour)
        return m_contour->getChooseType();
    return m_chamfer ? m_chamfer->getChooseType() : 0;
}

void ContourRecordFields::setChooseType(int type)
{
    if (m_contour)
        m_contour->setChooseType(type);
    else if (m_chamfer)
        m_chamfer->setChooseType(type);
}

bool ContourRecordFields::selectModel() const
{
    if (m_contour)
        return m_contour->selectModel;
    return m_chamfer && m_chamfer->selectModel;
}

void ContourRecordFields::setSelectModel(bool on)
{
    if (m_contour)
        m_contour->selectModel = on;
    else if (m_chamfer)
        m_chamfer->selectModel = on;
}

bool ContourRecordFields::alreadyChamfer() const { return m_chamfer && m_chamfer->alreadyChamfer; }

void ContourRecordFields::setAlreadyChamfer(bool on)
{
    if (m_chamfer)
        m_chamfer->alreadyChamfer = on;
}

void normaliseChoice(std::vector<std::string> &ids, int &count)
{
    if (ids.empty() || count <= 0) {
        ids.clear();
        count = 0;
    }
}

int recordType(const Paths *record) { return record ? record->getType() : -1; }

} // namespace selection
