/*
 * Defines the four Qt logging categories declared in the header, each with its filter name.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcPreviewBuilder, "fenrik.preview.builder")
Q_LOGGING_CATEGORY(lcPreviewMeshes, "fenrik.preview.builder.previews")
Q_LOGGING_CATEGORY(lcPreviewContours, "fenrik.preview.builder.contours")
Q_LOGGING_CATEGORY(lcPreviewDiagnostics, "fenrik.preview.diagnostics")
