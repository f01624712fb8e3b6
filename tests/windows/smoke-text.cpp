// The GDI text backend: measuring, monochrome rasterising, a title-card text image built
// through it, and an extruded text mesh from D3DXCreateTextW on the auxiliary device.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/auxiliary_device.h"
#include "platform/gdi/gdi_text_backend.h"
#include "tests/windows/smoke_check.h"
#include "scene/text/text_image.h"

using namespace vexa;
using smoke::check;

// Goes from measuring to drawing to the mesh with one font description. A failed check is counted
// and the run goes on, so one run reports each failing part; the count becomes the exit status.
int main() {
    platform::TextBackend& backend = platform::platformTextBackend();
    platform::FontDescription font;
    // 0.03 * 1920 is 57.6, cut to 57.
    font.height = 57;  // height scale 0.03 of a 1920-pixel card
    platform::setFaceName(font, "Arial");
    char face[platform::kFaceNameCapacity] = {};
    check(backend.resolvedFaceName(font, face, sizeof face), "text: the face resolves");
    std::printf("     \"Arial\" resolves to \"%s\"\n", face);

    platform::TextExtent extent;
    check(backend.measureText(font, u"QUORVEL", extent) && extent.width > 100 && extent.height >= 57,
          "text: a line measures wider than it is tall, the cell at least 57 high");
    std::printf("     \"QUORVEL\" at 57: %d x %d\n", extent.width, extent.height);
    platform::TextExtent empty;
    check(backend.measureText(font, u"", empty) && empty.width == 0, "text: an empty text measures 0 wide");

    std::vector<std::uint8_t> bytes(400 * 100, 0);
    // One coverage byte per texel, 400 to a row. The bitmap points into the vector, which must
    // keep its storage while it is in use.
    platform::CoverageBitmap bitmap{bytes.data(), 400, 100};
    check(backend.drawText(font, u"QUORVEL", 10, 10, bitmap), "text: drawText rasterises");
    const auto covered = std::count(bytes.begin(), bytes.end(), 255);
    // What is left of the 40000 texels once the 255s and 0s are taken away; antialiased edges
    // would show up here.
    const auto partial = bytes.size() - covered - std::count(bytes.begin(), bytes.end(), 0);
    std::printf("     %ld texels covered, %ld partly\n", static_cast<long>(covered), static_cast<long>(partial));
    check(covered > 500 && partial == 0, "text: monochrome coverage, 0 or 255");
    // The text is drawn at y = 10, so the first 10 rows, 4000 bytes, must still be 0.
    bool topClear = std::all_of(bytes.begin(), bytes.begin() + 400 * 10, [](std::uint8_t b) { return b == 0; });
    check(topClear, "text: nothing above the cell's top (rows counted from the top)");

    TextImage image(320, 180);
    image.setText("vexa");
    image.setFontName("Arial");
    image.setHeightScale(0.1f);
    image.setColour(1.0f, 0.5f, 0.25f, 1.0f);
    image.renderText();
    const std::uint8_t* texels = image.bytes();
    long opaque = 0;
    bool colour = true;
    for (std::uint32_t i = 0; i < 320 * 180; ++i) {
        opaque += texels[4 * i + 3] == 255;
        // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75 gives
        // 63. Texels outside the glyphs are tested too, so alpha alone tells glyph from
        // background.
        colour = colour && texels[4 * i] == 255 && texels[4 * i + 1] == 127 && texels[4 * i + 2] == 63;
    }
    check(opaque > 100 && colour, "text image: every texel carries the colour, the glyphs are opaque");

    platform::GeneratedMesh mesh;
    const bool made = backend.generateTextMesh(font, u"Vexa", 0.0f, 0.25f, mesh);
    check(made && !mesh.vertices.empty() && mesh.indices.size() % 3 == 0 && !mesh.indices.empty(),
          "text mesh: D3DXCreateTextW makes vertices and triangles");
    // Start values beyond any real position. A mesh without vertices would leave them as they are,
    // and the depth check below would then fail.
    float minZ = 1e9f, maxZ = -1e9f, maxX = -1e9f;
    bool indicesInRange = true;
    for (const platform::GeneratedVertex& v : mesh.vertices) {
        minZ = std::min(minZ, v.position[2]);
        maxZ = std::max(maxZ, v.position[2]);
        maxX = std::max(maxX, v.position[0]);
    }
    // A triangle list refers to vertices by position, so an index equal to the vertex count is
    // already out of range.
    for (std::uint16_t i : mesh.indices) indicesInRange = indicesInRange && i < mesh.vertices.size();
    std::printf("     %zu vertices, %zu triangles, z %.3f..%.3f, width %.3f\n", mesh.vertices.size(),
                mesh.indices.size() / 3, minZ, maxZ, maxX);
    check(indicesInRange && std::fabs(maxZ - minZ - 0.25f) < 1e-4f, "text mesh: extruded 0.25 deep, indices in range");
    // Released after the last text call of the backend, since the mesh was made on this device.
    platform::releaseAuxiliaryDevice();
    return smoke::exitStatus();
}
