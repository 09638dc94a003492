// SVG import on a generated drawing (groups with transforms, curves, arcs and basic shapes,
// about 1 MB), beside SVG++'s own parse of the same text in the same run: libxml2 and the
// SVG++ traversal delivering path events to a context that only counts them. The ratio
// counter of BM_SvgImportOverParse is import time over parse time.

#include <import/svg/SvgImport.h>
#include <import/svg/SvgReader.h>

#include <platform/Job.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Builds one fixed SVG text and times three things on it: a bare libxml2 and SVG++ parse,
// readSvgImage, and the full import through readSvgText. The text is generated once and shared
// through drawing(), so the benchmarks work on identical bytes. The bare parse sends its path
// events to a CountingContext, whose total is returned so that the work cannot be optimised away.
// A fourth benchmark runs parse and import back to back in each iteration and reports the ratio of
// their summed times.
std::string benchDrawing()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400mm\" height=\"300mm\" "
                      "viewBox=\"0 0 4000 3000\">\n";
    char buf[512];
    for (int g = 0; g < 100; ++g) {
        // Groups sit on a grid of ten columns and ten rows, 400 by 300 units each, which fills the
        // viewBox. Group 37 gets translate(2800,900) and rotate(259).
        std::snprintf(buf, sizeof buf, "<g transform=\"translate(%d,%d) rotate(%d)\">\n",
                      (g % 10) * 400, (g / 10) * 300, g * 7 % 360);
        svg += buf;
        for (int i = 0; i < 20; ++i) {
            const double s = 1.0 + i * 0.25;
            // Each pass adds a path, a circle and a rect, so 100 groups of 20 passes give 6000
            // shapes. The circle radius grows from 5 at i = 0 to 28.75 at i = 19.
            std::snprintf(buf, sizeof buf,
                          "<path d=\"M %.2f %.2f c 10 -20 30 -20 40 0 s 30 20 40 0 q 20 -30 40 0 "
                          "t 40 0 a 20 10 15 0 1 40 10 l -30 40 h -60 v -20 z\"/>\n"
                          "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\"/>"
                          "<rect x=\"%d\" y=\"%d\" width=\"30\" height=\"15\" rx=\"3\"/>\n",
                          i * 15.0, i * 10.0, 200.0 + i, 150.0 - i, 5.0 * s, i * 12, 250 - i * 7);
            svg += buf;
        }
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

const std::string &drawing()
{
    static const std::string text = benchDrawing();
    return text;
}

// SVG++ binds to these methods by name and signature at compile time, so renaming one breaks the
// traversal. Only absolute overloads are needed because relative and shorthand commands are
// resolved before they arrive. A generated path counts ten events: one move, three lines (l, h,
// v), two cubics (c, s), two quadratics (q, t), one arc and one close.
class CountingContext
{
public:
    template <class ElementTag>
    void on_enter_element(ElementTag)
    {
    }
    void on_exit_element() {}
    // Transforms are parsed but not applied, so their parsing cost stays in the measured time.
    void transform_matrix(const boost::array<double, 6> &) {}
    void path_move_to(double, double, svgpp::tag::coordinate::absolute) { ++events; }
    void path_line_to(double, double, svgpp::tag::coordinate::absolute) { ++events; }
    void path_cubic_bezier_to(double, double, double, double, double, double,
                              svgpp::tag::coordinate::absolute)
    {
        ++events;
    }
    void path_quadratic_bezier_to(double, double, double, double,
                                  svgpp::tag::coordinate::absolute)
    {
        ++events;
    }
    void path_elliptical_arc_to(double, double, double, bool, bool, double, double,
                                svgpp::tag::coordinate::absolute)
    {
        ++events;
    }
    void path_close_subpath() { ++events; }
    void path_exit() {}

    long events = 0;
};

using BenchElements =
    boost::mpl::set<svgpp::tag::element::svg, svgpp::tag::element::g, svgpp::tag::element::path,
                    svgpp::tag::element::rect, svgpp::tag::element::circle>::type;
using BenchAttributes =
    boost::mpl::insert<svgpp::traits::shapes_attributes_by_element,
                       svgpp::tag::attribute::transform>::type;
using BenchAttributesWithPath =
    boost::mpl::insert<BenchAttributes,
                       boost::mpl::pair<svgpp::tag::element::path, svgpp::tag::attribute::d>>::type;

// libxml2 and SVG++ alone: the path data parsed, arcs and shapes turned into path events.
long parseAlone(const std::string &text)
{
    // The flags forbid network access and silence libxml2's messages, which would otherwise add
    // output to the timing.
    xmlDoc *doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    CountingContext context;
    svgpp::document_traversal<
        svgpp::processed_elements<BenchElements>,
        svgpp::processed_attributes<BenchAttributesWithPath>,
        svgpp::basic_shapes_policy<svgpp::policy::basic_shapes::all_to_path>>::
        load_document(xmlDocGetRootElement(doc), context);
    // The tree must outlive the traversal that walks it. The count is a plain number in the
    // context, so it survives the free.
    xmlFreeDoc(doc);
    return context.events;
}

long importDrawing(const std::string &text)
{
    InlineJobContext context;
    const ImportResult read = readSvgText(text, "bench.svg", context);
    // The number of children under the first node stands for the result, and 0 means that the
    // import gave no nodes.
    return read.nodes.empty() ? 0 : static_cast<long>(read.nodes.front().children.size());
}

void BM_SvgParseAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAlone(drawing()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(drawing().size()));
}

void BM_SvgRead(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readSvgImage(drawing().data(), drawing().size()).shapes.size());
    // Set after the loop, when the iteration count is final; it turns the time into bytes per
    // second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(drawing().size()));
}

void BM_SvgImport(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(importDrawing(drawing()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(drawing().size()));
}

// Both in every iteration, so the ratio holds for the same machine state.
void BM_SvgImportOverParse(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    double parse = 0.0, import = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // t1 ends the parse and starts the import, so no time between the two goes uncounted.
        benchmark::DoNotOptimize(parseAlone(drawing()));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(importDrawing(drawing()));
        const auto t2 = Clock::now();
        parse += std::chrono::duration<double>(t1 - t0).count();
        import += std::chrono::duration<double>(t2 - t1).count();
    }
    // This is a ratio of sums, not a mean of ratios, so longer iterations weigh more. Parses of 2
    // and 4 ms beside imports of 6 and 9 ms give 15 / 6 = 2.5. The guard avoids dividing by zero.
    state.counters["ratio"] = parse > 0.0 ? import / parse : 0.0;
}

} // namespace

BENCHMARK(BM_SvgParseAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgImportOverParse)->Unit(benchmark::kMillisecond);
