/*
 * Plays a looping DirectSound buffer that the caller keeps refilling. The open method is the only
 * way to get an object, and it returns one only with the stream buffer in place, which is why the
 * other methods use stream_ without a check. After play, the caller reads the play cursor, locks a
 * range away from it, writes the samples and unlocks that same region, over and over until stop.
 * Offsets and sizes are in bytes of the stream buffer.
 */
#include "platform/dsound/directsound_stream_buffer.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstdio>
#include <cstring>

namespace vexa::platform {

namespace {

// PCM, 2 channels, 44100 Hz, 16 bits: 4-byte frames, 176400 bytes per second.
WAVEFORMATEX outputFormat() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = kBytesPerFrame;
    format.nAvgBytesPerSec = 44100 * kBytesPerFrame;
    format.cbSize = 0;
    return format;
}

// The stream buffer: an accurate play cursor, audible when another window has the focus,
// position notification allowed.
constexpr DWORD kStreamFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY;
// The sum of 0x10000, 0x8000 and 0x100, in the order of the flags above.
static_assert(kStreamFlags == 0x18100);
// The descriptions' size field is sizeof(DSBUFFERDESC): 36 bytes in a 32-bit program, 40
// in a 64-bit one (the format pointer is wider).

bool failed(HRESULT result, const char* call, std::string* error) {
    // True means failure, so set-up calls can be chained with || and stop at the first one that
    // fails. The text reads like "Lock failed (0x88780096)".
    if (SUCCEEDED(result)) return false;
    if (error != nullptr) {
        char line[96];
        std::snprintf(line, sizeof line, "%s failed (0x%08lx)", call, static_cast<unsigned long>(result));
        *error = line;
    }
    return true;
}

template <class T>
void releaseCom(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

}  // namespace

std::unique_ptr<DirectSoundStreamBuffer> DirectSoundStreamBuffer::open(void* window, std::string* error) {
    // Each early return below destroys this object, and the destructor releases whatever had been
    // created by then.
    std::unique_ptr<DirectSoundStreamBuffer> self(new DirectSoundStreamBuffer);
    if (failed(DirectSoundCreate8(nullptr, &self->sound_, nullptr), "DirectSoundCreate8", error)) return nullptr;

    HWND owner = window != nullptr ? static_cast<HWND>(window) : GetForegroundWindow();
    if (failed(self->sound_->SetCooperativeLevel(owner, DSSCL_PRIORITY), "SetCooperativeLevel", error)) return nullptr;

    WAVEFORMATEX format = outputFormat();
    // A primary buffer is created without size or format, so the format follows through SetFormat.
    // That call needs the priority level set above.
    DSBUFFERDESC primary{};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (failed(self->sound_->CreateSoundBuffer(&primary, &self->primary_, nullptr), "CreateSoundBuffer (primary)",
               error) ||
        failed(self->primary_->SetFormat(&format), "SetFormat", error))
        return nullptr;

    DSBUFFERDESC stream{};
    stream.dwSize = sizeof stream;
    stream.dwFlags = kStreamFlags;
    stream.dwBufferBytes = kStreamBytes;
    stream.lpwfxFormat = &format;
    if (failed(self->sound_->CreateSoundBuffer(&stream, &self->stream_, nullptr), "CreateSoundBuffer (stream)", error))
        return nullptr;

    void* memory = nullptr;
    DWORD bytes = 0;
    // Locking the entire buffer from its start cannot wrap, so no second region is requested.
    if (failed(self->stream_->Lock(0, 0, &memory, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), "Lock", error))
        return nullptr;
    // Zero is silence for signed 16-bit samples.
    std::memset(memory, 0, bytes);
    self->stream_->Unlock(memory, bytes, nullptr, 0);
    return self;
}

DirectSoundStreamBuffer::~DirectSoundStreamBuffer() {
    if (stream_ != nullptr) stream_->Stop();
    // The buffers go before the device that created them.
    releaseCom(stream_);
    releaseCom(primary_);
    releaseCom(sound_);
}

bool DirectSoundStreamBuffer::play() {
    // The render thread calls this first: it keeps the stream fed, so it runs above
    // everything else of the process.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    return SUCCEEDED(stream_->Play(0, 0, DSBPLAY_LOOPING));
}

std::uint32_t DirectSoundStreamBuffer::playCursor() {
    DWORD play = 0;
    if (FAILED(stream_->GetCurrentPosition(&play, nullptr))) return 0;
    return play < static_cast<DWORD>(kStreamBytes) ? play : 0;
}

// A range running past the end comes back in two parts. In the 352800-byte buffer, 2000 bytes from
// offset 352000 give 800 bytes in `first` and 1200 in `second`, which is the start of the buffer.
// After a failure the region is empty; after a success it must go back through unlock.
bool DirectSoundStreamBuffer::lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region) {
    region = {};
    if (offset >= static_cast<std::uint32_t>(kStreamBytes) || bytes > static_cast<std::uint32_t>(kStreamBytes))
        return false;
    DWORD firstBytes = 0, secondBytes = 0;
    if (FAILED(stream_->Lock(offset, bytes, &region.first, &firstBytes, &region.second, &secondBytes, 0))) {
        region = {};
        return false;
    }
    region.firstBytes = firstBytes;
    region.secondBytes = secondBytes;
    if (secondBytes == 0) region.second = nullptr;
    return true;
}

void DirectSoundStreamBuffer::unlock(const LockedRegion& region) {
    stream_->Unlock(region.first, region.firstBytes, region.second, region.secondBytes);
}

void DirectSoundStreamBuffer::stop() { stream_->Stop(); }

}  // namespace vexa::platform
