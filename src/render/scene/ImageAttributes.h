#pragma once

class Mesh;

// Picture adjustments of an image plane: brightness and contrast in percent
// (0 leaves the picture), gamma as an exponent divisor (1 leaves it).
struct Image_Attr
{
    double brightness = 0.0;
    double contrast = 0.0;
    double gamma = 1.0;
};

// The attributes last applied to the image mesh (the neutral ones when none).
Image_Attr imageAttributesOf(const Mesh *mesh);
// Applies the attributes to the mesh's source picture, keeps them in the
// mesh and refreshes its texture when it has one. Nothing for null or a mesh
// without a picture. A gamma at or below 0.01 counts as 0.01.
void applyImageAttributes(Mesh *mesh, const Image_Attr &attributes);
