/*
 * Turns text into a solid mesh. buildTextMesh first asks the backend for a finished mesh; if that
 * fails it takes the outline, cleans it, has it tessellated and passes both to extrudeOutline.
 * There the tessellation becomes the front and back caps and each contour becomes a band of side
 * walls. MeshWriter gathers the triangles of both and checks the 16-bit limits once at the end. A
 * call that returns false leaves the mesh empty.
 */
#include "scene/text/glyph_extrusion.h"

#include <cmath>

namespace vexa {
namespace {

struct Vec2 {
    double x, y;
};

Vec2 at(const platform::TextOutline& outline, std::uint32_t index) {
    return {outline.points[index].x, outline.points[index].y};
}

// Positive when b turns to the left of a, with y up.
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Side walls bend smoothly across a joint whose edges turn by less than this; sharper
// joints keep a crease.
const double kSmoothJointCos = std::cos(35.0 * 3.14159265358979323846 / 180.0);

// Contour k as [first, end).
void contourRange(const platform::TextOutline& outline, std::size_t k, std::uint32_t& first, std::uint32_t& end) {
    // contourEnds holds running ends, not lengths: ends 4 and 7 mean the contours [0, 4) and [4,
    // 7).
    first = k == 0 ? 0 : outline.contourEnds[k - 1];
    end = outline.contourEnds[k];
}

// Removes repeated and collinear points of one contour in place; returns the points kept.
std::vector<platform::OutlinePoint> cleanContour(std::vector<platform::OutlinePoint> points) {
    bool changed = true;
    // Dropping a point gives its neighbours a new edge, which may make them removable in turn, so
    // passes repeat until one drops nothing.
    while (changed && points.size() >= 3) {
        changed = false;
        std::vector<platform::OutlinePoint> kept;
        kept.reserve(points.size());
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const platform::OutlinePoint& prev = kept.empty() ? points[n - 1] : kept.back();
            const platform::OutlinePoint& p = points[i];
            const platform::OutlinePoint& next = points[(i + 1) % n];
            // The edges into and out of p. The straightness limit below is scaled by the size of
            // both, so the result does not depend on the scale of the outline.
            const Vec2 a{double(p.x) - prev.x, double(p.y) - prev.y};
            const Vec2 b{double(next.x) - p.x, double(next.y) - p.y};
            const bool repeated = a.x == 0.0 && a.y == 0.0;
            // Exactly straight joints only: the flattened curves keep every real bend.
            const bool straight = std::fabs(cross(a, b)) <=
                                  1e-12 * (std::fabs(a.x) + std::fabs(a.y)) * (std::fabs(b.x) + std::fabs(b.y));
            if (repeated || straight) {
                changed = true;
                continue;
            }
            kept.push_back(p);
        }
        points.swap(kept);
    }
    // Fewer than three points enclose no area; the empty result tells cleanOutline to leave the
    // contour out.
    if (points.size() < 3) points.clear();
    return points;
}

// Winding number of all contours around p.
int windingAt(const platform::TextOutline& outline, Vec2 p) {
    int winding = 0;
    for (std::size_t k = 0; k < outline.contourEnds.size(); ++k) {
        std::uint32_t first = 0, end = 0;
        contourRange(outline, k, first, end);
        for (std::uint32_t i = first; i < end; ++i) {
            const Vec2 a = at(outline, i);
            const Vec2 b = at(outline, i + 1 < end ? i + 1 : first);
            const double side = cross({b.x - a.x, b.y - a.y}, {p.x - a.x, p.y - a.y});
            // An edge counts only if it includes its lower end and excludes its upper one, so a
            // corner exactly at p's height is not counted twice. For a counter-clockwise unit
            // square and p = (0.5, 0.5), the right edge adds 1 and the left edge, with p on its
            // other side, adds nothing: winding 1.
            if (a.y <= p.y) {
                if (b.y > p.y && side > 0) ++winding;
            } else if (b.y <= p.y && side < 0) {
                --winding;
            }
        }
    }
    return winding;
}

// True when the filled region lies to the left of contour k's direction of travel. Decided
// by probing just beside its longest edge, so fonts of either orientation convention work.
bool fillsLeft(const platform::TextOutline& outline, std::size_t k) {
    std::uint32_t first = 0, end = 0;
    contourRange(outline, k, first, end);
    std::uint32_t longest = first;
    double longestLength = -1.0;
    for (std::uint32_t i = first; i < end; ++i) {
        const Vec2 a = at(outline, i), b = at(outline, i + 1 < end ? i + 1 : first);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length > longestLength) {
            longestLength = length;
            longest = i;
        }
    }
    const Vec2 a = at(outline, longest), b = at(outline, longest + 1 < end ? longest + 1 : first);
    // The probe lies a thousandth of the edge's length from its midpoint, so it scales with the
    // glyph: 0.002 for an edge of length 2. The contour needs an edge of nonzero length, since the
    // next line divides by it.
    const double step = longestLength * 1e-3;
    const Vec2 left{-(b.y - a.y) / longestLength, (b.x - a.x) / longestLength};
    const Vec2 probe{(a.x + b.x) * 0.5 + left.x * step, (a.y + b.y) * 0.5 + left.y * step};
    // All contours count here, so holes work as well: beside a clockwise hole in a
    // counter-clockwise outline, the left side is the filled part, with winding 1.
    return windingAt(outline, probe) != 0;
}

// Vertices go straight into the mesh, while indices wait in a 32-bit list until finish. Until then
// a large text can pass the 16-bit range without wrapping. The mesh is held by reference and has
// to outlive the writer.
class MeshWriter {
public:
    explicit MeshWriter(platform::GeneratedMesh& mesh) : mesh_(mesh) {}

    std::uint32_t vertexCount() const { return std::uint32_t(mesh_.vertices.size()); }

    std::uint32_t vertex(double x, double y, double z, Vec2 normal2, double normalZ) {
        platform::GeneratedVertex v;
        v.position[0] = float(x);
        v.position[1] = float(y);
        v.position[2] = float(z);
        v.normal[0] = float(normal2.x);
        v.normal[1] = float(normal2.y);
        v.normal[2] = float(normalZ);
        mesh_.vertices.push_back(v);
        return std::uint32_t(mesh_.vertices.size() - 1);
    }

    // Appends (a, b, c) or (a, c, b), whichever has (b - a) x (c - a) along `facing`.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const double facing[3]) {
        const float* pa = mesh_.vertices[a].position;
        const float* pb = mesh_.vertices[b].position;
        const float* pc = mesh_.vertices[c].position;
        const double u[3] = {double(pb[0]) - pa[0], double(pb[1]) - pa[1], double(pb[2]) - pa[2]};
        const double w[3] = {double(pc[0]) - pa[0], double(pc[1]) - pa[1], double(pc[2]) - pa[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        // A triangle without area gives 0 and keeps the order it was given.
        const bool agrees = n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2] >= 0.0;
        indices_.push_back(a);
        indices_.push_back(agrees ? b : c);
        indices_.push_back(agrees ? c : b);
    }

    // Appends (a, b, c), or (a, c, b) when `reversed`.
    void triangleInOrder(std::uint32_t a, std::uint32_t b, std::uint32_t c, bool reversed) {
        indices_.push_back(a);
        indices_.push_back(reversed ? c : b);
        indices_.push_back(reversed ? b : c);
    }

    // Moves the triangles into the mesh; false when they need more than 16-bit indices.
    bool finish() {
        // Vertices and triangles are limited separately, since SceneNode reports both counts as
        // 16-bit values. Nothing is copied on failure, and the caller clears the vertices.
        if (mesh_.vertices.size() > 0xFFFF || indices_.size() / 3 > 0xFFFF) return false;
        mesh_.indices.assign(indices_.begin(), indices_.end());
        return true;
    }

private:
    platform::GeneratedMesh& mesh_;
    std::vector<std::uint32_t> indices_;
};

Vec2 normalised(Vec2 v) {
    // A vector of zero length stays zero instead of being divided by 0.
    const double length = std::hypot(v.x, v.y);
    return length > 0.0 ? Vec2{v.x / length, v.y / length} : Vec2{0.0, 0.0};
}

// The wall normal at a joint, seen from the edge whose own normal is `own`.
Vec2 jointNormal(Vec2 own, Vec2 neighbour) {
    // Both normals have unit length, so their dot product is the cosine of the turn. A 90 degree
    // corner gives 0, below the limit of about 0.819, and keeps its own normal; a 10 degree joint
    // gives 0.985 and takes the direction halfway between the two.
    if (own.x * neighbour.x + own.y * neighbour.y < kSmoothJointCos) return own;
    return normalised({own.x + neighbour.x, own.y + neighbour.y});
}

// The later steps index points without checks, so everything they rely on is tested here: contour
// ends that never decrease and finish at the last point, whole triangles, and indices inside the
// fill.
bool fitsOutline(const platform::TextOutline& outline, const platform::Tessellation& fill) {
    std::uint32_t previous = 0;
    for (std::uint32_t end : outline.contourEnds) {
        if (end < previous) return false;
        previous = end;
    }
    if (previous != outline.points.size() || fill.points.size() < outline.points.size()) return false;
    if (fill.indices.size() % 3 != 0) return false;
    for (std::uint32_t index : fill.indices)
        if (index >= fill.points.size()) return false;
    return true;
}

// True when the fill's triangles run clockwise (y up). A tessellation is consistently
// oriented, but it may hold zero-area slivers whose own orientation says nothing, so the
// whole fill's signed area decides for all of them.
bool fillRunsClockwise(const platform::Tessellation& fill) {
    // The sum is twice the signed area, which does not matter because only its sign is used.
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < fill.indices.size(); t += 3) {
        const platform::OutlinePoint& a = fill.points[fill.indices[t]];
        const platform::OutlinePoint& b = fill.points[fill.indices[t + 1]];
        const platform::OutlinePoint& c = fill.points[fill.indices[t + 2]];
        area += cross({double(b.x) - a.x, double(b.y) - a.y}, {double(c.x) - a.x, double(c.y) - a.y});
    }
    return area < 0.0;
}

// The caps have vertices of their own because their normals point along z, while those of the
// walls lie in the xy plane. Each cap holds the fill's points in their original order, so a fill
// index only needs the cap's first vertex added.
void addCaps(const platform::Tessellation& fill, double backZ, double frontSign, MeshWriter& writer) {
    const std::uint32_t front = writer.vertexCount();
    for (const platform::OutlinePoint& p : fill.points) writer.vertex(p.x, p.y, 0.0, {0, 0}, frontSign);
    const std::uint32_t back = writer.vertexCount();
    for (const platform::OutlinePoint& p : fill.points) writer.vertex(p.x, p.y, backZ, {0, 0}, -frontSign);
    // Counter-clockwise seen from +z faces +z.
    const bool frontReversed = fillRunsClockwise(fill) != (frontSign < 0.0);
    // For a counter-clockwise fill and positive extrusion the front keeps the fill's order and
    // faces +z, and the back is reversed to face -z. A negative extrusion or a clockwise fill
    // swaps the two, and both together cancel out.
    for (std::size_t t = 0; t + 2 < fill.indices.size(); t += 3) {
        const std::uint32_t a = fill.indices[t], b = fill.indices[t + 1], c = fill.indices[t + 2];
        writer.triangleInOrder(front + a, front + b, front + c, frontReversed);
        writer.triangleInOrder(back + a, back + b, back + c, !frontReversed);
    }
}

void addWalls(const platform::TextOutline& outline, std::size_t k, double backZ, MeshWriter& writer) {
    std::uint32_t first = 0, end = 0;
    contourRange(outline, k, first, end);
    const std::uint32_t n = end - first;
    const bool left = fillsLeft(outline, k);
    // The normals of all edges are computed first, because each joint below needs those of the
    // previous and the next edge.
    std::vector<Vec2> normals(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vec2 a = at(outline, first + i), b = at(outline, first + (i + 1) % n);
        const Vec2 d = normalised({b.x - a.x, b.y - a.y});
        // The outward normal points away from the fill: an edge running along (1, 0) with the fill
        // on its left gets (0, -1).
        normals[i] = left ? Vec2{d.y, -d.x} : Vec2{-d.y, d.x};
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vec2 a = at(outline, first + i), b = at(outline, first + (i + 1) % n);
        const Vec2 own = normals[i];
        // Adding n before subtracting 1 keeps the unsigned index from dropping below zero at the
        // first edge.
        const Vec2 atStart = jointNormal(own, normals[(i + n - 1) % n]);
        const Vec2 atEnd = jointNormal(own, normals[(i + 1) % n]);
        // Each edge has four vertices of its own, so neighbours can keep different normals at a
        // crease. A square contour gives 16 vertices and 8 triangles.
        const std::uint32_t pf = writer.vertex(a.x, a.y, 0.0, atStart, 0.0);
        const std::uint32_t qf = writer.vertex(b.x, b.y, 0.0, atEnd, 0.0);
        const std::uint32_t pb = writer.vertex(a.x, a.y, backZ, atStart, 0.0);
        const std::uint32_t qb = writer.vertex(b.x, b.y, backZ, atEnd, 0.0);
        // The edge's own normal decides the winding, so the walls face outward whichever way the
        // contour runs and whatever the sign of the extrusion.
        const double facing[3] = {own.x, own.y, 0.0};
        writer.triangle(pf, qf, qb, facing);
        writer.triangle(pf, qb, pb, facing);
    }
}

}  // namespace

// Rebuilds the outline from its cleaned contours. It has to run before tessellation, so that caps
// and walls are made from the same points.
void cleanOutline(platform::TextOutline& outline) {
    platform::TextOutline cleaned;
    for (std::size_t k = 0; k < outline.contourEnds.size(); ++k) {
        std::uint32_t first = 0, end = 0;
        contourRange(outline, k, first, end);
        // A range that does not fit the points ends the loop; the contours cleaned so far are
        // kept.
        if (end > outline.points.size() || first > end) break;
        std::vector<platform::OutlinePoint> points(outline.points.begin() + first, outline.points.begin() + end);
        points = cleanContour(std::move(points));
        if (points.empty()) continue;
        cleaned.points.insert(cleaned.points.end(), points.begin(), points.end());
        // Ends are counted anew, since earlier contours may have lost points or dropped out.
        cleaned.contourEnds.push_back(std::uint32_t(cleaned.points.size()));
    }
    outline = std::move(cleaned);
}

bool extrudeOutline(const platform::TextOutline& outline, const platform::Tessellation& fill, float extrusion,
                    platform::GeneratedMesh& mesh) {
    mesh.vertices.clear();
    mesh.indices.clear();
    if (!fitsOutline(outline, fill)) return false;

    // The solid spans z from 0 to -extrusion; its front cap faces away from the solid.
    const double backZ = -double(extrusion);
    // With extrusion -2 the back cap lies at z = 2, so the front cap at z = 0 has to face -z.
    const double frontSign = extrusion >= 0.0f ? 1.0 : -1.0;
    MeshWriter writer(mesh);
    addCaps(fill, backZ, frontSign, writer);
    if (extrusion != 0.0f)  // flat text is just its two caps
        for (std::size_t k = 0; k < outline.contourEnds.size(); ++k) addWalls(outline, k, backZ, writer);
    if (writer.finish()) return true;
    mesh.vertices.clear();
    mesh.indices.clear();
    return false;
}

bool buildTextMesh(platform::TextBackend& backend, const platform::FontDescription& font, const char16_t* text,
                   float deviation, float extrusion, platform::GeneratedMesh& mesh) {
    mesh.vertices.clear();
    mesh.indices.clear();
    if (backend.generateTextMesh(font, text, deviation, extrusion, mesh)) return true;
    // Whatever a failed attempt may have written is discarded before the fallback starts.
    mesh.vertices.clear();
    mesh.indices.clear();
    platform::TextOutline outline;
    if (!backend.outlineText(font, text, deviation, outline)) return false;
    cleanOutline(outline);
    if (outline.contourEnds.empty()) return true;  // spaces only: an empty mesh
    platform::Tessellation fill;
    if (!backend.tessellate(outline, fill)) return false;
    return extrudeOutline(outline, fill, extrusion, mesh);
}

}  // namespace vexa
