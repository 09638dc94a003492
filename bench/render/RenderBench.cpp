// Frame costs of the render primitives on the CPU side (driver submission
// included, glFinish per frame so the GPU work is not queued up across
// iterations). Plain GL_LINES of the same segments run in the same process
// as the anchor for the instanced wide lines. After the run it prints the whole view frame of
// each drawing over the bare draw of the same buffers (one flat program, one draw call), and the
// model's frame over the same buffers drawn once with its Phong material (BM_FrameModel), the
// part of the gap that is the shading's rather than the frame's. With --benchmark_repetitions
// the ratios are of the medians.

#include <render/view/Application.h>
#include <render/core/Camera.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/primitives/internal/MeshLineMaterial.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/Scene.h>

#include <OffscreenGl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 708;            // 2 * 707^2 ~ 1M triangles
constexpr int kSegments = 1000000;    // toolpath segments
constexpr int kViewport = 512;

QOpenGLContext *glContext = nullptr;

Camera benchCamera()
{
    return Camera(kViewport, kViewport, true, glm::vec3(0, -600, 500), glm::vec3(0),
                  glm::vec3(0, 0, 1));
}

// A wavy height field of about a million triangles.
Geometry *terrain()
{
    auto *g = new Geometry;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    positions.reserve(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float fx = static_cast<float>(x) - kSide / 2.0f;
            const float fy = static_cast<float>(y) - kSide / 2.0f;
            positions.emplace_back(fx * 0.5f, fy * 0.5f, 5.0f * std::sin(fx * 0.05f) * std::cos(fy * 0.05f));
            normals.emplace_back(0.0f, 0.0f, 1.0f);
        }
    }
    for (int y = 0; y + 1 < kSide; ++y) {
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto i = static_cast<std::uint32_t>(y * kSide + x);
            indices.insert(indices.end(), {i, i + 1, i + kSide, i + 1, i + kSide + 1, i + kSide});
        }
    }
    g->position.setData(positions);
    g->normal.setData(normals);
    g->indices.setData(indices);
    return g;
}

// A zig-zag toolpath of a million segments over 200 x 200 mm.
std::vector<glm::vec3> toolpathPoints()
{
    std::vector<glm::vec3> points;
    points.reserve(kSegments * 2);
    glm::vec3 previous(-100, -100, 0);
    for (int i = 0; i < kSegments; ++i) {
        const float t = static_cast<float>(i) / kSegments;
        const glm::vec3 next(-100.0f + 200.0f * std::fmod(t * 400.0f, 1.0f), -100.0f + 200.0f * t,
                             2.0f * std::sin(static_cast<float>(i) * 0.01f));
        points.push_back(previous);
        points.push_back(next);
        previous = next;
    }
    return points;
}

void frame(benchmark::State &state, Mesh &mesh, Camera &camera)
{
    if (!glContext) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    QOpenGLFunctions *gl = glContext->functions();
    gl->glEnable(GL_DEPTH_TEST);
    mesh.draw(&camera, false, 0); // uploads outside the timing
    gl->glFinish();
    for (auto _ : state) {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mesh.draw(&camera, false, 0);
        gl->glFinish();
    }
}

void BM_FrameModel1MTriangles(benchmark::State &state)
{
    Camera camera = benchCamera();
    Mesh mesh(terrain(), new MeshPhongMaterial, MeshKind::Ordinary);
    frame(state, mesh, camera);
    state.counters["triangles"] = static_cast<double>(mesh.geometry->indexCount() / 3);
}
BENCHMARK(BM_FrameModel1MTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameToolpath1MSegments(benchmark::State &state)
{
    Camera camera = benchCamera();
    const std::vector<glm::vec3> points = toolpathPoints();
    std::vector<glm::vec3> colours(points.size(), glm::vec3(0, 0, 1));
    Mesh mesh(new GCodeGeometry(points, colours), new GCodeMaterial, MeshKind::Ordinary);
    frame(state, mesh, camera);
}
BENCHMARK(BM_FrameToolpath1MSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the same segments as plain GL_LINES of width 1.
void BM_FramePlainLines1MSegments(benchmark::State &state)
{
    Camera camera = benchCamera();
    Mesh mesh(new Line3DGeometry(toolpathPoints()), new MeshLineMaterial(glm::vec3(1), 1.0f),
              MeshKind::Ordinary);
    frame(state, mesh, camera);
}
BENCHMARK(BM_FramePlainLines1MSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameInstancedLines1MSegments(benchmark::State &state)
{
    Camera camera = benchCamera();
    auto *material = new MeshInstanceLineMaterial(glm::vec3(1));
    material->lineWidth = 3.0f;
    Mesh mesh(new Line3DGeometry(toolpathPoints()), material, MeshKind::Ordinary);
    frame(state, mesh, camera);
}
BENCHMARK(BM_FrameInstancedLines1MSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

// A board as the import lays it out: thousands of pad and track outlines, each a mesh of its
// own with its own wide-line material, about 300,000 segments in all (colour and depth pass).
// The argument is how many outlines share a mesh: one each (the old layout) or the import's
// 4096 to a mesh.
void BM_FrameBoardOutlines300kSegments(benchmark::State &state)
{
    if (!glContext) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    constexpr int kOutlines = 5000;
    constexpr int kSides = 60;
    const int perMesh = static_cast<int>(state.range(0));
    Camera camera = benchCamera();
    std::vector<std::unique_ptr<Mesh>> outlines;
    std::vector<glm::vec3> points;
    for (int i = 0; i < kOutlines; ++i) {
        const glm::vec3 centre(-100.0f + 2.8f * static_cast<float>(i % 72),
                               -100.0f + 2.8f * static_cast<float>(i / 72), 0.0f);
        for (int k = 0; k < kSides; ++k) {
            const float a0 = 6.2831853f * static_cast<float>(k) / kSides;
            const float a1 = 6.2831853f * static_cast<float>(k + 1) / kSides;
            points.push_back(centre + glm::vec3(std::cos(a0), std::sin(a0), 0.0f));
            points.push_back(centre + glm::vec3(std::cos(a1), std::sin(a1), 0.0f));
        }
        if ((i + 1) % perMesh != 0 && i + 1 != kOutlines)
            continue;
        auto *material = new MeshInstanceLineMaterial(glm::vec3(0.8f, 0.6f, 0.2f));
        material->lineWidth = 1.5f;
        outlines.push_back(std::make_unique<Mesh>(new Line3DGeometry(points), material,
                                                  MeshKind::Ordinary));
        points.clear();
    }
    QOpenGLFunctions *gl = glContext->functions();
    gl->glEnable(GL_DEPTH_TEST);
    for (auto &mesh : outlines)
        mesh->draw(&camera, false, 0);
    gl->glFinish();
    for (auto _ : state) {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (auto &mesh : outlines)
            mesh->draw(&camera, false, 0);
        gl->glFinish();
    }
    state.counters["segments"] = static_cast<double>(kOutlines * kSides);
}
BENCHMARK(BM_FrameBoardOutlines300kSegments)
    ->Arg(1)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // The rasterizer's threads too: on a two-core machine their time is the frame's.
    ->MeasureProcessCPUTime();

// The per-frame CPU rebuild of the instance records alone (no GL).
void BM_InstanceRebuild1MSegments(benchmark::State &state)
{
    Camera camera = benchCamera();
    Line3DGeometry geometry(toolpathPoints());
    MeshInstanceLineMaterial material;
    for (auto _ : state) {
        material.rebuildInstances(geometry, camera, glm::mat4(1.0f));
        benchmark::DoNotOptimize(material.instances.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(material.instances.size()));
}
BENCHMARK(BM_InstanceRebuild1MSegments)->Unit(benchmark::kMillisecond);

// The whole view frame (hover pick, G-buffer, main pass, ambient-occlusion
// composite, gizmo) with the mesh in the scene: under the work origin, where an import puts a
// model, when underOrigin is set.
void appFrame(benchmark::State &state, Mesh *mesh, bool underOrigin)
{
    if (!glContext) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        delete mesh;
        return;
    }
    Application app(kViewport, kViewport, 0);
    app.resize(kViewport, kViewport);
    if (underOrigin) {
        // The work area makes the origin it adds the current one.
        const std::string origin =
            app.scene->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), "");
        if (!app.scene->setCurrentAxisNode(origin) || !app.scene->attachToAxisNode(mesh)) {
            state.SkipWithError("no work origin to put the model under");
            delete mesh;
            return;
        }
    } else {
        app.scene->add(mesh);
    }
    // After the origin, which turns the view to look along its Z.
    app.camera->perspective = true;
    app.camera->eye = glm::vec3(0, -600, 500);
    app.camera->target = glm::vec3(0);
    app.camera->up = glm::vec3(0, 0, 1);
    // The anchors' view, or the frames draw other pixels than they do.
    const Camera anchor = benchCamera();
    const glm::mat4 ours = app.camera->projectionMatrix() * app.camera->viewMatrix();
    const glm::mat4 theirs = anchor.projectionMatrix() * anchor.viewMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(ours[c][r] - theirs[c][r]) > 1e-4f * (1.0f + std::fabs(theirs[c][r]))) {
                state.SkipWithError("the view's camera is not the anchors'");
                return;
            }
    QOpenGLFunctions *gl = glContext->functions();
    app.renderFrame(0.0f); // uploads outside the timing
    gl->glFinish();
    for (auto _ : state) {
        app.renderFrame(0.016f);
        gl->glFinish();
    }
}

void BM_AppFrameModel1MTriangles(benchmark::State &state)
{
    appFrame(state, new Mesh(terrain(), new MeshPhongMaterial, MeshKind::Ordinary), true);
}
BENCHMARK(BM_AppFrameModel1MTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AppFrameLines1MSegments(benchmark::State &state)
{
    appFrame(state,
             new Mesh(new Line3DGeometry(toolpathPoints()),
                      new MeshLineMaterial(glm::vec3(0, 0, 1), 1.0f), MeshKind::Ordinary),
             false);
}
BENCHMARK(BM_AppFrameLines1MSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

const char *const kBareVertex = "#version 330\nuniform mat4 mvp;\nin vec3 position;\n"
                                "void main() { gl_Position = mvp * vec4(position, 1.0); }\n";
const char *const kBareFragment = "#version 330\nout vec4 color;\n"
                                  "void main() { color = vec4(0.5, 0.5, 0.5, 1.0); }\n";

// Anchor: the same vertex data drawn with one flat program and one draw call. With normals, the
// normal buffer is bound too, for a program that reads it.
void bareDraw(benchmark::State &state, const std::vector<glm::vec3> &positions,
              const std::vector<std::uint32_t> &indices, GLenum mode,
              const char *vertexSource = kBareVertex, const char *fragmentSource = kBareFragment,
              const std::vector<glm::vec3> *normals = nullptr)
{
    if (!glContext) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    QOpenGLExtraFunctions *gl = glContext->extraFunctions();
    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource);
    program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource);
    program.bindAttributeLocation("position", 0);
    program.bindAttributeLocation("normal", 1);
    if (!program.link()) {
        state.SkipWithError("the anchor's program does not link");
        return;
    }
    GLuint vao = 0, buffers[3] = {0, 0, 0};
    gl->glGenVertexArrays(1, &vao);
    gl->glBindVertexArray(vao);
    gl->glGenBuffers(3, buffers);
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(glm::vec3)),
                     positions.data(), GL_STATIC_DRAW);
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (normals) {
        // Its own buffer, as the view's geometry keeps it.
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        gl->glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(normals->size() * sizeof(glm::vec3)),
                         normals->data(), GL_STATIC_DRAW);
        gl->glEnableVertexAttribArray(1);
        gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    const Camera camera = benchCamera();
    const glm::mat4 mvp = camera.projectionMatrix() * camera.viewMatrix();
    program.bind();
    program.setUniformValue("mvp", QMatrix4x4(&mvp[0][0]).transposed());
    gl->glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glDrawElements(mode, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        gl->glFinish();
    }
    gl->glBindVertexArray(0);
    gl->glDeleteBuffers(3, buffers);
    gl->glDeleteVertexArrays(1, &vao);
}

void BM_BareDraw1MTriangles(benchmark::State &state)
{
    std::unique_ptr<Geometry> g(terrain());
    bareDraw(state, g->position.values, g->indices.values, GL_TRIANGLES);
}
BENCHMARK(BM_BareDraw1MTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any lit shading of these buffers: the same draw with the normals fetched and
// both a position and a normal passed on to the fragment (flat colour, no arithmetic). In a
// software GL a frame's vertex data costs more than the lighting worked out of it: each
// interpolated vector is a per-triangle setup the flat program does not have.
void BM_BareDrawLitInputs1MTriangles(benchmark::State &state)
{
    std::unique_ptr<Geometry> g(terrain());
    // Read in the fragment, or the compiler drops them.
    static const char *const vertex =
        "#version 330\nuniform mat4 mvp;\nin vec3 position;\nin vec3 normal;\n"
        "out vec3 fragPosition;\nout vec3 fragNormal;\n"
        "void main() { fragPosition = position; fragNormal = normal;\n"
        "    gl_Position = mvp * vec4(position, 1.0); }\n";
    static const char *const fragment =
        "#version 330\nin vec3 fragPosition;\nin vec3 fragNormal;\nout vec4 color;\n"
        "void main() { color = vec4(0.5 + 1e-9 * (fragPosition + fragNormal), 1.0); }\n";
    bareDraw(state, g->position.values, g->indices.values, GL_TRIANGLES, vertex, fragment,
             &g->normal.values);
}
BENCHMARK(BM_BareDrawLitInputs1MTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareDraw1MSegments(benchmark::State &state)
{
    const std::vector<glm::vec3> points = toolpathPoints();
    std::vector<std::uint32_t> indices(points.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint32_t>(i);
    bareDraw(state, points, indices, GL_LINES);
}
BENCHMARK(BM_BareDraw1MSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report plus the real time of every run, for the frame ratios: over repetitions,
// of the medians (a shared machine's load comes and goes).
class FrameRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the library's median follows their runs and takes their place.
        for (const Run &run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                realMs[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void printRatio(const std::string &ours, const std::string &bare, double goal,
                    const char *note = nullptr) const
    {
        const auto a = realMs.find(ours);
        const auto b = realMs.find(bare);
        if (a == realMs.end() || b == realMs.end() || b->second <= 0.0)
            return;
        std::printf("%s / %s: %.2f", ours.c_str(), bare.c_str(), a->second / b->second);
        if (goal > 0.0)
            std::printf(" (goal: at most %.1f)", goal);
        if (note)
            std::printf(" (%s)", note);
        std::printf("\n");
    }

    std::map<std::string, double> realMs;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    OffscreenGl gl(kViewport);
    glContext = gl.context();
    benchmark::Initialize(&argc, argv);
    FrameRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_AppFrameModel1MTriangles", "BM_BareDraw1MTriangles", 1.2);
    // The second anchor: the same draw with the view's Phong shading, which costs a software GL
    // more than the flat colour of the first; what is left is the frame's own.
    reporter.printRatio("BM_AppFrameModel1MTriangles", "BM_FrameModel1MTriangles", 0.0,
                        "the same buffers drawn once with the Phong material");
    // The third: the flat draw fed the position and normal every lit program needs; between it
    // and the Phong draw is the lighting arithmetic.
    reporter.printRatio("BM_AppFrameModel1MTriangles", "BM_BareDrawLitInputs1MTriangles", 0.0,
                        "the same buffers with a position and a normal passed to a flat colour");
    reporter.printRatio("BM_FrameModel1MTriangles", "BM_BareDrawLitInputs1MTriangles", 0.0);
    reporter.printRatio("BM_AppFrameLines1MSegments", "BM_BareDraw1MSegments", 0.0);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
