#pragma once

// The shape of one tool as the header and the tool-change comments describe it, for the
// in-program stock simulation. Lengths in mm.
struct GcodeToolShape
{
    // 0 ball nose (also any type not listed), 1 flat end, 2 cone (V-bit and engraving tools).
    int kind = 0;
    int number = 0;
    // Cutter radius; for a cone its tip radius.
    float radius = 0;
    // For a cone its radius at the top; 1.2 for the other kinds.
    float topRadius = 1.2f;
    // Flute length; for a cone the cone height; 10 for tools known only from a comment.
    float height = 10.0f;
};
