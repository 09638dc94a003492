#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Paths;
class ProjectData;
class Tool;

// The operation types the operations list adds, by type code: display names and new records
// made from the type's template file. GUI thread only.
namespace OperationCatalogue {

// The translated name ("2D Pocket", ...); empty for an unknown code.
QString displayName(int type);

// Looks a tool up in the tool library by id; false when the library has none. Empty: the
// program's tool library.
std::function<bool(const QString &id, Tool &tool)> &libraryToolLookup();

// A new record of the type from its template: id, no results, the selected meshes, the tools
// with the cutting data of the project's material, numbered against the project's records
// and, on a four-axis project, fitted to its stock. The name is the tool prefix and the
// display name. The record is not added to the project. Null for an unknown code.
std::unique_ptr<Paths> createFromTemplate(const ProjectData &project, int type,
                                          const std::vector<std::string> &meshes,
                                          int selectedCount);

// The stock radius of a four-axis project: half the diameter of a round stock, else half the
// diagonal of the block's section.
float fourAxisStockRadius(int stockShape, double width, double height, double diameter);

} // namespace OperationCatalogue
