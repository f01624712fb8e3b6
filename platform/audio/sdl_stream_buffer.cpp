/*
 * Feeds an SDL playback device from a looping byte buffer. The render thread writes into the loop
 * through lock, while SDL calls back to copy the next bytes out and move an atomic cursor on. That
 * cursor is the only position the two sides share, and the sample bytes themselves have no lock
 * around them.
 */
#include "platform/audio/sdl_stream_buffer.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/null_stream_buffer.h"
#if VEXA_HAVE_ALSA
#include "platform/audio/alsa_messages.h"
#endif
#include "platform/libraries/keep_loaded.h"

namespace vexa::platform {

std::unique_ptr<SdlStreamBuffer> SdlStreamBuffer::open(std::string* error) {
#if VEXA_HAVE_ALSA
    dropAlsaMessages();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        keepLoadedLibrariesForLeakReports();
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlStreamBuffer> buffer(new SdlStreamBuffer());
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlStreamBuffer::callback;
    // SDL keeps this raw pointer, so the object must stay at its address until the device is
    // closed.
    want.userdata = buffer.get();
    SDL_AudioSpec have{};
    // Zero allowed changes makes SDL convert to the hardware's format, so the callback sees the
    // requested one. The device opens paused, and play starts it.
    buffer->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (buffer->device_ == 0) {
        if (error) *error = SDL_GetError();
        keepLoadedLibrariesForLeakReports();  // SDL unloads its sound modules
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return buffer;
}

SdlStreamBuffer::~SdlStreamBuffer() {
    keepLoadedLibrariesForLeakReports();  // SDL unloads its sound modules
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlStreamBuffer::callback(void* self, std::uint8_t* stream, int length) {
    auto* buffer = static_cast<SdlStreamBuffer*>(self);
    std::uint32_t cursor = buffer->cursor_.load();
    while (length > 0) {
        // A request crossing the end takes two passes: with 1000 bytes left, 4096 splits into 1000
        // and 3096.
        const int chunk = std::min<int>(length, static_cast<int>(kStreamBytes - cursor));
        std::memcpy(stream, buffer->memory_.data() + cursor, static_cast<std::size_t>(chunk));
        stream += chunk;
        length -= chunk;
        cursor = (cursor + static_cast<std::uint32_t>(chunk)) % kStreamBytes;
    }
    buffer->cursor_.store(cursor);
}

bool SdlStreamBuffer::play() {
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlStreamBuffer::lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region) {
    return lockLooping(memory_.data(), kStreamBytes, offset, bytes, region);
}

void SdlStreamBuffer::stop() { SDL_PauseAudioDevice(device_, 1); }

}  // namespace vexa::platform
