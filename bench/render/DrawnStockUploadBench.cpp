// The simulated stock's upload on the window thread at a publish: the whole drawn stock sent as
// one buffer (uploadToolMeshPart, the reference) beside the block buffer, made from nothing
// (a load's first publish) and brought up to a stock where a few blocks changed (every later
// one), and the stock's draw from each (glFinish per frame). A stock of about the relief road's
// size: 1000 blocks of 650 triangles. Needs a GL context: run under xvfb-run.

#include <render/dexel/DrawnStockBuffer.h>
#include <render/dexel/ToolMeshes.h>
#include <render/dexel/TriDexelStockShading.h>

#include <OffscreenGl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBlocks = 1000;
constexpr int kTriangles = 650;
constexpr int kChanged = 5;
constexpr int kViewport = 512;

QOpenGLContext *glContext = nullptr;

// Block b's triangles on a 40 x 25 grid of 4 mm squares, a little higher for version v.
DrawnStockBuffer::Piece piece(int b, int triangles, int v)
{
    std::vector<float> f;
    f.reserve(std::size_t(triangles) * 18);
    const float x0 = float(b % 40) * 4, y0 = float(b / 40) * 4;
    for (int t = 0; t < triangles; ++t) {
        const float x = x0 + 4.0f * float(t % 26) / 26, y = y0 + 4.0f * float(t / 26) / 26;
        const float z = 0.2f * float(v) + 0.1f * std::sin(x + y);
        for (const auto &[dx, dy] :
             {std::pair{0.f, 0.f}, std::pair{0.15f, 0.f}, std::pair{0.f, 0.15f}})
            f.insert(f.end(), {x + dx, y + dy, z, 0, 0, 1});
    }
    return std::make_shared<const std::vector<float>>(std::move(f));
}

std::vector<DrawnStockBuffer::Piece> stock()
{
    std::vector<DrawnStockBuffer::Piece> pieces;
    for (int b = 0; b < kBlocks; ++b)
        pieces.push_back(piece(b, kTriangles, 0));
    return pieces;
}

std::vector<float> joined(const std::vector<DrawnStockBuffer::Piece> &pieces)
{
    std::vector<float> all;
    for (const auto &p : pieces)
        all.insert(all.end(), p->begin(), p->end());
    return all;
}

void finish()
{
    glContext->functions()->glFinish();
}

void BM_WholeStockUpload(benchmark::State &state)
{
    if (!glContext) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<float> all = joined(stock());
    ToolMeshPart part;
    for (auto _ : state) {
        releaseToolMeshPart(part);
        part = uploadToolMeshPart(all, {}, {});
        finish();
    }
    releaseToolMeshPart(part);
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.size() / 18));
}
BENCHMARK(BM_WholeStockUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlockBufferFirstUpload(benchmark::State &state)
{
    if (!glContext) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<DrawnStockBuffer::Piece> pieces = stock();
    for (auto _ : state) {
        DrawnStockBuffer buffer;
        buffer.update(pieces);
        finish();
    }
}
BENCHMARK(BM_BlockBufferFirstUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

// A publish after a cut: a few blocks thinned again, one in two of them grown.
void BM_BlockBufferPublishOfAFewBlocks(benchmark::State &state)
{
    if (!glContext) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<DrawnStockBuffer::Piece> pieces = stock();
    DrawnStockBuffer buffer;
    buffer.update(pieces);
    int v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++v;
        for (int k = 0; k < kChanged; ++k) {
            const int b = (v * 37 + k * 211) % kBlocks;
            pieces[std::size_t(b)] = piece(b, kTriangles + (k % 2) * 40, v);
        }
        state.ResumeTiming();
        buffer.update(pieces);
        finish();
    }
}
BENCHMARK(BM_BlockBufferPublishOfAFewBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

TriDexelShadingInputs view()
{
    TriDexelShadingInputs in;
    in.view = glm::lookAt(glm::vec3(80, -60, 120), glm::vec3(80, 50, 0), glm::vec3(0, 0, 1));
    in.projection = glm::perspective(0.7853982f, 1.0f, 1.0f, 1000.0f);
    in.cameraPosition = {80, -60, 120};
    in.stockMin = {0, 0, -1};
    in.stockMax = {160, 100, 1};
    in.maxDepth = triDexelMaxDepth(in.stockMin, in.stockMax, 0.2f);
    return in;
}

void BM_DrawWholeStock(benchmark::State &state)
{
    if (!glContext) {
        state.SkipWithError("no GL context");
        return;
    }
    TriDexelStockShading shading;
    shading.buildTriDexelPreviewProgram();
    ToolMeshPart part = uploadToolMeshPart(joined(stock()), {}, {});
    const TriDexelShadingInputs in = view();
    for (auto _ : state) {
        glContext->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shading.draw(part, in, true, glm::vec3(1));
        finish();
    }
    releaseToolMeshPart(part);
    shading.release();
}
BENCHMARK(BM_DrawWholeStock)->Unit(benchmark::kMillisecond)->UseRealTime();

// After publishes that moved blocks, so that the draw has a range per block.
void BM_DrawBlockBuffer(benchmark::State &state)
{
    if (!glContext) {
        state.SkipWithError("no GL context");
        return;
    }
    TriDexelShadingInputs in = view();
    TriDexelStockShading shading;
    shading.buildTriDexelPreviewProgram();
    std::vector<DrawnStockBuffer::Piece> pieces = stock();
    DrawnStockBuffer buffer;
    buffer.update(pieces);
    for (int b = 0; b < kBlocks; b += 7) {
        pieces[std::size_t(b)] = piece(b, kTriangles + 10, 0);
        buffer.update(pieces);
    }
    for (auto _ : state) {
        glContext->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shading.draw(buffer, in, true, glm::vec3(1));
        finish();
    }
    state.counters["ranges"] = double(buffer.drawFirsts().size());
    buffer.release();
    shading.release();
}
BENCHMARK(BM_DrawBlockBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    OffscreenGl gl(kViewport);
    glContext = gl.context();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
