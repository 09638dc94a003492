/*
 * Turns a tree of mesh records and a list of groups into the binary scene format and back. Writing
 * runs from writeSceneFile through the recursive writeMesh into a ByteWriter, which gathers bytes
 * and hands them to the caller's sink in pieces of about 1 MiB. Reading runs from readSceneFile
 * through RecordReader to ByteReader, where the first failure ends the load. The format holds no
 * field names, so both sides must agree on order: a field added to writeMesh needs its twin in
 * RecordReader and a look at minimumRecordBytes. The writer emits version 3 only, while the reader
 * also takes 1 and 2 and leaves their absent fields at the record defaults.
 */
#include "internal/SceneFileFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "scene lists are copied as the little-endian values the file holds"
#endif

namespace scenefile {

namespace {

// Everything is little-endian; the byte order is spelled out so the file
// does not depend on the host.
class ByteWriter
{
public:
    explicit ByteWriter(const ByteSink &sink) : sink(sink) { buffer.reserve(kPiece + kSlack); }

    void u32(std::uint32_t v)
    {
        const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF),
                           static_cast<char>((v >> 24) & 0xFF)};
        buffer.append(b, 4);
        passOnWhenFull();
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void byte(bool v)
    {
        buffer.push_back(v ? '\1' : '\0');
        passOnWhenFull();
    }
    void length(std::size_t n) { i32(static_cast<std::int32_t>(n)); }
    // The reader's text buffer holds kMaxTextBytes: a longer text is cut
    // there (at a UTF-8 character start) so the file stays readable.
    void text(const std::string &s)
    {
        std::size_t n = s.size();
        if (n > static_cast<std::size_t>(kMaxTextBytes)) {
            n = static_cast<std::size_t>(kMaxTextBytes);
            // s[n] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
            // cut lies inside a character, so it moves back. If a three-byte character starts at
            // kMaxTextBytes - 1, n steps back by one and the whole character goes.
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
                --n;
        }
        length(n);
        buffer.append(s, 0, n);
        passOnWhenFull();
    }
    void raw(const std::vector<std::uint8_t> &data)
    {
        bytes(reinterpret_cast<const char *>(data.data()), data.size());
    }
    // Writes a run as its length in bytes, then the values: three floats give the length 12. A run
    // comes in three forms, a plain array, a short pattern repeated up to size, or the numbers 0,
    // 1, 2 and so on; the file looks the same for all three.
    template <typename T> void list(const ValueRun<T> &values)
    {
        static_assert(sizeof(T) == 4);
        length(values.size * 4);
        // A counting run is made up here and its data pointer is not touched. With size 10000 the
        // pieces hold 4096, 4096 and 1808 values, and done + i carries the count on across them.
        if (values.counts) {
            constexpr std::size_t kCounted = 4096;
            std::vector<T> counted(kCounted);
            for (std::size_t done = 0; done < values.size; done += kCounted) {
                const std::size_t n = std::min(kCounted, values.size - done);
                for (std::size_t i = 0; i < n; ++i)
                    counted[i] = static_cast<T>(done + i);
                append(counted.data(), n);
            }
            return;
        }
        if (values.period == 0) {
            append(values.data, values.size);
            return;
        }
        // The repeated values a thousand periods at a time.
        constexpr std::size_t kPeriods = 1024;
        std::vector<T> repeated;
        repeated.reserve(values.period * kPeriods);
        for (std::size_t i = 0; i < kPeriods; ++i)
            repeated.insert(repeated.end(), values.data, values.data + values.period);
        // size counts the values written, not the periods, so the last piece is cut to fit. With
        // period 3 the block holds 3072 values, and a size of 7500 goes out as 3072, 3072 and
        // 1356.
        for (std::size_t done = 0; done < values.size; done += repeated.size())
            append(repeated.data(), std::min(repeated.size(), values.size - done));
    }
    // Hands on what is left; false if the sink refused any piece.
    bool finish()
    {
        // Nothing else flushes the tail of the buffer, so this has to be the last call on a
        // writer; without it the bytes since the last full piece would be lost.
        passOn();
        return ok;
    }

private:
    template <typename T> void append(const T *data, std::size_t size)
    {
        // The host is little-endian, as the file: the values go as they lie in memory.
        bytes(reinterpret_cast<const char *>(data), size * 4);
    }
    void bytes(const char *p, std::size_t left)
    {
        // Each round fills the buffer up to kPiece at most, so large data never makes it grow. The
        // buffer is passed on as soon as it is full, which keeps n above zero and the loop moving.
        while (left > 0) {
            // The buffer is below a piece between appends.
            const std::size_t n = std::min(left, kPiece - buffer.size());
            buffer.append(p, n);
            p += n;
            left -= n;
            passOnWhenFull();
        }
    }

    static constexpr std::size_t kPiece = 1u << 20;
    // The largest single append before the buffer is passed on: a cut text.
    static constexpr std::size_t kSlack = static_cast<std::size_t>(kMaxTextBytes);

    void passOnWhenFull()
    {
        if (buffer.size() >= kPiece)
            passOn();
    }
    // After the sink has refused one piece it is not called again, and ok stays false until finish
    // reports it. The buffer is cleared even then, because bytes relies on free room in it to come
    // to an end.
    void passOn()
    {
        if (ok && !buffer.empty())
            ok = sink(buffer.data(), buffer.size());
        buffer.clear();
    }

    // Held by reference: the sink must outlive the writer.
    const ByteSink &sink;
    std::string buffer;
    bool ok = true;
};

// Points into the vector without copying, so the vector must stay alive and unchanged until the
// run is written.
template <typename T> ValueRun<T> runOf(const std::vector<T> &values)
{
    return {values.data(), values.size()};
}

// Lent runs replace all seven of the block's own lists at once; they are not merged with them. The
// primitive mode, geometry class and face-id switch still come from the block itself.
GeometryRuns runsOf(const GeometryBlock &g)
{
    if (g.lent)
        return *g.lent;
    GeometryRuns runs;
    runs.positions = runOf(g.positions);
    runs.normals = runOf(g.normals);
    runs.uvs = runOf(g.uvs);
    runs.colors = runOf(g.colors);
    runs.indices = runOf(g.indices);
    runs.gcodeValues = runOf(g.gcodeValues);
    runs.faceIds = runOf(g.faceIds);
    return runs;
}

// Writes one record and then, recursively, the records below it. Counts of children and toolpaths
// stand near the front, while the records themselves follow after the geometry and material.
void writeMesh(ByteWriter &w, const MeshRecord &m)
{
    w.text(m.name);
    w.text(m.uuid);
    for (float v : m.matrix)
        w.f32(v);
    w.i32(m.hasGeometry ? 1 : 0);
    w.length(m.children.size());
    w.i32(m.kind);
    // Only an axis node has this field. The reader decides by the kind it has just read, so the
    // kind must come before it.
    if (m.kind == kKindAxisNode)
        w.length(m.toolpaths.size());
    w.byte(m.pickable);
    w.i32(m.originPoint);
    w.byte(m.pickChildren);
    w.i32(m.faceCount);
    w.i32(m.selectedFaceId);
    w.length(m.selectedFaceIds.size());
    for (std::int32_t id : m.selectedFaceIds)
        w.i32(id);
    // Without geometry the material is left out too; the flag written above tells the reader to
    // skip both.
    if (m.hasGeometry) {
        const GeometryBlock &g = m.geometry;
        const GeometryRuns runs = runsOf(g);
        w.i32(g.primitiveMode);
        w.list(runs.positions);
        w.list(runs.normals);
        w.list(runs.uvs);
        w.list(runs.colors);
        w.list(runs.indices);
        if (m.kind == kKindToolpath) {
            // The class name decides whether one more list follows, so it must be written before
            // it. For other classes gcodeValues is not stored.
            w.text(g.geometryClass);
            if (g.geometryClass == kGCodeGeometryClass)
                w.list(runs.gcodeValues);
        }
        w.byte(g.faceIdsEnabled);
        w.list(runs.faceIds);

        const MaterialBlock &mat = m.material;
        w.text(mat.typeName);
        for (float v : mat.diffuse)
            w.f32(v);
        for (float v : mat.baseColor)
            w.f32(v);
        w.i32(mat.hasTexture ? 1 : 0);
        if (mat.hasTexture) {
            w.i32(mat.texture.width);
            w.i32(mat.texture.height);
            w.i32(mat.texture.channels);
            // The length must equal width * height * channels, or readSceneFile will refuse the
            // file.
            w.length(mat.texture.pixels.size());
            w.raw(mat.texture.pixels);
        }
    }
    // Children first, then toolpaths, with no marker between them: the reader tells them apart by
    // the two counts alone.
    for (const MeshRecord &child : m.children)
        writeMesh(w, child);
    if (m.kind == kKindAxisNode)
        for (const MeshRecord &toolpath : m.toolpaths)
            writeMesh(w, toolpath);
}

// Every read is checked against the bytes left; the first failure sticks and
// names the offset.
class ByteReader
{
public:
    ByteReader(const std::uint8_t *data, std::size_t size) : p(data), left(size), total(size) {}

    bool failed() const { return !why.empty(); }
    const std::string &reason() const { return why; }
    std::size_t remaining() const { return left; }
    bool fail(const std::string &what)
    {
        // Keeps the first reason only, since later failures just follow from it. The offset is the
        // number of bytes consumed so far: a read that runs short names the start of its field,
        // but a negative count stored at byte 100 is reported at byte 104. Returning false lets
        // callers write return fail(...).
        if (why.empty())
            why = what + " at byte " + std::to_string(total - left);
        return false;
    }

    bool u32(std::uint32_t &v)
    {
        if (left < 4)
            return fail("file ends early");
        v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        advance(4);
        return true;
    }
    bool i32(std::int32_t &v)
    {
        std::uint32_t u = 0;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32(float &v)
    {
        std::uint32_t u = 0;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool byte(bool &v)
    {
        if (left < 1)
            return fail("file ends early");
        v = p[0] != 0;
        advance(1);
        return true;
    }
    // A count of elements that take at least minBytes each: never more than
    // the bytes left can hold.
    bool count(std::int32_t &n, std::size_t minBytes, const char *what)
    {
        if (!i32(n))
            return false;
        if (n < 0)
            return fail(std::string("negative ") + what);
        // Dividing the bytes left avoids a product that could overflow. With 36 bytes left and 4
        // per element the limit is 9, so a count of 10 is refused before anything is allocated for
        // it.
        if (static_cast<std::size_t>(n) > left / minBytes)
            return fail(std::string(what) + " beyond the end of the file");
        return true;
    }
    bool text(std::string &s)
    {
        std::int32_t n = 0;
        if (!i32(n))
            return false;
        if (n < 0 || n > kMaxTextBytes)
            return fail("text length " + std::to_string(n) + " out of range");
        if (static_cast<std::size_t>(n) > left)
            return fail("file ends early");
        s.assign(reinterpret_cast<const char *>(p), static_cast<std::size_t>(n));
        advance(static_cast<std::size_t>(n));
        return true;
    }
    // Counterpart of ByteWriter::list: the stored number is bytes, so 12 means three values. It is
    // checked against the bytes left before the resize, so a damaged length cannot ask for more
    // memory than the file could fill.
    template <typename T> bool list(std::vector<T> &values)
    {
        static_assert(sizeof(T) == 4);
        std::int32_t n = 0;
        if (!i32(n))
            return false;
        if (n < 0 || n % 4 != 0)
            return fail("list length " + std::to_string(n) + " is not whole values");
        if (static_cast<std::size_t>(n) > left)
            return fail("file ends early");
        // Little-endian values as the file holds them: one copy, not one read per value.
        values.resize(static_cast<std::size_t>(n) / 4);
        // An empty vector may give a null data pointer, which memcpy must not be handed even for
        // zero bytes.
        if (n > 0)
            std::memcpy(values.data(), p, static_cast<std::size_t>(n));
        advance(static_cast<std::size_t>(n));
        return true;
    }
    bool bytes(std::vector<std::uint8_t> &out, std::size_t n)
    {
        if (n > left)
            return fail("file ends early");
        out.assign(p, p + n);
        advance(n);
        return true;
    }

private:
    void advance(std::size_t n)
    {
        p += n;
        left -= n;
    }

    const std::uint8_t *p;
    std::size_t left;
    std::size_t total;
    std::string why;
};

// Smallest mesh record of a version: name, uuid, matrix, has-geometry,
// child count, kind, pickable, origin point and the later fields.
std::size_t minimumRecordBytes(int version)
{
    // An empty text still takes its 4 length bytes, and the matrix is 16 floats, 64 bytes. The
    // sums are 89 for version 1, 94 for version 2 and 102 for version 3. A value set too high
    // would refuse valid files, so optional parts such as the toolpath count stay out.
    std::size_t n = 4 + 4 + 64 + 4 + 4 + 4 + 1 + 4;
    if (version >= 2)
        n += 1 + 4;
    if (version >= 3)
        n += 4 + 4;
    return n;
}

// Rebuilds the record tree by recursion. One object serves the whole file, so that its record
// counter covers all top-level meshes and everything below them.
class RecordReader
{
public:
    RecordReader(ByteReader &reader, int fileVersion) : r(reader), version(fileVersion) {}

    bool mesh(MeshRecord &m, int depth)
    {
        // Top-level meshes have depth 0, and kMaxDepth itself is still allowed. The limit bounds
        // the recursion, and with it the stack a file can use up.
        if (depth > kMaxDepth)
            return r.fail("meshes nested deeper than " + std::to_string(kMaxDepth));
        if (++records > kMaxMeshRecords)
            return r.fail("more than " + std::to_string(kMaxMeshRecords) + " meshes");
        const std::size_t minRecord = minimumRecordBytes(version);
        // toolpathCount stays 0 for any kind but an axis node, so the later call for toolpaths
        // then reads nothing.
        std::int32_t hasGeometry = 0, childCount = 0, toolpathCount = 0;
        if (!r.text(m.name) || !r.text(m.uuid))
            return false;
        for (float &v : m.matrix)
            if (!r.f32(v))
                return false;
        if (!r.i32(hasGeometry) || !r.count(childCount, minRecord, "child count") ||
            !r.i32(m.kind))
            return false;
        if (hasGeometry != 0 && hasGeometry != 1)
            return r.fail("geometry flag " + std::to_string(hasGeometry));
        if (m.kind == kKindAxisNode && !r.count(toolpathCount, minRecord, "toolpath count"))
            return false;
        if (!r.byte(m.pickable) || !r.i32(m.originPoint))
            return false;
        if (version >= 2 && (!r.byte(m.pickChildren) || !r.i32(m.faceCount)))
            return false;
        if (version >= 3) {
            std::int32_t n = 0;
            if (!r.i32(m.selectedFaceId) || !r.count(n, 4, "selected face count"))
                return false;
            m.selectedFaceIds.resize(static_cast<std::size_t>(n));
            // The results need no check: count has already made sure that 4 bytes are left for
            // each id.
            for (std::int32_t &id : m.selectedFaceIds)
                r.i32(id);
        }
        m.hasGeometry = hasGeometry == 1;
        if (m.hasGeometry && (!geometry(m.geometry, m.kind) || !material(m.material)))
            return false;
        // Counts are checked against the bytes left before each list grows.
        if (!children(m.children, childCount, depth) ||
            !children(m.toolpaths, toolpathCount, depth))
            return false;
        return true;
    }

private:
    bool children(std::vector<MeshRecord> &list, std::int32_t n, int depth)
    {
        for (std::int32_t i = 0; i < n; ++i) {
            // The count was checked when it was read, but geometry, material and earlier siblings
            // have used up bytes since. Checking again before each emplace_back keeps the list
            // from growing for a record that cannot be there.
            if (r.remaining() < minimumRecordBytes(version))
                return r.fail("file ends early");
            list.emplace_back();
            // The reference to list.back() stays valid during the call, since the recursion grows
            // the lists inside the new record and not this one.
            if (!mesh(list.back(), depth + 1))
                return false;
        }
        return true;
    }

    bool geometry(GeometryBlock &g, std::int32_t kind)
    {
        if (!r.i32(g.primitiveMode) || !r.list(g.positions) || !r.list(g.normals) ||
            !r.list(g.uvs) || !r.list(g.colors) || !r.list(g.indices))
            return false;
        if (g.positions.size() % 3 || g.normals.size() % 3 || g.colors.size() % 3)
            return r.fail("three-float list of odd length");
        if (g.uvs.size() % 2)
            return r.fail("two-float list of odd length");
        // The draw and the face scans index the positions with these.
        const std::size_t vertices = g.positions.size() / 3;
        for (std::uint32_t index : g.indices)
            if (index >= vertices)
                return r.fail("index " + std::to_string(index) + " beyond " +
                              std::to_string(vertices) + " positions");
        if (kind == kKindToolpath) {
            if (!r.text(g.geometryClass))
                return false;
            if (g.geometryClass == kGCodeGeometryClass && !r.list(g.gcodeValues))
                return false;
        }
        if (version >= 2 && (!r.byte(g.faceIdsEnabled) || !r.list(g.faceIds)))
            return false;
        return true;
    }

    bool material(MaterialBlock &m)
    {
        std::int32_t hasTexture = 0;
        if (!r.text(m.typeName))
            return false;
        for (float &v : m.diffuse)
            if (!r.f32(v))
                return false;
        for (float &v : m.baseColor)
            if (!r.f32(v))
                return false;
        if (!r.i32(hasTexture))
            return false;
        m.hasTexture = hasTexture != 0;
        if (!m.hasTexture)
            return true;
        TextureBlock &t = m.texture;
        std::int32_t length = 0;
        if (!r.i32(t.width) || !r.i32(t.height) || !r.i32(t.channels) || !r.i32(length))
            return false;
        if (t.width <= 0 || t.height <= 0 || t.width > kMaxTextureSide ||
            t.height > kMaxTextureSide)
            return r.fail("texture size " + std::to_string(t.width) + " x " +
                          std::to_string(t.height) + " out of range");
        if (t.channels != 3 && t.channels != 4)
            return r.fail("texture with " + std::to_string(t.channels) + " channels");
        // The cast makes the whole product 64-bit, and the sides are already within
        // kMaxTextureSide. A 256 x 256 texture with 4 channels must come with exactly 262144
        // bytes. As the expected size is positive, a negative length fails the comparison and
        // never reaches the cast to size_t.
        const std::int64_t expected = static_cast<std::int64_t>(t.width) * t.height * t.channels;
        if (length != expected)
            return r.fail("pixel block of " + std::to_string(length) + " bytes for " +
                          std::to_string(expected));
        return r.bytes(t.pixels, static_cast<std::size_t>(length));
    }

    ByteReader &r;
    int version;
    std::size_t records = 0;
};

} // namespace

// File order: header text, record count, records, group tag, group count, then each group as a
// member count with its members. False means the sink refused a piece, and it may have taken
// earlier ones by then.
bool writeSceneFile(const SceneFileData &data, const ByteSink &sink)
{
    ByteWriter w(sink);
    w.text(kHeaderV3);
    w.length(data.records.size());
    for (const MeshRecord &m : data.records)
        writeMesh(w, m);
    w.text(kGroupTag);
    w.length(data.groups.size());
    for (const std::vector<GroupMember> &group : data.groups) {
        w.length(group.size());
        for (const GroupMember &member : group) {
            w.text(member.layer);
            w.i32(member.position);
        }
    }
    return w.finish();
}

std::string writeSceneFile(const SceneFileData &data)
{
    // Counted first: a string grown by doubling holds the old and the new copy at once.
    std::size_t total = 0;
    // This pass stores nothing and only adds up the sizes. Both passes run the same code on the
    // same data, so the reserve below fits exactly; the data must not change in between.
    writeSceneFile(data, [&total](const char *, std::size_t size) {
        total += size;
        return true;
    });
    std::string out;
    out.reserve(total);
    writeSceneFile(data, [&out](const char *bytes, std::size_t size) {
        out.append(bytes, size);
        return true;
    });
    return out;
}

// On success out holds the whole file; on any failure it is emptied again, so a caller never sees
// half a scene. error may be null.
bool readSceneFile(const std::uint8_t *bytes, std::size_t size, SceneFileData &out,
                   std::string *error)
{
    out = SceneFileData();
    auto failWith = [&](const std::string &why) {
        if (error)
            *error = why;
        out = SceneFileData();
        return false;
    };
    if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(kMaxFileBytes))
        return failWith("scene file larger than " + std::to_string(kMaxFileBytes) + " bytes");
    ByteReader r(bytes, size);
    std::string header;
    if (!r.text(header))
        return failWith(r.reason());
    if (header == kHeaderV1)
        out.version = 1;
    else if (header == kHeaderV2)
        out.version = 2;
    else if (header == kHeaderV3)
        out.version = 3;
    else
        return failWith("unknown scene file header");

    RecordReader records(r, out.version);
    std::int32_t n = 0;
    if (!r.count(n, minimumRecordBytes(out.version), "record count"))
        return failWith(r.reason());
    for (std::int32_t i = 0; i < n; ++i) {
        out.records.emplace_back();
        if (!records.mesh(out.records.back(), 0))
            return failWith(r.reason());
    }

    std::string tag;
    std::int32_t groupCount = 0;
    // Each group takes at least the 4 bytes of its own member count.
    if (!r.text(tag) || !r.count(groupCount, 4, "group count"))
        return failWith(r.reason());
    for (std::int32_t g = 0; g < groupCount; ++g) {
        std::int32_t members = 0;
        // The smallest member is 8 bytes, an empty layer text (4) and a position (4). This bounds
        // the vector that is sized from the count just below.
        if (!r.count(members, 8, "group member count"))
            return failWith(r.reason());
        std::vector<GroupMember> group(static_cast<std::size_t>(members));
        for (GroupMember &member : group)
            if (!r.text(member.layer) || !r.i32(member.position))
                return failWith(r.reason());
        out.groups.push_back(std::move(group));
    }
    // The data must end exactly after the last group; a single extra byte fails the load.
    if (r.remaining() != 0)
        return failWith("unexpected bytes after the groups");
    return true;
}

} // namespace scenefile
