/*
 * Measures, rasterises and extrudes text through GDI and D3DX. Each operation builds its own
 * FontContext, a device context with the requested font selected, and drops it on return, so no
 * GDI state carries over between calls. Drawing goes to a temporary bitmap that is read back as
 * 32-bit pixels and merged into the caller's coverage. Mesh generation passes such a context to
 * D3DX with the auxiliary device and copies the result into plain arrays. What outlasts a call is
 * that device, the D3DX function found on first use, and the flag that forbids creating the device
 * again.
 */
#include "platform/gdi/gdi_text_backend.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/auxiliary_device.h"

namespace vexa::platform {

namespace {

LOGFONTA logFontOf(const FontDescription& font) {
    LOGFONTA f{};
    // The sign is passed on: GDI takes a positive height as the cell height and a negative one as
    // the em height.
    f.lfHeight = font.height;
    f.lfWeight = font.weight;
    f.lfItalic = font.italic;
    f.lfQuality = font.quality;
    // The smaller of the two sizes keeps the copy inside both arrays; the last character is then
    // forced to zero in case the name fills the field.
    std::memcpy(f.lfFaceName, font.faceName, std::min<std::size_t>(sizeof f.lfFaceName, kFaceNameCapacity));
    f.lfFaceName[LF_FACESIZE - 1] = '\0';
    return f;
}

// Counts units up to the terminator, but no more than kTextCapacity; null text counts as empty.
int lengthOf(const char16_t* text) {
    int n = 0;
    while (text != nullptr && text[n] != 0 && n < static_cast<int>(kTextCapacity)) ++n;
    return n;
}

// wchar_t is 16 bits wide on Windows, so the UTF-16 units can be passed without conversion.
const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// D3DX9 is not part of Windows (it comes with the DirectX End-User Runtime), so it is opened
// when the first text mesh is made rather than imported: without it vexa.exe still starts,
// and its extruded letters are left empty like any other failed mesh.
using CreateTextFunction = decltype(&D3DXCreateTextW);

CreateTextFunction createTextFunction() {
    // The static runs the search once and keeps its result, so a failure is not retried. The
    // library is not freed, which keeps the pointer valid.
    static const CreateTextFunction function = [] {
        HMODULE library = LoadLibraryExW(L"d3dx9_43.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return library ? reinterpret_cast<CreateTextFunction>(
                             reinterpret_cast<void*>(GetProcAddress(library, "D3DXCreateTextW")))
                       : nullptr;
    }();
    return function;
}

// A memory device context compatible with the screen with the font selected; everything
// made is deleted with it.
class FontContext {
public:
    explicit FontContext(const FontDescription& font) {
        dc_ = CreateCompatibleDC(nullptr);
        const LOGFONTA description = logFontOf(font);
        font_ = CreateFontIndirectA(&description);
        // previous_ stays null unless both objects exist, and the destructor then has nothing to
        // put back.
        if (dc_ != nullptr && font_ != nullptr) previous_ = SelectObject(dc_, font_);
    }
    ~FontContext() {
        // The old font goes back first, because GDI objects must not be deleted while selected
        // into a device context.
        if (dc_ != nullptr && previous_ != nullptr) SelectObject(dc_, previous_);
        if (font_ != nullptr) DeleteObject(font_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;
    bool valid() const { return dc_ != nullptr && font_ != nullptr; }
    HDC dc() const { return dc_; }

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace

bool GdiTextBackend::measureText(const FontDescription& font, const char16_t* text, TextExtent& extent) {
    FontContext context(font);
    SIZE size{};
    if (!context.valid() || !GetTextExtentPoint32W(context.dc(), wide(text ? text : u""), lengthOf(text), &size))
        return false;
    extent.width = size.cx;
    extent.height = size.cy;
    return true;
}

// Draws white on black in a bitmap of the target's size and merges the result, so coverage already
// in the target stays. The target is not touched when a step that is checked fails.
bool GdiTextBackend::drawText(const FontDescription& font, const char16_t* text, std::int32_t x, std::int32_t y,
                              CoverageBitmap& target) {
    if (target.bytes == nullptr || target.width == 0 || target.height == 0) return false;
    FontContext context(font);
    if (!context.valid()) return false;
    const int width = static_cast<int>(target.width);
    const int height = static_cast<int>(target.height);
    HBITMAP bitmap = CreateCompatibleBitmap(context.dc(), width, height);
    if (bitmap == nullptr) return false;
    HGDIOBJ previous = SelectObject(context.dc(), bitmap);
    // A new bitmap's contents are undefined, and leftover pixels would count as coverage.
    PatBlt(context.dc(), 0, 0, width, height, BLACKNESS);
    SetTextColor(context.dc(), RGB(255, 255, 255));
    SetBkMode(context.dc(), TRANSPARENT);
    TextOutW(context.dc(), x, y, wide(text ? text : u""), lengthOf(text));

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;  // 40 bytes
    header.biWidth = width;
    header.biHeight = height;  // positive: rows come bottom-up
    header.biPlanes = 1;
    // At 32 bits a row is exactly width * 4 bytes with no padding, and no colour table is needed,
    // so the bare header can stand in for a BITMAPINFO.
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    SelectObject(context.dc(), previous);  // GetDIBits wants the bitmap unselected
    const int rows = GetDIBits(context.dc(), bitmap, 0, static_cast<UINT>(height), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    // A partial read would leave some rows at zero, so it counts as failure.
    if (rows != height) return false;
    for (int row = 0; row < height; ++row) {
        // Flips the bottom-up rows: with height 10, target row 0 reads source row 9.
        const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
        std::uint8_t* destination = target.bytes + static_cast<std::size_t>(row) * width;
        for (int column = 0; column < width; ++column)
            destination[column] = std::max(destination[column], source[4 * column]);  // the blue byte
    }
    return true;
}

bool GdiTextBackend::generateTextMesh(const FontDescription& font, const char16_t* text, float deviation,
                                      float extrusion, GeneratedMesh& mesh) {
    mesh = {};
    // An existing device is used even after generation has been declared over; the flag just
    // prevents making a new one.
    if (auxiliaryDevice() == nullptr && (meshGenerationOver_ || !createAuxiliaryDevice())) return false;
    const CreateTextFunction createText = createTextFunction();
    if (createText == nullptr) return false;
    FontContext context(font);
    if (!context.valid()) return false;
    ID3DXMesh* generated = nullptr;
    // No adjacency output: Wine's generator fails when asked for it.
    if (FAILED(createText(auxiliaryDevice(), context.dc(), wide(text ? text : u""), deviation, extrusion, &generated,
                          nullptr, nullptr)) ||
        generated == nullptr)
        return false;
    const DWORD vertexCount = generated->GetNumVertices();
    const DWORD faceCount = generated->GetNumFaces();
    const DWORD stride = generated->GetNumBytesPerVertex();
    const bool wideIndices = (generated->GetOptions() & D3DXMESH_32BIT) != 0;
    void* vertices = nullptr;
    void* indices = nullptr;
    // The copy below needs vertices at least as large as GeneratedVertex and reads the indices as
    // 16-bit values, so other meshes are refused before anything is locked.
    bool ok = stride >= sizeof(GeneratedVertex) && vertexCount <= 0xFFFF && !wideIndices &&
              SUCCEEDED(generated->LockVertexBuffer(D3DLOCK_READONLY, &vertices));
    if (ok && SUCCEEDED(generated->LockIndexBuffer(D3DLOCK_READONLY, &indices))) {
        mesh.vertices.resize(vertexCount);
        // Copied one at a time because the stride may be larger than GeneratedVertex.
        for (DWORD i = 0; i < vertexCount; ++i)  // position and normal lead the vertex (XYZ | NORMAL)
            std::memcpy(&mesh.vertices[i], static_cast<const std::uint8_t*>(vertices) + i * stride,
                        sizeof(GeneratedVertex));
        const auto* source = static_cast<const std::uint16_t*>(indices);
        // Three indices for each triangle.
        mesh.indices.assign(source, source + 3 * faceCount);
        generated->UnlockIndexBuffer();
    } else {
        ok = false;
    }
    // vertices is still null if the lock was refused or not attempted. If just the index lock
    // failed, the vertex buffer is locked and must be released here.
    if (vertices != nullptr) generated->UnlockVertexBuffer();
    generated->Release();
    if (!ok) mesh = {};
    return ok;
}

// Asks GDI for the face it really selected, which differs from the requested one when that is not
// installed. The capacity is clamped because the call takes an int.
bool GdiTextBackend::resolvedFaceName(const FontDescription& font, char* name, std::size_t capacity) {
    if (name == nullptr || capacity == 0) return false;
    FontContext context(font);
    return context.valid() &&
           GetTextFaceA(context.dc(), static_cast<int>(std::min<std::size_t>(capacity, 0x7FFFFFFF)), name) > 0;
}

}  // namespace vexa::platform
