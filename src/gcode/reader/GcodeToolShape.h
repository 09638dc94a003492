#pragma once

// The shape of one tool as the header and the tool-change comments describe it, for the
// in-program stock simulation. Lengths in mm.
struct GcodeToolShape
{
    // 0 ball nose (also any type not listed), 1 flat end, 2 cone (V-bit and engraving tools),
    // 3 tapered ball nose.
    int kind = 0;
    int number = 0;
    // Cutter radius; for a cone its tip radius; for a tapered ball nose its ball's.
    float radius = 0;
    // For a cone or a tapered ball nose its radius at the top; 1.2 for the other kinds.
    float topRadius = 1.2f;
    // For a tapered ball nose the cone's half angle, degrees.
    float halfAngle = 0;
    // Flute length; for a cone the cone height; 10 for tools known only from a comment.
    float height = 10.0f;
};
