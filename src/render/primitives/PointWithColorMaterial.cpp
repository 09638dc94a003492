/*
 * Draws geometry with a colour per vertex, using the shared vertex colour shaders.
 */
#include "internal/PointWithColorMaterial.h"

#include "internal/VertexColorProgram.h"

using namespace fenrik::render::internal;

PointWithColorMaterial::PointWithColorMaterial()
{
    buildProgram();
    name = "PointWithColorMaterial";
}

void PointWithColorMaterial::buildProgram()
{
    createProgram(kVertexColorVertex, kVertexColorFragment);
}

void PointWithColorMaterial::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    // The base class call follows for the remaining attributes. Without a ready program there is
    // nothing to bind to, so both steps are skipped.
    bindColorAttribute(geometry);
    Material::setupVertexAttributes(geometry);
}

Material *PointWithColorMaterial::clone() const
{
    auto *copy = new PointWithColorMaterial(*this);
    copy->buildProgram();
    return copy;
}
