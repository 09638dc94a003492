#pragma once

#include "ToolMeshes.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Camera;
class QByteArray;
class ShaderProgram;
struct ToolpathLineBuffer;

namespace stocksim {
class CompressVolume;
struct MillingPreviewDelta;
struct PcbSurfaceSnapshot;
} // namespace stocksim

// The simulated stock in the 3D view without a stock mesh: a renderer ray-marches the dexel
// volume into depth frames (eye depth of the stock surface per pixel, 0 where the ray misses)
// and this display turns the newest frame into the lit picture with one full-screen triangle,
// then draws the toolpath lines and the tool with the frame's own camera. GUI thread, with
// the view's OpenGL 3.3 core context current for every GL call.

namespace dexel_display_text {
inline constexpr const char kShaderCompileFailed[] = "shader compile failed: ";
inline constexpr const char kProgramLinkFailed[] = "program link failed: ";
inline constexpr const char kInvalidDepthFrame[] = "Invalid completed shared depth frame";
inline constexpr const char kBadDisplayTexture[] =
    "SetDisplayTexture expects RGBA data with x * y * 4 bytes";
inline constexpr const char kIncompleteCollisionDelta[] = "preview collision delta is incomplete";
} // namespace dexel_display_text

// A finished depth frame as the display takes it: width x height floats row by row, bottom
// row first.
struct DepthFrame
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<float> pixels;
    bool interacting = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    // The copper cut map of the moves the frame shows; null outside PCB shading.
    std::shared_ptr<const stocksim::PcbSurfaceSnapshot> pcbSurface;
};

// Where depth frames come from (the preview renderer, or a stand-in in tests).
class DexelFrameSource
{
public:
    virtual ~DexelFrameSource() = default;
    virtual bool hasPendingRendererWork() = 0;
    // The program position (move index) the next frames should show.
    virtual void setDisplayPosition(std::int32_t position) = 0;
    // Asks for a frame of this camera; true with `frame` filled when a newer frame than the
    // last one taken is ready.
    virtual bool requestPreviewFrame(std::int32_t width, std::int32_t height,
                                     const glm::mat4 &view, const glm::mat4 &projection,
                                     const glm::mat4 &inverseViewProjection, bool interacting,
                                     DepthFrame &frame) = 0;
};

// What the display reads of the view's camera each frame.
struct DexelCamera
{
    glm::vec3 eye{0.0f, 0.0f, 1.0f};
    glm::vec3 target{0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::mat4 projection{1.0f};
    bool perspective = true;
    // View size in device-independent pixels and the device pixel ratio.
    float viewWidth = 1.0f;
    float viewHeight = 1.0f;
    float pixelRatio = 1.0f;
    // An orbit, pan or zoom drag is in progress.
    bool gesture = false;
    // The scene box the shading depth is measured against.
    glm::vec3 sceneMin{0.0f};
    glm::vec3 sceneMax{0.0f};
};

// The offset that makes eye depth + offset = n . (M - p) + k B, M the scene box's corner
// nearest the eye, so moving the camera along its view direction does not recolour the stock
// and no point of the box lies nearer than k B; 0 where it is undefined.
float shadingDepthOffset(const DexelCamera &camera, const glm::mat4 &view);
// Any of the 16 elements apart by more than 1e-5.
bool matricesDiffer(const glm::mat4 &a, const glm::mat4 &b);

// A texture of one frame kind; nearest filtering, clamped.
struct FrameTarget
{
    unsigned int texture = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The frame this draw asks for.
struct DexelFramePlan
{
    std::int32_t pictureWidth = 1;
    std::int32_t pictureHeight = 1;
    bool interacting = false;
    std::int32_t requestWidth = 1;
    std::int32_t requestHeight = 1;
};

class DexelDisplay
{
public:
    using Clock = std::chrono::steady_clock;

    // now: the clock interaction times are read from (tests pass their own).
    explicit DexelDisplay(std::function<Clock::time_point()> now = {});
    ~DexelDisplay();
    DexelDisplay(const DexelDisplay &) = delete;
    DexelDisplay &operator=(const DexelDisplay &) = delete;

    // A requested picture size (below 1: the view's); on the first call builds the programs,
    // targets and triangle. Throws std::runtime_error with the shader or link log.
    void initDexelDisplay(std::int32_t frameWidth, std::int32_t frameHeight);
    // RGBA, rows top first. Nothing for an empty picture; std::invalid_argument for a byte
    // count other than w x h x 4, the previous picture kept.
    void SetDisplayTexture(std::int32_t width, std::int32_t height,
                           const std::vector<std::uint8_t> &rgba);
    // Throws std::runtime_error "Invalid completed shared depth frame" for a frame whose sides
    // are not positive or whose pixel count is not w x h.
    void uploadDepthFrame(FrameTarget &target, std::int32_t width, std::int32_t height,
                          const float *pixels, std::size_t count);
    // The stock's box in stock coordinates and its cell size (mm), after a volume upload:
    // sets the depth colour scale and the picture's world rectangle, and clears both frames.
    void setVolumeExtent(const glm::vec3 &stockMin, const glm::vec3 &stockMax, float cellSize);
    // Where the holder parts of channel k (shank, stop collar, spindle) touched the stock, one
    // texel per volume column. False, with nothing uploaded, when the channel does not cover
    // every column or holds no collision.
    bool uploadCollisionRangesFromVolume(const stocksim::CompressVolume &volume, int channel);
    // The changed columns of a delta; false when it does not carry the channel. Throws
    // std::runtime_error "preview collision delta is incomplete" when its ranges do not match
    // its columns.
    bool uploadCollisionRangesFromDelta(const stocksim::MillingPreviewDelta &delta, int channel);
    // The burn mask of every column of the volume, or of a delta's changed columns; nothing
    // without burnMarks. The stock's top is the volume's.
    void uploadBurnsFromVolume(const stocksim::CompressVolume &volume);
    void uploadBurnsFromDelta(const stocksim::MillingPreviewDelta &delta);
    // Whether a paint now would still ask for the quick frame of a camera that just moved.
    bool interactionHeld() const;
    // Updates the camera and interaction state and says which frame to ask for.
    DexelFramePlan planDexelFrame(const DexelCamera &camera, const glm::mat4 &view);
    // One frame of the view. `source` may be null (no renderer: nothing of the stock is drawn).
    void drawDexelFrame(const DexelCamera &camera, DexelFrameSource *source,
                        std::int32_t currentStep);
    // The copper cut map into its texture (unit 5): only the tiles that changed since the
    // snapshot shown before. The same snapshot again does nothing; null lets the shown one go
    // and keeps the texture.
    void uploadPcbSnapshot(std::shared_ptr<const stocksim::PcbSurfaceSnapshot> snapshot);
    // PCB board shading: surfaceKind 1 and a loaded program that is a flat board (neither
    // rotary nor a cylinder stock).
    bool pcbCondition() const { return surfaceKind == 1 && pcbRecordFits; }
    void resetDisplayForRun();
    void releaseGl();

    // The lines and the tool drawn over the stock; not owned, may be null.
    ToolpathLineBuffer *lines = nullptr;
    std::int32_t lineCount = 0;
    ToolMeshMap *toolMeshes = nullptr;
    ToolPose toolPose;

    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    bool glReady = false;
    FrameTarget fullFrame;
    FrameTarget interactiveFrame;
    std::int32_t displayTextureWidth = 0;
    std::int32_t displayTextureHeight = 0;
    std::vector<std::uint8_t> displayTexture;
    unsigned int displayTextureName = 0;
    bool useDisplayTexture = false;
    bool previewShown = false;
    glm::vec3 stockCenterOffset{0.0f};
    glm::vec2 textureWorldMin{0.0f};
    glm::vec2 textureWorldSize{1.0f, 1.0f};
    float maxDepth = 1.0f;
    glm::vec3 globalLightDir{0.13f, 0.52f, 0.78f};
    float globalLightIntensity = 0.13f;
    float fillLightIntensity = 0.64f;
    float ambientIntensity = 0.06f;
    float wrapDiffuse = 0.22f;
    glm::mat4 lastView{1.0f};
    glm::mat4 lastProjection{1.0f};
    bool cameraSeen = false;
    glm::mat4 fullFrameView{1.0f};
    glm::mat4 fullFrameProjection{1.0f};
    glm::mat4 interactiveFrameView{1.0f};
    glm::mat4 interactiveFrameProjection{1.0f};
    bool fullFrameValid = false;
    bool interactiveFrameValid = false;
    bool shownInteractive = false;
    bool hasFrame = false;
    bool frozen = false;
    Clock::time_point lastInteraction;
    bool interactionSeen = false;
    bool showMaterial = true;
    std::array<FrameTarget, 3> collisionRanges;
    std::array<bool, 3> collisionFlags{};
    float collisionTolerance = 0.0f;
    // 1 selects PCB board shading.
    std::int32_t surfaceKind = 0;
    // The loaded program is neither rotary nor on a cylinder stock.
    bool pcbRecordFits = false;
    // The program machines the board from its bottom side.
    bool bottomSide = false;
    // Stock box in display coordinates, from the last volume upload.
    glm::vec3 pcbStockMin{0.0f};
    glm::vec3 pcbStockMax{0.0f};
    // Depth below the board face that counts as cut.
    float pcbDepthTolerance = 0.001f;
    // A laser's program: the columns whose top lies just under the stock's are the beam's
    // burns, and their floors are drawn charred. The depth frames are too coarse to tell a
    // burn's fraction of a millimetre at the panel's distance: a mask of one texel per
    // column (unit 6) says which are burnt.
    bool burnMarks = false;
    FrameTarget burnMask;
    bool burnMaskShown = false;
    FrameTarget pcbSurfaceTexture;
    std::shared_ptr<const stocksim::PcbSurfaceSnapshot> shownPcbSurface;

private:
    void createTarget(FrameTarget &target);
    // Binds the range texture, made or resized (then filled with "no collision" when `clear`).
    void ensureRangeTarget(FrameTarget &target, std::int32_t width, std::int32_t height,
                           bool clear);
    void loadDisplayTexture();
    void setConstantUniforms();
    // Binds the burn mask, made or resized (then cleared).
    void ensureBurnMask(std::int32_t width, std::int32_t height);

    std::function<Clock::time_point()> m_now;
    std::uint64_t m_context = 0;
    unsigned int m_compositeProgram = 0;
    unsigned int m_triangleArray = 0;
    unsigned int m_triangleBuffer = 0;
    std::unique_ptr<ShaderProgram> m_toolProgram;
    // The stock's top of the last volume upload, in stock z.
    float m_burnTop = 0.0f;
};

// A picture in any format Qt reads (the project's image) as RGBA with alpha 255, rows top to
// bottom; false, with empty bytes and 0 x 0, for an image of no size or bytes that do not
// decode.
bool loadProjectDisplayPicture(const QByteArray &encoded, std::vector<std::uint8_t> &rgba,
                               std::int32_t &width, std::int32_t &height);

// The default display picture: 256 x 256 RGBA, a checkerboard of 4-pixel squares in grey 192
// and white.
std::vector<std::uint8_t> defaultDisplayPicture();
