#pragma once

// The fields of a 3D contour or 3D chamfer record that the contour choosers read and write,
// through one face for both record classes.

#include <string>
#include <vector>

class Chamfer3DPath;
class Contour3DPath;
class Paths;

namespace selection {

// Records of either class, else none: every member is then a no-op reading empty or 0.
class ContourRecordFields
{
public:
    explicit ContourRecordFields(Paths *record);

    bool isValid() const;
    bool isChamfer() const;
    std::vector<std::string> modelIds() const;
    void setModelIds(const std::vector<std::string> &ids, int count);
    int modelCount() const;
    std::vector<std::string> contourIds() const;
    void setContourIds(const std::vector<std::string> &ids);
    std::vector<std::string> selectedIds() const;
    int selectedCount() const;
    void setSelected(const std::vector<std::string> &ids, int count);
    int chooseType() const;
    void setChooseType(int type);
    bool selectModel() const;
    void setSelectModel(bool on);
    bool alreadyChamfer() const;
    void setAlreadyChamfer(bool on);

private:
    Paths *m_record = nullptr;
    Contour3DPath *m_contour = nullptr;
    Chamfer3DPath *m_chamfer = nullptr;
};

// A list with a count of 0 or less, or an empty list, is empty with count 0.
void normaliseChoice(std::vector<std::string> &ids, int &count);

// The record's operation type code, -1 without a record.
int recordType(const Paths *record);

} // namespace selection
