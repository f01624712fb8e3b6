#pragma once
// The one vertex format of every mesh: 48 bytes of floats with the input semantics
// "POSITION", "NORMAL", "TEXCOORD" and "COLOR".
namespace vexa {

struct Vertex {
    float position[3];
    float normal[3];
    float texcoord[2];
    float colour[4];
};
static_assert(sizeof(Vertex) == 48, "the vertex layout is fixed at 48 bytes");

}  // namespace vexa
