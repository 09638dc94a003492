#pragma once

#include <QLoggingCategory>

// The toolpath builders: selections, mesh queries and the 3D drilling's holes.
Q_DECLARE_LOGGING_CATEGORY(lcPreviewBuilder)
// The preview meshes a builder leaves in the scene.
Q_DECLARE_LOGGING_CATEGORY(lcPreviewMeshes)
// Contours projected onto models.
Q_DECLARE_LOGGING_CATEGORY(lcPreviewContours)
// The height map's diagnostic dumps.
Q_DECLARE_LOGGING_CATEGORY(lcPreviewDiagnostics)
