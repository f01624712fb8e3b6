// Filling glyph outlines with the GLU tessellator. It needs no GL context: it is plain
// CPU code that reports triangles through callbacks.
#include <GL/glu.h>

#include <cstdint>

#include "platform/freetype/freetype_text_backend.h"

namespace vexa::platform {
namespace {

struct TessellationState {
    Tessellation* result = nullptr;
    bool failed = false;
};

// Vertex data handed to GLU is the point index plus one, so no index travels as null.
void* indexData(std::uint32_t index) { return reinterpret_cast<void*>(std::uintptr_t(index) + 1); }
std::uint32_t dataIndex(void* data) { return std::uint32_t(reinterpret_cast<std::uintptr_t>(data) - 1); }

TessellationState& state(void* data) { return *static_cast<TessellationState*>(data); }

void GLAPIENTRY onBegin(GLenum type, void* data) {
    if (type != GL_TRIANGLES) state(data).failed = true;
}

void GLAPIENTRY onVertex(void* vertex, void* data) { state(data).result->indices.push_back(dataIndex(vertex)); }

void GLAPIENTRY onEnd(void*) {}

// Registering an edge-flag callback makes GLU report separate triangles only (no fans or
// strips); the flags themselves are not needed.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4], void** out, void* data) {
    Tessellation& result = *state(data).result;
    OutlinePoint p;
    p.x = float(coords[0]);
    p.y = float(coords[1]);
    result.points.push_back(p);
    *out = indexData(std::uint32_t(result.points.size() - 1));
}

void GLAPIENTRY onError(GLenum, void* data) { state(data).failed = true; }

template <typename Callback>
void setCallback(GLUtesselator* tess, GLenum which, Callback callback) {
    gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(callback));
}

}  // namespace

bool tessellateWithGlu(const TextOutline& outline, Tessellation& result) {
    result.points = outline.points;
    result.indices.clear();
    std::uint32_t previous = 0;
    for (std::uint32_t end : outline.contourEnds) {
        if (end < previous || end > outline.points.size()) return false;
        previous = end;
    }

    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    TessellationState tessState;
    tessState.result = &result;
    setCallback(tess, GLU_TESS_BEGIN_DATA, onBegin);
    setCallback(tess, GLU_TESS_VERTEX_DATA, onVertex);
    setCallback(tess, GLU_TESS_END_DATA, onEnd);
    setCallback(tess, GLU_TESS_EDGE_FLAG_DATA, onEdgeFlag);
    setCallback(tess, GLU_TESS_COMBINE_DATA, onCombine);
    setCallback(tess, GLU_TESS_ERROR_DATA, onError);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0.0, 0.0, 1.0);

    // GLU keeps pointers to the coordinates until the polygon ends.
    std::vector<GLdouble> coords(outline.points.size() * 3, 0.0);
    gluTessBeginPolygon(tess, &tessState);
    std::uint32_t first = 0;
    for (std::uint32_t end : outline.contourEnds) {
        gluTessBeginContour(tess);
        for (std::uint32_t i = first; i < end; ++i) {
            GLdouble* c = &coords[std::size_t(i) * 3];
            c[0] = outline.points[i].x;
            c[1] = outline.points[i].y;
            gluTessVertex(tess, c, indexData(i));
        }
        gluTessEndContour(tess);
        first = end;
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (tessState.failed || result.indices.size() % 3 != 0) {
        result.indices.clear();
        return false;
    }
    return true;
}

}  // namespace vexa::platform
