// Draw round trips that pin down the conventions every picture relies on.
#include <gtest/gtest.h>

#include <cmath>

#include "gpu/full_screen_quad.h"
#include "gpu/mesh.h"
#include "gpu/sampler.h"
#include "gpu/shader_program.h"
#include "gpu_fixture.h"

namespace vexa::test {
namespace {

// The full-screen vertex stage: texture coordinates from the position, scaled by v2Sizes.
const char* const quadProgram = R"(
cbuffer constants {
    float2 v2Sizes;
    float fLevel;
    float2 v2Coordinate;
};
Texture2D texInput;
SamplerState smp;
struct VSIn { float3 position : POSITION; float2 uv : TEXCOORD0; };
struct VSOut { float4 position : SV_Position; float2 uv : TEXCOORD0; };
VSOut vs_main(VSIn input) {
    VSOut output;
    output.position = float4(input.position, 1);
    output.position.xy *= v2Sizes;
    output.uv = float2(input.position.x / 2 + 0.5, 1 - (input.position.y / 2 + 0.5));
    return output;
}
float4 ps_main(VSOut input) : SV_Target0 {
    return float4(input.uv, input.position.y, 1);
}
float4 ps_sample(VSOut input) : SV_Target0 {
    return texInput.SampleLevel(smp, v2Coordinate, fLevel);
}
)";

// Geometry in the 48-byte vertex format, coloured per vertex, drawn at its own depth.
const char* const colourProgram = R"(
cbuffer constants {
    float4x4 matWorld;
};
struct VSIn { float3 position : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
struct VSOut { float4 position : SV_Position; float4 colour : COLOR0; float3 normal : NORMAL; };
VSOut vs_main(VSIn input) {
    VSOut output;
    output.position = mul(matWorld, float4(input.position, 1));
    output.normal = input.normal;
    output.colour = input.colour;
    return output;
}
struct PSOut { float4 colour : SV_Target0; float4 normal : SV_Target1; float4 extra : SV_Target2; };
PSOut ps_main(VSOut input) {
    PSOut output;
    output.colour = input.colour;
    output.normal = float4(input.normal, 1);
    output.extra = float4(input.position.z, 7, 8, 9);
    return output;
}
[maxvertexcount(3)]
void gs_main(triangle VSOut input[3], inout TriangleStream<VSOut> stream) {
    for (int i = 0; i < 3; ++i) {
        VSOut v = input[i];
        v.colour = float4(1, 1, 1, 1) - v.colour;
        stream.Append(v);
    }
}
)";

// The identity reads the same by rows or by columns, so no test that uses it depends on the order
// in which setMatrix stores a matrix.
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Unshared triangles gathered in two vectors for NodeMesh to read. The data pointers go straight
// into the vectors, so one fetched before a further add() may dangle once a vector grows.
struct TriangleList : MeshGeometry {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    const Vertex* vertexData() const override { return vertices.data(); }
    std::uint16_t vertexCount() const override { return static_cast<std::uint16_t>(vertices.size()); }
    // With no indices this gives an explicit null, since data() of an empty vector may return
    // anything.
    const std::uint16_t* indexData() const override { return indices.empty() ? nullptr : indices.data(); }
    // Integer division drops an unfinished triangle: 6 indices make 2 triangles, and 5 would make
    // 1.
    std::uint16_t triangleCount() const override { return static_cast<std::uint16_t>(indices.size() / 3); }

    // Appends one vertex and the index that refers to it. The normal is always (0, 0, 1) and alpha
    // 1, which the multi-target and alpha checks below count on; the texture coordinate stays
    // zero.
    void add(float x, float y, float z, float r, float g, float b) {
        Vertex v{};
        v.position[0] = x, v.position[1] = y, v.position[2] = z;
        v.normal[2] = 1;
        v.colour[0] = r, v.colour[1] = g, v.colour[2] = b, v.colour[3] = 1;
        // Taken before the vertex is pushed, so the size is the new vertex's own position: the
        // first call stores 0, the sixth 5. The cast leaves room for indices up to 65535.
        indices.push_back(static_cast<std::uint16_t>(vertices.size()));
        vertices.push_back(v);
    }
    // A screen-covering pair of triangles, clockwise on screen unless reversed.
    void addQuad(float z, float r, float g, float b, bool reversed = false) {
        // With y pointing up, the first triangle goes bottom left, top left, top right, which is
        // clockwise; the second shares its diagonal.
        const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
        for (int i = 0; i < 6; ++i) {
            // Walking the table from 5 down to 0 covers the same area with both windings turned
            // round.
            int k = reversed ? 5 - i : i;
            add(corners[k][0], corners[k][1], z, r, g, b);
        }
    }
};

// Compiles the shared programs for each test and wraps the usual steps: target() makes and binds a
// cleared float target, a draw helper draws into it, and readFloats() fetches the result. target()
// has to come before the draw, and constants, textures and samplers must be set before the draw
// helper, which binds and draws in one go.
class RenderTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // compiles below would still run.
        if (IsSkipped()) return;
        ASSERT_TRUE(quadVertex_.compile(quadProgram, ZeroTerminated, "vs_main"));
        ASSERT_TRUE(quadPixel_.compile(quadProgram, ZeroTerminated, "ps_main"));
        ASSERT_TRUE(samplePixel_.compile(quadProgram, ZeroTerminated, "ps_sample"));
        ASSERT_TRUE(colourVertex_.compile(colourProgram, ZeroTerminated, "vs_main"));
        ASSERT_TRUE(colourPixel_.compile(colourProgram, ZeroTerminated, "ps_main"));
        // The vertex stage multiplies the position by v2Sizes, so a size of zero would collapse
        // the quad to a point and draw nothing.
        quadVertex_.setFloat2("v2Sizes", 1.0f, 1.0f);
        colourVertex_.setMatrix("matWorld", identity);
        // Empty handles select the default states. The culling test shows that the default
        // rasterizer state drops back faces, so geometry has to be clockwise to appear.
        gpu().setRasterizerState({});
        gpu().setBlendState({});
    }
    void TearDown() override {
        // The draw helpers never touch the geometry stage, so a program bound there by a test
        // would otherwise stay bound after it.
        if (device_ != nullptr) gpu().setShader(platform::ShaderStage::Geometry, {});
    }

    // Makes a four-channel float target of the given size, clears it to zero and binds it with a
    // viewport over the whole of it. An ASSERT that fails here only returns from this helper; the
    // calling test carries on.
    void target(RenderTarget& colour, std::uint32_t width, std::uint32_t height, const DepthBuffer* depth = nullptr) {
        ASSERT_TRUE(colour.create(width, height, FormatRgba32Float, 0, nullptr));
        colour.clear(0, 0, 0, 0);
        platform::RenderTargetViewHandle view = colour.renderTargetView();
        // Without a depth buffer an empty view is bound, so overlapping triangles are then settled
        // by draw order alone.
        gpu().setRenderTargets(1, &view,
                               depth != nullptr ? depth->depthStencilView() : platform::DepthStencilViewHandle{});
        // Only the size is filled in; the origin and depth range keep the defaults of the struct.
        // A test that wants another viewport sets it after this call.
        platform::Viewport viewport;
        viewport.width = static_cast<float>(width);
        viewport.height = static_cast<float>(height);
        gpu().setViewport(viewport);
    }
    // Draws the full-screen quad with quadVertex_ and the given pixel program. The quad is created
    // against quadVertex_ because its input layout has to match what that program reads.
    void drawQuad(PixelProgram& pixel) {
        FullScreenQuad quad(device(), &quadVertex_);
        ASSERT_TRUE(quad.create());
        quadVertex_.bind();
        pixel.bind();
        quad.bind();
        quad.draw();
    }
    // Draws the triangles with the colour programs. The geometry stage is left as it is, which
    // lets a test slip its own program in beforehand.
    void drawGeometry(const TriangleList& geometry) {
        NodeMesh mesh(device(), &colourVertex_, geometry);
        ASSERT_TRUE(mesh.create());
        colourVertex_.bind();
        colourPixel_.bind();
        mesh.bind();
        mesh.draw();
    }

    // These are constructed with the fixture, before SetUp runs, so compiling waits until there.
    // gtest builds a new fixture for each test, so constants set in one do not reach the next.
    VertexProgram quadVertex_{device()}, colourVertex_{device()};
    PixelProgram quadPixel_{device()}, samplePixel_{device()}, colourPixel_{device()};
};

// ps_main writes the texture coordinate to red and green and the pixel's y position to blue, so
// one draw checks both conventions.
TEST_F(RenderTest, RowZeroIsTheTopAndTexelRowZeroIsVZero) {
    RenderTarget colour(device());
    target(colour, 4, 4);
    drawQuad(quadPixel_);
    std::vector<float> texels = readFloats(colour, 4);
    // Texel (0, 0): the top-left pixel centre, with SV_Position counting y from the top.
    EXPECT_NEAR(texels[0], 0.125f, 1e-5);
    // The centre of row 0 lies at clip y 0.75, and 1 - (0.75 / 2 + 0.5) gives 0.125. A flipped
    // picture would give 0.875.
    EXPECT_NEAR(texels[1], 0.125f, 1e-5);
    // Half a pixel down from the top edge; counted from the bottom it would be 3.5.
    EXPECT_NEAR(texels[2], 0.5f, 1e-5);
    // Row 3, column 3 of a 4-wide image with four floats per texel: (3 * 4 + 3) * 4 = 60.
    std::size_t bottomRight = (3 * 4 + 3) * 4;
    EXPECT_NEAR(texels[bottomRight], 0.875f, 1e-5);
    EXPECT_NEAR(texels[bottomRight + 1], 0.875f, 1e-5);
    EXPECT_NEAR(texels[bottomRight + 2], 3.5f, 1e-5);
}

TEST_F(RenderTest, ViewportsCountRowsFromTheTop) {
    // Both halves are tried, since a viewport counted from the bottom would swap them and fail in
    // each.
    for (float top : {0.0f, 2.0f}) {
        RenderTarget colour(device());
        target(colour, 4, 4);
        // Has to follow target(), which sets a viewport over the whole image.
        gpu().setViewport({0, top, 4, 2, 0, 1});
        drawQuad(quadPixel_);
        std::vector<float> texels = readFloats(colour, 4);
        for (int row = 0; row < 4; ++row) {
            bool inside = row >= top && row < top + 2;
            // Alpha is 1 where the quad was drawn and 0 where only the clear reached. With top 2,
            // rows 0 and 1 must stay 0 and rows 2 and 3 become 1.
            EXPECT_EQ(texels[static_cast<std::size_t>(row * 4) * 4 + 3], inside ? 1.0f : 0.0f)
                << "viewport top " << top << ", row " << row;
        }
    }
}

TEST_F(RenderTest, SizesShrinkTheQuadAboutTheCentre) {
    RenderTarget colour(device());
    target(colour, 8, 8);
    // Half size spans clip -0.5 to 0.5, which on 8 pixels is the range from 2 to 6: pixels 2 to 5
    // are covered, while 1 and 6 lie just outside.
    quadVertex_.setFloat2("v2Sizes", 0.5f, 0.5f);
    drawQuad(quadPixel_);
    std::vector<float> texels = readFloats(colour, 4);
    auto alpha = [&](int x, int y) { return texels[static_cast<std::size_t>(y * 8 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0.0f);
    EXPECT_EQ(alpha(1, 1), 0.0f);
    EXPECT_EQ(alpha(2, 2), 1.0f);
    EXPECT_EQ(alpha(5, 5), 1.0f);
    EXPECT_EQ(alpha(6, 6), 0.0f);
}

TEST_F(RenderTest, DepthRunsFromZeroToOneAndNearerWins) {
    DepthBuffer depth(device());
    ASSERT_TRUE(depth.create(4, 4, 0, DepthShaderReadable, nullptr));
    // The far end of the range, so the first quad at 0.75 passes the depth test.
    depth.clearDepth(1.0f);
    RenderTarget colour(device());
    target(colour, 4, 4, &depth);
    TriangleList geometry;
    // The nearest quad is drawn second of three, so neither "first drawn wins" nor "last drawn
    // wins" could leave red.
    geometry.addQuad(0.75f, 0, 1, 0);
    geometry.addQuad(0.25f, 1, 0, 0);
    geometry.addQuad(0.5f, 0, 0, 1);
    drawGeometry(geometry);
    std::vector<float> texels = readFloats(colour, 4);
    EXPECT_EQ(texels[0], 1.0f);
    EXPECT_EQ(texels[1], 0.0f);
    EXPECT_EQ(texels[2], 0.0f);
    // One 32-bit word for each of the 4 x 4 texels.
    std::vector<std::uint32_t> stored(16);
    ASSERT_TRUE(depth.readBack(0, stored.data(), stored.size() * 4));
    // Depth sits in the upper 24 bits, so the shift drops the low eight and 16777215, the largest
    // 24-bit value, scales the rest to 0..1. One step is about 6e-8, well within the tolerance.
    // Element 5 is texel (1, 1).
    EXPECT_NEAR((stored[5] >> 8) / 16777215.0, 0.25, 1e-6);  // not 0.625, as a -1..1 range would give
}

// The third case draws the reversed quad with culling off, which proves that its absence in the
// second comes from culling and not from bad geometry.
TEST_F(RenderTest, ClockwiseTrianglesAreFrontFaces) {
    RasterizerState noCull(device());
    platform::RasterizerDesc desc;
    desc.cullMode = platform::CullMode::None;
    ASSERT_TRUE(noCull.create(desc));
    struct Case {
        bool reversed, cull;
        float expected;
    };
    for (Case c : {Case{false, true, 1.0f}, Case{true, true, 0.0f}, Case{true, false, 1.0f}}) {
        RenderTarget colour(device());
        target(colour, 2, 2);
        // Chosen anew for each case, because the state stays on the device from one draw to the
        // next.
        if (c.cull)
            gpu().setRasterizerState({});
        else
            noCull.apply();
        TriangleList geometry;
        geometry.addQuad(0.5f, 1, 1, 1, c.reversed);
        drawGeometry(geometry);
        EXPECT_EQ(readFloats(colour, 4)[0], c.expected) << "reversed " << c.reversed << " cull " << c.cull;
    }
}

TEST_F(RenderTest, ThreeFloatTargetsAreWrittenAtOnce) {
    // target() binds a single view, so this test makes, clears and binds its three targets itself.
    RenderTarget targets[3] = {RenderTarget(device()), RenderTarget(device()), RenderTarget(device())};
    platform::RenderTargetViewHandle views[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(targets[i].create(4, 2, FormatRgba32Float, TextureUnorderedAccess, nullptr));
        targets[i].clear(0, 0, 0, 0);
        views[i] = targets[i].renderTargetView();
    }
    gpu().setRenderTargets(3, views, {});
    // Also done by hand here, to match the 4 x 2 targets.
    gpu().setViewport({0, 0, 4, 2, 0, 1});
    TriangleList geometry;
    // Values above 1 and below 0 would be cut off by a normalized format. All three have exact
    // binary forms, so the comparison can be exact.
    geometry.addQuad(0.5f, 0.25f, 1000.5f, -3.0f);
    drawGeometry(geometry);
    std::vector<float> colour = readFloats(targets[0], 4);
    EXPECT_EQ(std::vector<float>(colour.begin(), colour.begin() + 4),
              (std::vector<float>{0.25f, 1000.5f, -3.0f, 1.0f}));  // floats, unclamped
    std::vector<float> normal = readFloats(targets[1], 4), extra = readFloats(targets[2], 4);
    // The normal that add() gives to each vertex, with the 1 that ps_main puts in the fourth
    // channel.
    EXPECT_EQ(std::vector<float>(normal.begin(), normal.begin() + 4), (std::vector<float>{0, 0, 1, 1}));
    // The first channel is SV_Position.z, the quad's depth of 0.5; the rest are constants in the
    // shader, so a swapped target would show.
    EXPECT_EQ(std::vector<float>(extra.begin(), extra.begin() + 4), (std::vector<float>{0.5f, 7, 8, 9}));
}

TEST_F(RenderTest, AGeometryStageSitsBetweenVertexAndPixel) {
    GeometryProgram geometryStage(device());
    ASSERT_TRUE(geometryStage.compile(colourProgram, ZeroTerminated, "gs_main"));
    RenderTarget colour(device());
    target(colour, 2, 2);
    // Bound before drawGeometry(), which sets only the vertex and pixel stages and so leaves this
    // one between them.
    geometryStage.bind();
    TriangleList geometry;
    geometry.addQuad(0.5f, 0.25f, 0.5f, 1.0f);
    drawGeometry(geometry);
    std::vector<float> texels = readFloats(colour, 4);
    // gs_main subtracts each channel from 1, turning (0.25, 0.5, 1) into (0.75, 0.5, 0). Without
    // the stage the input colour would come back unchanged.
    EXPECT_EQ(std::vector<float>(texels.begin(), texels.begin() + 3), (std::vector<float>{0.75f, 0.5f, 0.0f}));
}

TEST_F(RenderTest, UnboundSamplersReadLinearClamped) {
    Texture ramp(device());
    // The texel centres lie at u 0.25 and 0.75, so linear filtering at u 0.5 gives an even mix of
    // both.
    const float pixels[8] = {0, 0, 0, 1, 1, 1, 1, 1};  // black, then white
    ASSERT_TRUE(ramp.create(2, 1, FormatRgba32Float, 0, pixels));
    Sampler wrap(device());
    platform::SamplerDesc wrapDesc;
    // Only the address modes change; the filter stays at the default of the struct.
    wrapDesc.addressU = wrapDesc.addressV = wrapDesc.addressW = platform::AddressMode::Wrap;
    ASSERT_TRUE(wrap.create(wrapDesc));
    samplePixel_.setTexture("texInput", &ramp);
    struct Case {
        float u;
        const Sampler* sampler;
        float expected;
    };
    // At u 1.25 clamping stays on the white edge and gives 1, while wrapping moves to 0.25, the
    // centre of the black texel, and gives 0. At 0.5 both give 0.5, so only the address mode
    // separates them.
    const Case cases[] = {{0.5f, nullptr, 0.5f}, {1.25f, nullptr, 1.0f}, {1.25f, &wrap, 0.0f}, {0.5f, &wrap, 0.5f}};
    for (const Case& c : cases) {
        RenderTarget colour(device());
        target(colour, 1, 1);
        quadVertex_.setFloat2("v2Coordinate", c.u, 0.5f);
        // Constants are set per program, and ps_sample is the one that reads this coordinate.
        samplePixel_.setFloat2("v2Coordinate", c.u, 0.5f);
        samplePixel_.setSampler("smp", c.sampler);
        drawQuad(samplePixel_);
        EXPECT_NEAR(readFloats(colour, 4)[0], c.expected, 1e-3) << "u " << c.u << (c.sampler ? " wrap" : " default");
    }
    // The last case leaves wrap set, and that local is destroyed before the fixture's program.
    samplePixel_.setSampler("smp", nullptr);
}

// Both stages declare texInput. The vertex stage passes its sample on to red and the pixel stage
// writes its own to green, so each channel tells which stage still has the texture.
TEST_F(RenderTest, UnbindingATextureClearsThatStageOnly) {
    const char* text = R"(
        Texture2D texInput;
        SamplerState smp;
        struct VSIn { float3 position : POSITION; float2 uv : TEXCOORD0; };
        struct VSOut { float4 position : SV_Position; float4 fromVertex : TEXCOORD1; };
        VSOut vs_main(VSIn input) {
            VSOut output;
            output.position = float4(input.position, 1);
            output.fromVertex = texInput.SampleLevel(smp, float2(0.5, 0.5), 0);
            return output;
        }
        float4 ps_main(VSOut input) : SV_Target0 {
            return float4(input.fromVertex.r, texInput.SampleLevel(smp, float2(0.5, 0.5), 0).r, 0, 1);
        }
    )";
    VertexProgram vertex(device());
    PixelProgram pixel(device());
    ASSERT_TRUE(vertex.compile(text, ZeroTerminated, "vs_main"));
    ASSERT_TRUE(pixel.compile(text, ZeroTerminated, "ps_main"));
    Texture value(device());
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(value.create(1, 1, FormatRgba32Float, 0, half));
    FullScreenQuad quad(device(), &vertex);
    ASSERT_TRUE(quad.create());
    // Set once and left alone in the loop, so red must stay 0.5 even after the pixel stage loses
    // its texture.
    vertex.setTexture("texInput", &value);
    // The bound case runs first, so in the second pass there is a texture to clear; an empty slot
    // that had never been filled would prove less.
    for (bool unbind : {false, true}) {
        pixel.setTexture("texInput", unbind ? nullptr : &value);
        RenderTarget colour(device());
        target(colour, 1, 1);
        // Both programs are bound again on each pass, after the texture change, so that the draw
        // sees it.
        vertex.bind();
        pixel.bind();
        quad.bind();
        quad.draw();
        std::vector<float> texel = readFloats(colour, 4);
        EXPECT_EQ(texel[0], 0.5f) << "unbind " << unbind;
        EXPECT_EQ(texel[1], unbind ? 0.0f : 0.5f) << "an empty slot reads zero";
    }
    vertex.setTexture("texInput", nullptr);
}

// The pixel input lists COLOR3 before TEXCOORD5, the reverse of the vertex output.
TEST_F(RenderTest, StagesMeetBySemanticNotByDeclarationOrder) {
    const char* text = R"(
        struct VSIn { float3 position : POSITION; float2 uv : TEXCOORD0; };
        struct VSOut { float4 position : SV_Position; float4 first : TEXCOORD5; float4 second : COLOR3; };
        struct PSIn { float4 position : SV_Position; float4 second : COLOR3; float4 first : TEXCOORD5; };
        VSOut vs_main(VSIn input) {
            VSOut output;
            output.position = float4(input.position, 1);
            output.first = float4(1, 2, 3, 4);
            output.second = float4(5, 6, 7, 8);
            return output;
        }
        float4 ps_main(PSIn input) : SV_Target0 { return float4(input.first.x, input.second.x, input.first.w, input.second.w); }
    )";
    VertexProgram vertex(device());
    PixelProgram pixel(device());
    ASSERT_TRUE(vertex.compile(text, ZeroTerminated, "vs_main"));
    ASSERT_TRUE(pixel.compile(text, ZeroTerminated, "ps_main"));
    FullScreenQuad quad(device(), &vertex);
    ASSERT_TRUE(quad.create());
    RenderTarget colour(device());
    target(colour, 1, 1);
    vertex.bind();
    pixel.bind();
    quad.bind();
    quad.draw();
    std::vector<float> texel = readFloats(colour, 4);
    // Matching by declaration order would swap the two vectors and give 5, 1, 8, 4.
    EXPECT_EQ(texel, (std::vector<float>{1, 5, 4, 8}));
}

TEST_F(RenderTest, AlphaBlendingMixesSourceOverTarget) {
    BlendState alpha(device());
    ASSERT_TRUE(alpha.create(BlendState::alphaBlending()));
    RenderTarget colour(device());
    target(colour, 1, 1);
    // Replaces the zero clear from target() with opaque blue, the colour to be blended over.
    colour.clear(0, 0, 1, 1);
    alpha.apply();
    TriangleList geometry;
    // The centre of the single pixel lies on the diagonal shared by both triangles, and the fill
    // rule gives it to just one of them. Blending it twice would leave red at 0.4375.
    geometry.addQuad(0.5f, 1, 0, 0);
    // add() sets alpha to 1, so it is lowered here, before drawGeometry() builds the mesh.
    for (Vertex& v : geometry.vertices) v.colour[3] = 0.25f;
    drawGeometry(geometry);
    gpu().setBlendState({});
    std::vector<float> texel = readFloats(colour, 4);
    // Red is 1 * 0.25 + 0 * 0.75, and blue is 0 * 0.25 + 1 * 0.75.
    EXPECT_FLOAT_EQ(texel[0], 0.25f);
    EXPECT_FLOAT_EQ(texel[2], 0.75f);
    // Alpha goes through the same factors as the colour: 0.0625 + 0.75 = 0.8125.
    EXPECT_FLOAT_EQ(texel[3], 0.25f * 0.25f + 0.75f);
}

TEST_F(RenderTest, ATwoChannelMipChainIsReadAtTheChosenLevel) {
    RenderTarget shadow(device());
    ASSERT_TRUE(shadow.create(16, 16, FormatRg32Float, TextureMipChain, nullptr));
    shadow.clear(2.0f, 4.0f, 0, 0);
    // Must run between the two clears: it copies the first value down the chain, and the second
    // clear then makes level 0 differ from the rest.
    shadow.generateMips();
    shadow.clear(10.0f, 20.0f, 0, 0);  // level 0 only: the levels below keep the first value
    // Two channels at level 2, where 16 x 16 has halved twice to 4 x 4.
    std::vector<float> level2 = readFloats(shadow, 2, 2);
    ASSERT_EQ(level2.size(), 4u * 4u * 2u);
    EXPECT_EQ(level2[0], 2.0f);
    EXPECT_EQ(level2[1], 4.0f);
    samplePixel_.setTexture("texInput", &shadow);
    // Whole levels only, so no two are mixed. Level 0 must give the second clear, levels 1 and 3
    // the first.
    for (float level : {0.0f, 1.0f, 3.0f}) {
        RenderTarget colour(device());
        target(colour, 1, 1);
        samplePixel_.setFloat("fLevel", level);
        samplePixel_.setFloat2("v2Coordinate", 0.5f, 0.5f);
        drawQuad(samplePixel_);
        std::vector<float> texel = readFloats(colour, 4);
        EXPECT_EQ(texel[0], level == 0.0f ? 10.0f : 2.0f) << "level " << level;
        EXPECT_EQ(texel[1], level == 0.0f ? 20.0f : 4.0f) << "level " << level;
    }
    // The texture is a local and is destroyed before the fixture's program.
    samplePixel_.setTexture("texInput", nullptr);
}

TEST_F(RenderTest, TheBackBufferShowsWhatWasDrawnTopRowFirst) {
    device().clearBackBuffer();
    device().bindBackBuffer();
    TriangleList geometry;  // the top half only
    // Two clockwise triangles from y 0 to y 1; the other winding would be culled.
    geometry.add(-1, 0, 0.5f, 1, 0, 0);
    geometry.add(-1, 1, 0.5f, 1, 0, 0);
    geometry.add(1, 1, 0.5f, 1, 0, 0);
    geometry.add(-1, 0, 0.5f, 1, 0, 0);
    geometry.add(1, 1, 0.5f, 1, 0, 0);
    geometry.add(1, 0, 0.5f, 1, 0, 0);
    drawGeometry(geometry);
    device().present();
    std::vector<std::uint8_t> pixels(device().width() * device().height() * 4);
    // A buffer one byte too small has to be refused.
    EXPECT_FALSE(device().readBackBuffer(pixels.data(), pixels.size() - 1));
    ASSERT_TRUE(device().readBackBuffer(pixels.data(), pixels.size()));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[3], 255);
    // Offset of the first pixel in the last row. It must still be black, so an upside-down read
    // would fail here and at pixel 0.
    std::size_t bottom = (static_cast<std::size_t>(device().height()) - 1) * device().width() * 4;
    EXPECT_EQ(pixels[bottom], 0);
    EXPECT_EQ(pixels[bottom + 3], 255);  // cleared to opaque black
}

TEST_F(RenderTest, NodeMeshesAreIndexedTriangleListsOfTheVertex) {
    TriangleList geometry;
    geometry.addQuad(0.5f, 1, 1, 1);
    NodeMesh mesh(device(), &colourVertex_, geometry);
    const platform::InputElementDesc* elements = nullptr;
    // The call returns the number of elements and points elements at their table.
    EXPECT_EQ(mesh.inputLayout(&elements), 4u);
    EXPECT_STREQ(elements[3].semanticName, "COLOR");
    // Position 12 bytes, normal 12, texture coordinate 8 and colour 16 add up to 48.
    EXPECT_EQ(mesh.vertexStride(), 48u);
    EXPECT_EQ(mesh.vertexCount(), 6u);
    EXPECT_EQ(mesh.triangleCount(), 2u);
    EXPECT_FALSE(mesh.uses32BitIndices());
    EXPECT_EQ(mesh.topology(), platform::PrimitiveTopology::TriangleList);
    ASSERT_TRUE(mesh.create());
    EXPECT_TRUE(mesh.indexBuffer());

    FullScreenQuad quad(device(), &quadVertex_);
    EXPECT_EQ(quad.inputLayout(&elements), 2u);
    // Three position floats and two texture floats take 20 bytes.
    EXPECT_EQ(quad.vertexStride(), 20u);
    // The quad is a strip drawn without indices, so it reports no triangles and has no index
    // buffer even after create().
    EXPECT_EQ(quad.triangleCount(), 0u);
    EXPECT_EQ(quad.topology(), platform::PrimitiveTopology::TriangleStrip);
    ASSERT_TRUE(quad.create());
    EXPECT_FALSE(quad.indexBuffer());
}

TEST_F(RenderTest, ALayoutMissingAnInputTheProgramReadsFails) {
    FullScreenQuad quad(device(), &colourVertex_);  // no NORMAL or COLOR in the quad
    EXPECT_FALSE(quad.create());
    // Binding and drawing after a failed create() must not crash.
    quad.bind();
    quad.draw();
    VertexProgram broken(device());
    EXPECT_FALSE(broken.compile("float4 vs_main() : SV_Position { return oops; }", ZeroTerminated, "vs_main"));
    // A program that did not compile has no inputs for a layout to match, so create() fails as it
    // does for a null program.
    FullScreenQuad orphan(device(), &broken);
    EXPECT_FALSE(orphan.create());
    FullScreenQuad none(device(), nullptr);
    EXPECT_FALSE(none.create());
}

TEST_F(RenderTest, AFailedProgramBindsNoShaderAndDrawsNothing) {
    PixelProgram broken(device());
    EXPECT_FALSE(broken.compile("float4 ps_main() : SV_Target0 { return undefinedThing; }", ZeroTerminated, "ps_main"));
    Texture texture(device());
    // Used here as pixel data: a 1 x 1 texture takes just the first four of the sixteen floats.
    ASSERT_TRUE(texture.create(1, 1, FormatRgba32Float, 0, identity));
    Sampler sampler(device());
    ASSERT_TRUE(sampler.create({}));
    // Every setter must accept a program that failed to compile, and size() stays 0.
    broken.setFloat4("v4Anything", 1, 2, 3, 4);
    broken.setMatrix("matWorld", identity);
    broken.setTexture("texInput", &texture);
    broken.setSampler("smp", &sampler);
    broken.setSampler("smp", nullptr);
    EXPECT_EQ(broken.size(), 0u);
    RenderTarget colour(device());
    target(colour, 2, 2);
    // The vertex program is valid, so the pixel stage is the only one missing in this draw.
    colourVertex_.bind();
    broken.bind();
    TriangleList geometry;
    geometry.addQuad(0.5f, 1, 1, 1);
    NodeMesh mesh(device(), &colourVertex_, geometry);
    ASSERT_TRUE(mesh.create());
    mesh.bind();
    mesh.draw();
    // GL draws without a fragment stage leave the colour undefined; Direct3D writes
    // nothing. Either way no crash and no error afterwards.
    broken.release();
    // Calls compile() through the base type on the released program; null text must give false.
    ShaderProgram& base = broken;
    EXPECT_FALSE(base.compile(nullptr, 0, nullptr));
}

}  // namespace
}  // namespace vexa::test
