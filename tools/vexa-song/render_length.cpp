/*
 * Turns the length options into a frame count at 44100 frames a second. Frames win over seconds,
 * and the song's own rows are used when neither is given. All three ways meet the same limit, and
 * zero is accepted.
 */
#include "tools/vexa-song/render_length.h"

#include <cmath>
#include <cstdlib>

#include "synth/song_timing.h"
#include "tools/common/tool_error.h"
#include "runtime/printable.h"

namespace vexa::tools::song {

namespace {

const std::string& limit() {
    static const std::string text = "the limit is " + std::to_string(kMaxRenderFrames) + " frames (" +
                                    std::to_string(kMaxRenderSeconds) + " s)";
    return text;
}

std::int64_t parseFrames(const std::string& text) {
    // Digits only, so signs, spaces and fractions are refused.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw badInput("--frames: " + vexa::quoted(text) + " is not a whole number of frames from 0 on");
    // Eighteen digits always fit 64 bits, so stoll cannot overflow; the length test must come
    // first.
    if (text.size() > 18 || std::stoll(text) > kMaxRenderFrames)
        throw badInput("--frames: " + text + " is too long; " + limit());
    return std::stoll(text);
}

std::int64_t parseSeconds(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf", "nan" and trailing text, hence these tests.
    if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0)
        throw badInput("--seconds: " + vexa::quoted(text) + " is not a finite number of seconds from 0 on");
    if (seconds > kMaxRenderSeconds) throw badInput("--seconds: " + text + " is too long; " + limit());
    // Rounded to the nearest frame: 1.5 s gives 66150.
    return std::llround(seconds * 44100.0);
}

}  // namespace

std::int64_t framesToRender(const RenderLength& length, const synth::Song& song) {
    if (!length.frames.empty()) return parseFrames(length.frames);
    if (!length.seconds.empty()) return parseSeconds(length.seconds);
    const std::int64_t frames = synth::framesForRows(song, song.songLength);
    if (frames > kMaxRenderFrames)
        throw badInput("the song lasts " + std::to_string(frames) + " frames; " + limit() +
                       " (render a part of it with --frames or --seconds)");
    return frames;
}

}  // namespace vexa::tools::song
