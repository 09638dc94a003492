#pragma once

#include <memory>

class BasePathWgt;
class ProjectManager;
class QWidget;

// The parameter dialog of an operation type code; null for the codes without one here
// (V-carve 5, V-tool 16) and for unknown codes. The caller owns it; it edits records of project.
std::unique_ptr<BasePathWgt> createPathDialog(int type, ProjectManager &project,
                                              QWidget *parent = nullptr);
