/*
 * Draws geometry in its vertex colours with the shared shader pair. The constructor and clone()
 * both build a program, so a copy does not rely on the one it was copied from.
 */
#include "AxisGeoMaterial.h"

#include "internal/VertexColorProgram.h"

using namespace fenrik::render::internal;

AxisGeoMaterial::AxisGeoMaterial()
{
    buildProgram();
    name = "AxisMaterial";
}

void AxisGeoMaterial::buildProgram()
{
    createProgram(kVertexColorVertex, kVertexColorFragment);
}

void AxisGeoMaterial::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    bindColorAttribute(geometry);
    Material::setupVertexAttributes(geometry);
}

Material *AxisGeoMaterial::clone() const
{
    auto *copy = new AxisGeoMaterial(*this);
    copy->buildProgram();
    return copy;
}
