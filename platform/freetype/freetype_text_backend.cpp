// Rasterising and outlining with FreeType in the metrics GDI uses: a positive font height
// is the cell height (the OS/2 Windows ascent plus descent), text is laid out with whole
// pixel advances and no kerning, and the cell's top is where the caller puts it.
#include "platform/freetype/freetype_text_backend.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vexa::platform {

// One cache slot of openFace. Name, weight and italic form the key; the height is left out because
// setPixelSize sets the size anew for each measuring or drawing call.
struct FreeTypeTextBackend::Face {
    char faceName[kFaceNameCapacity] = {};
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    // Null marks a lookup that failed. The entry is kept all the same, so a repeated request
    // neither searches nor warns again while it stays cached.
    FT_Face face = nullptr;
    ResolvedFace resolved;
    double cellUnits = 0.0;  // ascent + descent in font units
    double ascentUnits = 0.0;
};

// Filled by setPixelSize. The ascent is the distance from the cell's top down to the baseline, in
// pixels.
struct FreeTypeTextBackend::PixelMetrics {
    std::int32_t cellHeight = 0;
    std::int32_t ascent = 0;
};

namespace {

// The next code point of a zero-terminated UTF-16 string; unpaired surrogates pass as
// they are (and find no glyph).
char32_t nextCodePoint(const char16_t*& text) {
    const char32_t unit = *text++;
    // A high surrogate at the end of the string reads the terminator here, which fails the range
    // test, so nothing past the end is touched. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    if (unit >= 0xD800 && unit < 0xDC00 && *text >= 0xDC00 && *text < 0xE000)
        return 0x10000 + ((unit - 0xD800) << 10) + (char32_t(*text++) - 0xDC00);
    return unit;
}

// Shared by measureText and drawText: hinting can change advances, so differing flags would make
// the measured width disagree with the drawn one. Embedded bitmaps are refused so that glyphs come
// from outlines.
constexpr FT_Int32 kRasterLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// Rounds 26.6 fixed point to the nearest pixel, 32 being half of 64: 480 (7.5 pixels) gives 8, 479
// gives 7.
std::int32_t roundedAdvance(FT_Pos advance26Dot6) { return static_cast<std::int32_t>((advance26Dot6 + 32) >> 6); }

// Merges one rendered glyph into the target, clipping at all four edges. The target's rows lie top
// first, width bytes each, without padding.
void blitGlyph(const FT_Bitmap& bitmap, std::int32_t left, std::int32_t top, CoverageBitmap& target) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // Widened before adding: a negative top plus an unsigned row would otherwise wrap to a
        // huge value instead of being clipped.
        const std::int64_t y = std::int64_t(top) + row;
        if (y < 0) continue;
        if (y >= target.height) break;
        // The pitch, not the width, separates source rows, since FreeType may pad them.
        const unsigned char* source = bitmap.buffer + std::int64_t(row) * bitmap.pitch;
        std::uint8_t* destination = target.bytes + y * target.width;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const std::int64_t x = std::int64_t(left) + column;
            if (x < 0) continue;
            if (x >= target.width) break;
            // Keeps the larger coverage, so a glyph whose box overlaps its neighbour does not
            // erase it.
            if (source[column] > destination[x]) destination[x] = source[column];
        }
    }
}

// Collects flattened contours in font units while FreeType walks an outline.
struct OutlineWalker {
    TextOutline* outline = nullptr;
    double penX = 0.0;       // glyph origin, font units
    double scale = 1.0;      // font units -> output units
    double tolerance = 1.0;  // font units
    // The current point in the glyph's own font units, before penX and scale. FreeType's callbacks
    // pass just the new points, so a curve's start has to be remembered here.
    double lastX = 0.0, lastY = 0.0;
    bool open = false;

    // Ends the contour being collected, if there is one. contourEnds holds running end indices, so
    // a contour starts where the last accepted one ended: contours of 4, 2 and 5 points leave the
    // ends 4 and 9.
    void closeContour() {
        if (!open) return;
        const std::uint32_t first = outline->contourEnds.empty() ? 0 : outline->contourEnds.back();
        std::uint32_t end = std::uint32_t(outline->points.size());
        // The walk returns to the start point; the contour does not repeat it.
        if (end > first + 1 && outline->points[end - 1].x == outline->points[first].x &&
            outline->points[end - 1].y == outline->points[first].y) {
            outline->points.pop_back();
            --end;
        }
        // Fewer than three points enclose no area; their points are removed so that the next
        // contour starts at the right index.
        if (end - first >= 3)
            outline->contourEnds.push_back(end);
        else
            outline->points.resize(first);
        open = false;
    }
    // Places a point on the line of text and scales it. Repeats are compared after the conversion
    // to float, where close points can become equal, and just within the current contour, so a
    // contour may start where the previous one ended.
    void add(double x, double y) {
        OutlinePoint p;
        p.x = float((penX + x) * scale);
        p.y = float(y * scale);
        const std::uint32_t first = outline->contourEnds.empty() ? 0 : outline->contourEnds.back();
        if (outline->points.size() > first && outline->points.back().x == p.x && outline->points.back().y == p.y)
            return;
        outline->points.push_back(p);
    }
    // Flattens a quadratic curve by halving it until it is flat enough. Just the end point is
    // added, because the start is already in the outline.
    void conic(double x0, double y0, double cx, double cy, double x2, double y2, int depth) {
        // Distance from the curve's midpoint to its chord's midpoint.
        const double dx = (x0 - 2.0 * cx + x2) * 0.25, dy = (y0 - 2.0 * cy + y2) * 0.25;
        // Squared lengths spare a root. From (0,0) by (50,100) to (100,0) the distance is 50, and
        // each halving quarters it: 12.5, 3.125, 0.78. A tolerance of 1 therefore gives 8
        // segments. The depth limit caps a curve at 4096.
        if (depth >= 12 || dx * dx + dy * dy <= tolerance * tolerance) {
            add(x2, y2);
            return;
        }
        const double ax = (x0 + cx) * 0.5, ay = (y0 + cy) * 0.5;
        const double bx = (cx + x2) * 0.5, by = (cy + y2) * 0.5;
        const double mx = (ax + bx) * 0.5, my = (ay + by) * 0.5;
        conic(x0, y0, ax, ay, mx, my, depth + 1);
        conic(mx, my, bx, by, x2, y2, depth + 1);
    }
    void cubic(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3, double y3, int depth) {
        // 3/4 of the larger second difference bounds the distance to the chord.
        const double ux = x0 - 2.0 * c1x + c2x, uy = y0 - 2.0 * c1y + c2y;
        const double vx = c1x - 2.0 * c2x + x3, vy = c1y - 2.0 * c2y + y3;
        // 0.5625 is 3/4 squared, because the differences are squared lengths too.
        const double d2 = 0.5625 * std::fmax(ux * ux + uy * uy, vx * vx + vy * vy);
        if (depth >= 12 || d2 <= tolerance * tolerance) {
            add(x3, y3);
            return;
        }
        // De Casteljau's construction at the middle: three rounds of midpoints give the control
        // points of both halves, which share the point (mx, my). The first half must be walked
        // first to keep the points in order.
        const double ax = (x0 + c1x) * 0.5, ay = (y0 + c1y) * 0.5;
        const double bx = (c1x + c2x) * 0.5, by = (c1y + c2y) * 0.5;
        const double cx = (c2x + x3) * 0.5, cy = (c2y + y3) * 0.5;
        const double abx = (ax + bx) * 0.5, aby = (ay + by) * 0.5;
        const double bcx = (bx + cx) * 0.5, bcy = (by + cy) * 0.5;
        const double mx = (abx + bcx) * 0.5, my = (aby + bcy) * 0.5;
        cubic(x0, y0, ax, ay, abx, aby, mx, my, depth + 1);
        cubic(mx, my, bcx, bcy, cx, cy, x3, y3, depth + 1);
    }
};

OutlineWalker& walker(void* user) { return *static_cast<OutlineWalker*>(user); }

int moveTo(const FT_Vector* to, void* user) {
    OutlineWalker& w = walker(user);
    // FreeType has no callback for the end of a contour, so the next move ends the previous one.
    // On the first move nothing is open and this does nothing.
    w.closeContour();
    w.open = true;
    w.lastX = double(to->x);
    w.lastY = double(to->y);
    w.add(w.lastX, w.lastY);
    // Zero lets FreeType go on; any other value would stop the walk.
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    OutlineWalker& w = walker(user);
    w.lastX = double(to->x);
    w.lastY = double(to->y);
    w.add(w.lastX, w.lastY);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    OutlineWalker& w = walker(user);
    w.conic(w.lastX, w.lastY, double(control->x), double(control->y), double(to->x), double(to->y), 0);
    // Moved on after the curve is flattened, since conic needs the old point as its start.
    w.lastX = double(to->x);
    w.lastY = double(to->y);
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    OutlineWalker& w = walker(user);
    w.cubic(w.lastX, w.lastY, double(control1->x), double(control1->y), double(control2->x), double(control2->y),
            double(to->x), double(to->y), 0);
    w.lastX = double(to->x);
    w.lastY = double(to->y);
    return 0;
}

}  // namespace

// If FreeType does not start, library_ stays null and openFace returns null, so the methods that
// need a face return false.
FreeTypeTextBackend::FreeTypeTextBackend() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
}

FreeTypeTextBackend::~FreeTypeTextBackend() {
    // Faces go before the library, which would otherwise destroy them itself and leave these
    // handles dangling.
    for (int i = 0; i < faceCount_; ++i) {
        if (faces_[i]->face) FT_Done_Face(faces_[i]->face);
        delete faces_[i];
    }
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    // Hands fontconfig's configuration back, so that leak checkers see a clean exit.
    FcFini();
}

// Returns the cached face for a description, loading it on a miss, or null when no usable font was
// found. The cache owns the result; a later call may evict it, so callers do not keep it.
FreeTypeTextBackend::Face* FreeTypeTextBackend::openFace(const FontDescription& font) {
    if (!library_) return nullptr;
    const std::uint8_t italic = font.italic ? 1 : 0;
    for (int i = 0; i < faceCount_; ++i) {
        Face* cached = faces_[i];
        if (cached->weight == font.weight && cached->italic == italic &&
            std::strncmp(cached->faceName, font.faceName, kFaceNameCapacity) == 0)
            return cached->face ? cached : nullptr;
    }
    Face* face = new Face;
    std::memcpy(face->faceName, font.faceName, kFaceNameCapacity);
    face->faceName[kFaceNameCapacity - 1] = 0;
    face->weight = font.weight;
    face->italic = italic;
    if (resolveFace(face->faceName, font.weight, italic != 0, face->resolved) &&
        FT_New_Face(static_cast<FT_Library>(library_), face->resolved.file.c_str(), face->resolved.index,
                    &face->face) == 0) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2));
        // FreeType marks a missing OS/2 table with version 0xFFFF. Windows ascent 1854 and descent
        // 434 make a cell of 2288 units.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            face->cellUnits = double(os2->usWinAscent) + os2->usWinDescent;
            face->ascentUnits = os2->usWinAscent;
        } else {
            // The descender is normally negative, below the baseline, so subtracting it adds its
            // depth.
            face->cellUnits = double(face->face->ascender) - face->face->descender;
            face->ascentUnits = face->face->ascender;
        }
        // setPixelSize and outlineText divide by both values, so a face where either is unusable
        // counts as not found.
        if (face->cellUnits <= 0.0 || face->face->units_per_EM == 0) {
            FT_Done_Face(face->face);
            face->face = nullptr;
        }
    } else {
        face->face = nullptr;
    }
    if (!face->face)
        // Named as the program that runs (vexa, vexa-inspect, vexa-capture) names itself.
        std::fprintf(stderr, "%s: no usable font for face \"%s\"; its text stays empty\n",
                     program_invocation_short_name, face->faceName);
    // Oldest means first loaded: a cache hit does not move an entry back.
    if (faceCount_ == kCachedFaces) {  // the oldest entry makes room
        if (faces_[0]->face) FT_Done_Face(faces_[0]->face);
        delete faces_[0];
        std::memmove(faces_, faces_ + 1, sizeof(Face*) * (kCachedFaces - 1));
        --faceCount_;
    }
    faces_[faceCount_++] = face;
    return face->face ? face : nullptr;
}

// Sets the face's size and fills the metrics. With em 2048, cell 2288 and ascent 1854, height 20
// gives 17.9 pixels per em and ascent 16; height -16 gives 16 pixels per em, cell 18 and ascent
// 14.
bool FreeTypeTextBackend::setPixelSize(Face& face, std::int32_t height, PixelMetrics& metrics) {
    const double em = face.face->units_per_EM;
    double pixelsPerEm = 0.0;
    if (height > 0) {
        pixelsPerEm = height * em / face.cellUnits;
        metrics.cellHeight = height;
    } else {
        // A negative height is the em size; 0 is the default size of 16 pixels per em.
        pixelsPerEm = height < 0 ? -double(height) : 16.0;
        metrics.cellHeight = std::int32_t(std::lround(face.cellUnits * pixelsPerEm / em));
    }
    metrics.ascent = std::int32_t(std::lround(face.ascentUnits * pixelsPerEm / em));
    if (pixelsPerEm > 10000.0) return false;
    // At 72 dpi a point equals a pixel, so the size is pixels in 26.6 form and fractions survive:
    // 17.9021 becomes 1146. A size that rounds to 0 is refused.
    const FT_F26Dot6 size = FT_F26Dot6(std::lround(pixelsPerEm * 64.0));
    return size > 0 && FT_Set_Char_Size(face.face, 0, size, 72, 72) == 0;
}

// Null or empty text succeeds with width 0 and the full cell height. On failure the extent is left
// at its defaults.
bool FreeTypeTextBackend::measureText(const FontDescription& font, const char16_t* text, TextExtent& extent) {
    extent = TextExtent();
    Face* face = openFace(font);
    PixelMetrics metrics;
    if (!face || !setPixelSize(*face, font.height, metrics)) return false;
    std::int32_t width = 0;
    for (const char16_t* p = text; p && *p;) {
        const FT_UInt glyph = FT_Get_Char_Index(face->face, nextCodePoint(p));
        // A glyph that does not load adds no width; drawText skips its advance as well, so both
        // agree.
        if (FT_Load_Glyph(face->face, glyph, kRasterLoadFlags) == 0)
            width += roundedAdvance(face->face->glyph->advance.x);
    }
    extent.width = width;
    extent.height = metrics.cellHeight;
    return true;
}

bool FreeTypeTextBackend::drawText(const FontDescription& font, const char16_t* text, std::int32_t x, std::int32_t y,
                                   CoverageBitmap& target) {
    Face* face = openFace(font);
    PixelMetrics metrics;
    if (!face || !target.bytes || !setPixelSize(*face, font.height, metrics)) return false;
    std::int64_t pen = x;
    // y is the cell's top, while FreeType places glyphs from the baseline.
    const std::int64_t baseline = std::int64_t(y) + metrics.ascent;
    for (const char16_t* p = text; p && *p;) {
        const FT_UInt glyph = FT_Get_Char_Index(face->face, nextCodePoint(p));
        if (FT_Load_Glyph(face->face, glyph, kRasterLoadFlags) != 0) continue;
        FT_GlyphSlot slot = face->face->glyph;
        // The pen's bounds keep the narrowing to 32 bits in range; a glyph beyond them is not
        // drawn but still advances the pen. bitmap_top counts upwards from the baseline, hence the
        // subtraction: baseline 26 and bitmap_top 14 start at row 12.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && pen > -(1 << 20) && pen < (1 << 20))
            blitGlyph(slot->bitmap, std::int32_t(pen + slot->bitmap_left), std::int32_t(baseline - slot->bitmap_top),
                      target);
        pen += roundedAdvance(slot->advance.x);
    }
    return true;
}

// Builds one outline for the whole text, with the origin on the baseline and y pointing up. The
// font's height plays no part, as the result is measured in cell heights.
bool FreeTypeTextBackend::outlineText(const FontDescription& font, const char16_t* text, float deviation,
                                      TextOutline& outline) {
    outline = TextOutline();
    Face* face = openFace(font);
    if (!face) return false;
    // Output units are cell heights; the default flattening keeps within 1/em of the curve.
    OutlineWalker w;
    w.outline = &outline;
    w.scale = 1.0 / face->cellUnits;
    const double tolerance = deviation > 0.0f ? double(deviation) : 1.0 / face->face->units_per_EM;
    // The walker compares distances in font units, so the tolerance is converted back: the default
    // with em 2048 and cell 2288 is about 1.12 units.
    w.tolerance = tolerance * face->cellUnits;
    FT_Outline_Funcs funcs = {};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    for (const char16_t* p = text; p && *p;) {
        const FT_UInt glyph = FT_Get_Char_Index(face->face, nextCodePoint(p));
        if (FT_Load_Glyph(face->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        FT_GlyphSlot slot = face->face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Decompose(&slot->outline, &funcs, &w);
            // No move follows the glyph's last contour, so it is closed here, before penX changes.
            w.closeContour();
        }
        // Unscaled loading leaves the advance in font units, so unlike the pixel layout nothing is
        // rounded. A glyph without an outline, or with an empty one such as a space, still moves
        // the pen.
        w.penX += double(slot->metrics.horiAdvance);
    }
    return true;
}

bool FreeTypeTextBackend::tessellate(const TextOutline& outline, Tessellation& result) {
    return tessellateWithGlu(outline, result);
}

bool FreeTypeTextBackend::resolvedFaceName(const FontDescription& font, char* name, std::size_t capacity) {
    Face* face = openFace(font);
    if (!face || !name || capacity == 0) return false;
    // Cuts a name that is too long and always terminates it.
    std::snprintf(name, capacity, "%s", face->resolved.family.c_str());
    return true;
}

}  // namespace vexa::platform
