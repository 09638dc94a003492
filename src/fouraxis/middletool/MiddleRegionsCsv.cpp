/*
 * Writes middle region rows as CSV text and reads them back. Header, writer and parser share one
 * column order, seven ids, the source segment, then nine coordinates and direction parts, so a
 * column change has to be made in all three. Writing builds the whole text before the file is
 * touched; reading leaves limits, header check and line numbers in errors to the shared CSV
 * functions.
 */
#include "MiddleRegionsCsv.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QString>

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace fouraxis::middletool {

const char *const kMiddleRegionsCsvHeader =
    "spatial_region_id,exit_branch_id,machining_region_id,pass_id,slice_layer,polygon_id,"
    "offset_level,source_segment,x0_mm,y0_mm,z0_mm,x1_mm,y1_mm,z1_mm,dir_x,dir_y,dir_z";

std::string middleRegionsCsvText(const std::vector<MiddleRegionSegment> &rows)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Fixed notation applies to the doubles only, the ids stay plain integers. A value of
    // 0.1234567 is written as 0.123457, so rows read back can differ from the ones written beyond
    // the sixth decimal.
    out << std::fixed << std::setprecision(6) << kMiddleRegionsCsvHeader << '\n';
    for (const MiddleRegionSegment &r : rows)
        out << r.spatial_region_id << ',' << r.exit_branch_id << ',' << r.machining_region_id << ','
            << r.pass_id << ',' << r.slice_layer << ',' << r.polygon_id << ',' << r.offset_level
            << ',' << r.source_segment << ',' << r.x0_mm << ',' << r.y0_mm << ',' << r.z0_mm << ','
            << r.x1_mm << ',' << r.y1_mm << ',' << r.z1_mm << ',' << r.dir_x << ',' << r.dir_y
            << ',' << r.dir_z << '\n';
    return out.str();
}

void writeMiddleRegionsCsv(const std::filesystem::path &path,
                           const std::vector<MiddleRegionSegment> &rows)
{
    const std::string text = middleRegionsCsvText(rows);
    // u8string gives UTF-8, which is what QString::fromStdString expects, so paths outside ASCII
    // survive.
    if (!writeFileWhole(QString::fromStdString(path.u8string()),
                        QByteArray(text.data(), qsizetype(text.size())), nullptr, kOwnerOnly))
        throw std::runtime_error("无法写入阶段4区域 CSV");
}

std::vector<MiddleRegionSegment> parseMiddleRegionsCsv(const std::string &text)
{
    std::vector<MiddleRegionSegment> rows;
    forEachMiddleCsvRow(text, kMiddleRegionsCsvHeader, "Invalid middle regions header",
                        [&rows](const std::vector<std::string> &f) {
                            // 7 ids, 1 source segment and 9 doubles make 17. The skip raises no
                            // error, so the result can hold fewer rows than the text has lines.
                            if (f.size() != 17)
                                return;
                            MiddleRegionSegment r;
                            // The order of these pointers is the column order of the header, not
                            // the order of the struct's members in general: source_segment is
                            // column 8 in the file but last in the struct.
                            std::int32_t *ids[] = {&r.spatial_region_id,   &r.exit_branch_id,
                                                   &r.machining_region_id, &r.pass_id,
                                                   &r.slice_layer,         &r.polygon_id,
                                                   &r.offset_level};
                            for (std::size_t k = 0; k < 7; ++k)
                                *ids[k] = csvInt32(f[k]);
                            r.source_segment = csvUint64(f[7]);
                            double *values[] = {&r.x0_mm, &r.y0_mm, &r.z0_mm, &r.x1_mm, &r.y1_mm,
                                                &r.z1_mm, &r.dir_x, &r.dir_y, &r.dir_z};
                            for (std::size_t k = 0; k < 9; ++k)
                                *values[k] = csvDouble(f[8 + k]);
                            // Reached only when all fields were read, so a row that fails is never
                            // added half filled.
                            rows.push_back(r);
                        });
    return rows;
}

std::vector<MiddleRegionSegment> readMiddleRegionsCsv(const std::filesystem::path &path)
{
    return parseMiddleRegionsCsv(readMiddleCsvFile(path, "Cannot read middle regions"));
}

} // namespace fouraxis::middletool
