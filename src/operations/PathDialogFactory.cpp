/*
 * Maps an operation type code to the parameter dialog that edits it. One switch picks the concrete
 * widget, hands it the project and the parent, and returns it as a BasePathWgt, so callers need
 * none of the concrete classes. Nothing is cached or shared: two calls with the same code give two
 * separate dialogs.
 */
#include "PathDialogFactory.h"

#include "dialogs/internal/Chamfer2DPathWgt.h"
#include "dialogs/internal/Chamfer3DPathWgt.h"
#include "dialogs/internal/Contour2DPathWgt.h"
#include "dialogs/internal/Contour3DPathWgt.h"
#include "dialogs/internal/Drill2DPathWgt.h"
#include "dialogs/internal/Drill3DPathWgt.h"
#include "dialogs/internal/LaserImagePathWgt.h"
#include "dialogs/internal/LaserVectorPathWgt.h"
#include "dialogs/internal/Pocket2DPathWgt.h"
#include "dialogs/internal/Pocket3DPathWgt.h"
#include "dialogs/internal/Relief4AxisPathWgt.h"
#include "dialogs/internal/ReliefPathWgt.h"
#include "dialogs/internal/RotationReliefPathWgt.h"
#include "dialogs/internal/TangentialCutPathWgt.h"
#include "dialogs/internal/Thread2DPathWgt.h"
#include "dialogs/internal/Thread3DPathWgt.h"
#include "dialogs/VCarvePathWgt.h"
#include "dialogs/internal/VToolPathWgt.h"

#include <project/PathType.h>

// Turning a unique_ptr of a concrete dialog into one of BasePathWgt needs the full class
// definition, so a new case also needs its include. Where a dialog takes parent as its Qt parent,
// the result must be destroyed or released before that parent, which deletes its children itself.
std::unique_ptr<BasePathWgt> createPathDialog(int type, ProjectManager &project, QWidget *parent)
{
    // type is a plain int, so the compiler does not warn when a PathType code has no case.
    switch (type) {
    case PathType::kPocket2D:
        return std::make_unique<Pocket2DPathWgt>(project, parent);
    case PathType::kContour2D:
        return std::make_unique<Contour2DPathWgt>(project, parent);
    case PathType::kDrill2D:
        return std::make_unique<Drill2DPathWgt>(project, parent);
    case PathType::kLaserImage:
        return std::make_unique<LaserImagePathWgt>(project, parent);
    case PathType::kLaserVector:
        return std::make_unique<LaserVectorPathWgt>(project, parent);
    case PathType::kRelief3D:
        return std::make_unique<ReliefPathWgt>(project, parent);
    case PathType::kPocket3D:
        return std::make_unique<Pocket3DPathWgt>(project, parent);
    case PathType::kContour3D:
        return std::make_unique<Contour3DPathWgt>(project, parent);
    case PathType::kThread2D:
        return std::make_unique<Thread2DPathWgt>(project, parent);
    case PathType::kDrill3D:
        return std::make_unique<Drill3DPathWgt>(project, parent);
    case PathType::kRotationRelief:
        return std::make_unique<RotationReliefPathWgt>(project, parent);
    case PathType::kThread3D:
        return std::make_unique<Thread3DPathWgt>(project, parent);
    case PathType::kChamfer2D:
        return std::make_unique<Chamfer2DPathWgt>(project, parent);
    case PathType::kChamfer3D:
        return std::make_unique<Chamfer3DPathWgt>(project, parent);
    // Not to be mixed up with kRotationRelief above, which opens RotationReliefPathWgt.
    case PathType::kRotation4D:
        return std::make_unique<Relief4AxisPathWgt>(project, parent);
    case PathType::kTangentialCut:
        return std::make_unique<TangentialCutPathWgt>(project, parent);
    case PathType::kVCarve:
        return std::make_unique<VCarvePathWgt>(project, parent);
    case PathType::kVTool:
        return std::make_unique<VToolPathWgt>(project, parent);
    // A code without a case ends here, so the result must be tested before use.
    default:
        return nullptr;
    }
}
