// The renderer's output is fixed byte for byte: a few songs that reach every oscillator shape,
// unison counts odd and even up to 32, glide, every filter type, the noise draw orders, the
// effects and the routing rules, each checked against the hash of its recorded render.
// When a change is meant to alter the sound, the new hashes are printed by the failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/compiled_song.h"
#include "song_fixture.h"
#include "synth/devices/reverb.h"
#include "synth/float_mode.h"
#include "synth/random_song.h"
#include "synth/source/song_source.h"
#include "synth/vector_path.h"

namespace vexa::synth {
namespace {

// Shapes 1..5 in every oscillator slot, unison 1, 2, 3, 5, 7, 8 and 32, a unison change
// mid-song, glide, filter types 0..6 (a switch between them too), a moving and a still LFO,
// one noise oscillator and two (whose draws interleave), a percussion synth reading the shared
// noise table, and the effects of the soundtrack (chorus, reverb, echo, comb reverb, filter,
// compressor) fed by several sources each.
constexpr const char* kShapesSong = R"(song
tempo 150
rowsPerBeat 4
length 24

device sines unison
  voices 2
  set unison=1 wave1=1 level1=200 transpose1=128 wave2=2 level2=120 transpose2=140 wave3=3 level3=90 transpose3=116
  set detune=90 filterType=1 cutoff=120 resonance=60 attack=3 decay=10 sustain=180 hold=4 release=6
  set filterAttack=2 filterDecay=8 filterSustain=100 filterHold=2 filterRelease=6 filterEnvAmount=170
  set lfoRate=40 lfoAmount=140 spread=0
  pattern a 8
    0: A-3 E-4
    4: C-4 ===
  end
  play a*3
end

device glider unison
  set unison=2 wave1=5 level1=220 transpose1=128 wave2=1 level2=160 transpose2=116 wave3=0 level3=0 transpose3=128
  set detune=60 filterType=2 cutoff=60 resonance=80 attack=0 decay=0 sustain=200 hold=40 release=10
  set filterAttack=0 filterDecay=10 filterSustain=120 filterHold=5 filterRelease=5 filterEnvAmount=150
  set lfoRate=0 lfoAmount=128 glide=3 spread=30
  pattern g 6
    0: C-3
    2: G-3
    4: D#3
  end
  play g*4
end

device pad unison
  voices 3
  set unison=5 wave1=2 level1=190 transpose1=140 wave2=3 level2=110 transpose2=140 wave3=1 level3=80 transpose3=152
  set detune=110 filterType=3 cutoff=90 resonance=25 attack=10 decay=20 sustain=210 hold=20 release=15
  set filterAttack=10 filterDecay=15 filterSustain=120 filterHold=5 filterRelease=10 filterEnvAmount=136
  set lfoRate=25 lfoAmount=132 spread=40
  pattern chord 12
    0: A-3 C-4 E-4
    10: === === ===
  end
  play chord*2
end

device noisy unison
  set unison=8 wave1=4 level1=60 transpose1=128 wave2=2 level2=150 transpose2=128 wave3=5 level3=120 transpose3=140
  set detune=200 filterType=4 cutoff=110 resonance=40 attack=1 decay=5 sustain=150 hold=2 release=4
  set filterAttack=1 filterDecay=4 filterSustain=90 filterHold=1 filterRelease=3 filterEnvAmount=160
  set lfoRate=80 lfoAmount=120 spread=128
  pattern n 4
    0: E-4
  end
  play n*6
end

device wide unison
  voices 2
  set unison=32 wave1=1 level1=150 transpose1=128 wave2=5 level2=150 transpose2=152 wave3=3 level3=100 transpose3=128
  set detune=254 filterType=5 cutoff=100 resonance=70 attack=5 decay=10 sustain=160 hold=10 release=10
  set filterAttack=3 filterDecay=6 filterSustain=110 filterHold=3 filterRelease=6 filterEnvAmount=150
  set lfoRate=10 lfoAmount=136 spread=200
  pattern w 8
    0: D-3 A-3
    3: filterType=6
    6: filterType=0
    7: filterType=5
  end
  play w*3
end

device hiss unison
  set unison=3 wave1=4 level1=80 transpose1=128 wave2=4 level2=70 transpose2=128 wave3=2 level3=200 transpose3=128
  set detune=40 filterType=0 cutoff=0 resonance=0 attack=2 decay=4 sustain=120 hold=3 release=3
  set lfoRate=0 lfoAmount=128 spread=90
  pattern h 4
    0: G-4
  end
  play h*6
end

device odd unison
  set unison=7 wave1=3 level1=180 transpose1=128 wave2=2 level2=140 transpose2=135 wave3=1 level3=110 transpose3=121
  set detune=150 filterType=6 cutoff=130 resonance=90 attack=4 decay=6 sustain=170 hold=6 release=8
  set filterAttack=2 filterDecay=5 filterSustain=140 filterHold=2 filterRelease=4 filterEnvAmount=140
  set lfoRate=50 lfoAmount=125 spread=0
  pattern o 12
    0: F-3
    6: unison=4 C-4
  end
  play o*2
end

device drums percussion
  set aEnd=40 aBase=120 aSweepTime=30 aSweepShape=100 aDecayTime=60 aDecayShape=80
  set bFrequency=150 bMix=100 bSweepTime=20 bSweepShape=50 bDecayTime=40 bDecayShape=30
  set cDecayTime=30 cDecayShape=90
  pattern beat 4
    0: aHit=200 cHit=120
    2: bHit=180 cHit=90
  end
  play beat*6
end

device chorus chorus
  set dry=60 wet=90 delay=30 depth=25 feedback=40 rate=60 spread=128 taps=5
end

device room reverb
  set dry=200 wet=60 room=210 damping=110 diffusion=130
end

device echo echo
  set leftDry=254 rightDry=200 leftWet=90 rightWet=80 leftTime=40 rightTime=70
  set spare6=0 spare7=0 leftFeedback=90 rightFeedback=70
end

device comb combReverb
  set dry=230 wet=40 room=120 damping=150 spare=0
end

device low filter
  set mode=1 cutoff=80 resonance=40
end

device limiter compressor
  set threshold=150 ratio=3 gain=10
end

route sines -> chorus
route glider -> chorus 180
route chorus -> room
route pad -> echo
route pad -> master 100
route noisy -> comb
route wide -> comb 150
route echo -> comb
route hiss -> low
route odd -> low
route room -> limiter
route comb -> limiter
route low -> limiter
route drums -> limiter 120
route limiter -> master
)";

// An explicit processing order: the reverb renders before `late`, so late's route into it is
// lost; `always` (a reverb, which always renders) has no input; `early` feeds two effects and
// the master bus, and the effects meet again in the echo.
constexpr const char* kOrderSong = R"(song
tempo 140
rowsPerBeat 4
length 12

device early unison
  voices 2
  set unison=4 wave1=2 level1=200 transpose1=128 wave2=3 level2=120 transpose2=128 wave3=1 level3=90 transpose3=140
  set detune=100 filterType=1 cutoff=140 resonance=50 attack=2 decay=5 sustain=180 hold=5 release=5
  set filterAttack=1 filterDecay=5 filterSustain=120 filterHold=2 filterRelease=4 filterEnvAmount=150
  set lfoRate=20 lfoAmount=130 spread=50
  pattern p 6
    0: C-4 G-4
    3: E-4
  end
  play p*2
end

device late unison
  set unison=6 wave1=1 level1=200 transpose1=128 wave2=5 level2=150 transpose2=128 wave3=0 level3=0 transpose3=128
  set detune=80 filterType=0 attack=0 decay=0 sustain=200 hold=10 release=5 lfoRate=0 lfoAmount=128 spread=10
  pattern q 4
    0: A-3
  end
  play q*3
end

device room reverb
  set dry=180 wet=80 room=200 damping=100 diffusion=120
end

device always reverb
  set dry=200 wet=100 room=230 damping=60 diffusion=150
end

device chorus chorus
  set dry=80 wet=80 delay=40 depth=40 feedback=60 rate=90 spread=60 taps=3
end

device echo echo
  set leftDry=220 rightDry=220 leftWet=100 rightWet=100 leftTime=20 rightTime=30
  set spare6=0 spare7=0 leftFeedback=60 rightFeedback=60
end

route early -> room
route early -> chorus 200
route early -> master 60
route late -> room
route late -> master
route room -> echo
route chorus -> echo
route always -> master
route echo -> master

order early room always late chorus echo
)";

std::vector<std::uint8_t> compiled(const char* text) {
    source::CompileResult result = source::compileSource(text);
    EXPECT_TRUE(result) << result.error->line << ":" << result.error->column << ": " << result.error->message;
    return result.blob;
}

struct Case {
    std::string name;
    std::vector<std::uint8_t> blob;
    std::int64_t frames;
    int block;  // the largest block, as the offline render or the player cuts them
    std::uint64_t hash;
};

std::vector<Case> cases() {
    const auto song = data::compiledSong();
    return {
        {"compiled-in song, first 5 s", {song.begin(), song.end()}, 5 * 44100, 44100, 0x1f36da8f8c6ac5fbull},
        {"compiled-in song, player blocks", {song.begin(), song.end()}, 2 * 44100, 1323, 0xee5623adbceff14bull},
        {"shapes", compiled(kShapesSong), 24 * 4410, 44100, 0x0d12c977f2b05468ull},
        {"processing order", compiled(kOrderSong), 12 * 4725, 700, 0x32e34e32f4b6747eull},
    };
}

std::uint64_t fnv1a(const std::vector<float>& samples) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
    for (std::size_t i = 0; i < samples.size() * sizeof(float); ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

std::vector<float> render(const Case& c, int threads) {
    SongRenderer renderer(testing::loadSong(c.blob));
    renderer.allocateBuffers();
    renderer.setThreads(threads);
    EXPECT_EQ(renderer.threads(), threads) << c.name;
    return renderFrames(renderer, c.frames, c.block);
}

// Every vector path the processor has, on one thread and on several, gives the recorded bytes.
TEST(RenderIdentity, RecordedRendersOnEveryPathAndThreadCount) {
    const VectorPath before = vectorPath();
    for (VectorPath path : kVectorPaths) {
        if (!selectVectorPath(path)) continue;
        for (int threads : {1, 2, 4})
            for (const Case& c : cases()) {
                const std::vector<float> out = render(c, threads);
                EXPECT_TRUE(testing::allFinite(out)) << c.name;
                EXPECT_GT(testing::peak(out), 0.01) << c.name;
                EXPECT_EQ(fnv1a(out), c.hash) << c.name << " on " << vectorPathName(path) << ", " << threads
                                              << " threads" << std::hex << ": 0x" << fnv1a(out);
            }
    }
    selectVectorPath(before);
}

// Random songs over every device type, with random routing, processing orders and block sizes:
// several threads give the one-thread bytes.
TEST(RenderIdentity, RandomSongsRenderTheSameOnSeveralThreads) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        const std::vector<std::uint8_t> blob = randomSong(seed);
        const int block = 1 + static_cast<int>(seed * 977 % 2048);
        std::vector<float> out[2];
        for (int k = 0; k < 2; ++k) {
            SongRenderer renderer(testing::loadSong(blob));
            renderer.allocateBuffers();
            renderer.setThreads(k == 0 ? 1 : 3);
            out[k] = renderFrames(renderer, 6000, block);
        }
        ASSERT_EQ(std::memcmp(out[0].data(), out[1].data(), out[0].size() * sizeof(float)), 0) << "seed " << seed;
    }
}

// Where a device's buffer changes while it is routed (a slot listed twice in the processing
// order, a device routed into itself), the song renders on one thread.
TEST(RenderIdentity, SongsThatRouteIntoABufferBeingRoutedRenderOnOneThread) {
    const char* kSources[] = {
        "song\ndevice a unison\n  set unison=1 wave1=2 level1=200 sustain=200 hold=5\nend\n"
        "device e echo\nend\ndevice r reverb\nend\nroute a -> e\nroute e -> master\norder a e a\n",
        "song\ndevice a unison\n  set unison=1 wave1=2 level1=200 sustain=200 hold=5\nend\n"
        "device e echo\nend\nroute a -> e\nroute e -> e 100\nroute e -> master\norder a e\n",
    };
    for (const char* text : kSources) {
        SongRenderer renderer(testing::loadSong(compiled(text)));
        renderer.setThreads(4);
        EXPECT_EQ(renderer.threads(), 1) << text;
    }
}

// Records, render by render, whether its thread flushes denormals. Each render takes a while,
// so that the helper threads get some of them.
class FloatModeProbe : public Device {
public:
    FloatModeProbe(const DeviceInit& init, std::vector<bool>& seen) : Device(init, 1), seen_(seen) {}
    int render(float*, int, float) override {
        seen_.push_back(flushesDenormals(floatMode()));
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        while (std::chrono::steady_clock::now() < until) {
        }
        return 0;
    }

private:
    std::vector<bool>& seen_;
};

// A reverb turns denormal flushing on for the thread it renders on: on one thread the devices
// after the first reverb flush and those before it do not, and from the next block on all do.
// On several threads every device sees the same, whichever thread renders it.
TEST(RenderIdentity, DevicesSeeTheOneThreadFloatModeOnEveryThread) {
    const char* text =
        "song\ndevice a unison\nend\ndevice b unison\nend\ndevice c unison\nend\ndevice r reverb\nend\n"
        "device d unison\nend\ndevice e unison\nend\ndevice f unison\nend\norder a b c r d e f\n";
    const std::uint32_t before = floatMode();
    std::vector<std::vector<bool>> seen[2];
    for (int k = 0; k < 2; ++k) {
        setFloatMode(0);
        seen[k].assign(7, {});
        int slot = 0;
        DeviceFactory factory = [&](const DeviceInit& init) -> std::unique_ptr<Device> {
            const int s = slot++;
            if (init.type == 22) return makeReverb(init);
            return std::make_unique<FloatModeProbe>(init, seen[k][s]);
        };
        SongRenderer renderer(testing::loadSong(compiled(text)), platform::SampleServices{}, factory);
        renderer.allocateBuffers();
        renderer.setThreads(k == 0 ? 1 : 4);
        renderFrames(renderer, 40 * 256, 256);
    }
    setFloatMode(before);
    EXPECT_FALSE(seen[0][0].empty());
    EXPECT_FALSE(seen[0][0][0]);
    EXPECT_TRUE(seen[0][4][0]);
    for (int s = 0; s < 7; ++s) EXPECT_EQ(seen[0][s], seen[1][s]) << "slot " << s + 1;
}

}  // namespace
}  // namespace vexa::synth
