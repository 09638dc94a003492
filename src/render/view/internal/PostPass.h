#pragma once

#include <map>
#include <string>
#include <utility>

class Camera;
class ShaderProgram;

// A full-screen pass: one program over a screen quad, given the camera and
// every texture of its input table under the table's names. The view keeps
// one with the anti-aliasing program; no frame draws it. GL thread.
class PostPass
{
public:
    // The program stays the caller's.
    explicit PostPass(ShaderProgram *passProgram) : program(passProgram) {}
    virtual ~PostPass();
    PostPass(const PostPass &) = delete;
    PostPass &operator=(const PostPass &) = delete;

    // Into the bound frame buffer with the current viewport.
    virtual void draw(Camera *camera);

    int enabled = 1;
    std::string name;
    ShaderProgram *program;
    // name -> (GL texture, target); bound as 2D textures in name order.
    std::map<std::string, std::pair<unsigned int, unsigned int>> inputTextures;

private:
    // The quad of this pass's context (one per pass, so passes of different
    // contexts never share GL names).
    unsigned int quadVao = 0;
    unsigned int quadVbo = 0;
};
