/*
 * Builds command lines for ffmpeg and ffprobe and runs them: one process per chunk fed raw frames
 * through a pipe, one run that joins finished videos, and one probe that measures a video. An
 * encoder takes its frames first, may then have its input closed early, and ends with finish(),
 * which waits for the process and turns its exit code into an error. The join copies packets as
 * they are, so it depends on the chunks having been encoded with the same settings.
 */
#include "tools/vexa-capture/ffmpeg_encoder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/common/tool_error.h"

namespace vexa::capture {

namespace {

// Placed after the inputs on a command line, so they act on the output: the bitexact flags keep
// library version strings out of the file, and -map_metadata -1 drops metadata taken from the
// inputs.
const std::vector<std::string> bitExact = {"-fflags",  "+bitexact", "-flags:v",      "+bitexact",
                                           "-flags:a", "+bitexact", "-map_metadata", "-1"};

// Options before -i describe the input and those after it the output, which is why -pix_fmt
// appears twice. Raw video has no header, so the size and pixel format given here are what tells
// ffmpeg where one frame ends and the next begins.
std::vector<std::string> chunkArguments(const VideoFormat& format, const std::string& path) {
    std::vector<std::string> args = {"ffmpeg",
                                     "-nostdin",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgba",
                                     "-video_size",
                                     std::to_string(format.width) + "x" + std::to_string(format.height),
                                     "-framerate",
                                     std::to_string(format.fps),
                                     "-i",
                                     "pipe:0",
                                     "-an",
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "medium",
                                     "-crf",
                                     "18",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-threads",
                                     "4"};
    args.insert(args.end(), bitExact.begin(), bitExact.end());
    args.insert(args.end(), {"-f", "mp4", path});
    return args;
}

}  // namespace

std::string containerFor(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        // The size test keeps size() - n from wrapping on short paths, and being strict it also
        // refuses a path that is nothing but the suffix.
        return path.size() > n && path.compare(path.size() - n, n, suffix) == 0;
    };
    if (endsWith(".mp4")) return "mp4";
    if (endsWith(".mkv")) return "matroska";
    if (endsWith(".mov")) return "mov";
    return "";
}

ChunkEncoder::ChunkEncoder(const VideoFormat& format, const std::string& path)
    : ffmpeg_(chunkArguments(format, path), ChildOptions{true, false, {}, false}) {}

void ChunkEncoder::writeFrame(const std::uint8_t* rgba, std::size_t bytes) {
    // A pipe may accept only part of a frame, so the loop moves on by the count actually written
    // until no bytes are left.
    while (bytes > 0) {
        const ssize_t n = ::write(ffmpeg_.stdinPipe(), rgba, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // It has ended: say how.
            ffmpeg_.closeStdin();
            // endMessage() reads the status that wait() stores, so the wait has to come first.
            ffmpeg_.wait();
            throw tools::failure("ffmpeg stopped taking frames: " + ffmpeg_.endMessage("it"));
        }
        rgba += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

void ChunkEncoder::finish() {
    // ffmpeg encodes until its input ends; with the pipe still open the wait below would not
    // return.
    ffmpeg_.closeStdin();
    const int code = ffmpeg_.wait();
    // posix_spawnp reports a missing program only through the child's exit code 127.
    if (code == 127) throw tools::failure(cannotRunMessage("ffmpeg", "not found"));
    if (code != 0) throw tools::failure(ffmpeg_.endMessage("ffmpeg"));
}

void joinVideos(const std::vector<std::string>& parts, const std::string& audioPath, const std::string& container,
                const std::string& listPath, const std::string& outputPath) {
    {
        // The enclosing block closes the list, which flushes it, before ffmpeg opens it.
        std::ofstream list(listPath);
        for (const std::string& part : parts) {
            // Single quotes inside a quoted name are written as '\''.
            std::string quoted;
            // Names are made absolute because ffmpeg resolves relative ones against the folder of
            // the list, not the working directory. A file it's.mp4 is listed as 'it'\''s.mp4'
            // after its folder.
            for (char c : std::filesystem::absolute(part).string())
                quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            list << "file '" << quoted << "'\n";
        }
        if (!list) throw tools::failure("cannot write " + listPath);
    }
    // The concat demuxer refuses absolute paths unless -safe is 0.
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                     "-f",     "concat",   "-safe",        "0",         "-i",    listPath};
    // The list is input 0 and the soundtrack input 1; the maps take the picture from the first and
    // the sound from the second.
    if (!audioPath.empty()) args.insert(args.end(), {"-i", audioPath, "-map", "0:v", "-map", "1:a"});
    args.insert(args.end(), {"-c:v", "copy"});
    if (!audioPath.empty()) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    args.insert(args.end(), bitExact.begin(), bitExact.end());
    args.insert(args.end(), {"-f", container, outputPath});
    runToEnd(args, "ffmpeg");
}

VideoFacts probeVideo(const std::string& path) {
    // Packets are counted by reading the stream without decoding it, which is much quicker than
    // counting frames. The answer is one bare line such as 1920,1080,300; without a video stream
    // fewer than three numbers are parsed and the file is refused.
    const std::string text = outputOf({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                       "-show_entries", "stream=width,height,nb_read_packets", "-of", "csv=p=0", path},
                                      "ffprobe on " + path);
    VideoFacts facts;
    long long frames = 0;
    if (std::sscanf(text.c_str(), "%u,%u,%lld", &facts.width, &facts.height, &frames) != 3)
        throw tools::badInput(path + " holds no video stream");
    facts.frames = frames;
    return facts;
}

}  // namespace vexa::capture
