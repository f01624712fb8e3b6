#pragma once
// A small LV2 host over lilv for the tests: loads the build's vexa.lv2 bundle, instantiates a
// plugin by URI, sends MIDI and time position events and runs it block by block.
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexa::lv2::test {

struct HostEvent {
    std::uint32_t frame = 0;         // within the block
    std::vector<std::uint8_t> midi;  // empty: a time position with `bpm` and, from 0 on, `speed`
    float bpm = 0.0f;
    float speed = -1.0f;
};

class Lv2Host {
public:
    Lv2Host();
    ~Lv2Host();
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin(const std::string& uri) const;
    std::uint32_t map(const char* uri);
    const char* unmap(std::uint32_t urid) const;
    LV2_URID_Map* mapFeature();
    LV2_URID_Unmap* unmapFeature();

    class Instance {
    public:
        Instance(Lv2Host& host, const LilvPlugin* plugin);
        ~Instance();
        void setControl(const std::string& symbol, float value);
        float control(const std::string& symbol) const;
        // Runs one block: `in` (effects) and the returned output are planar stereo.
        void run(int frames, const std::vector<HostEvent>& events, const float* inLeft, const float* inRight,
                 float* outLeft, float* outRight);
        LilvInstance* lilv() const { return instance_; }

    private:
        Lv2Host& host_;
        const LilvPlugin* plugin_;
        LilvInstance* instance_ = nullptr;
        std::vector<float> controls_;
        std::map<std::string, int> bySymbol_;
        std::vector<std::uint64_t> atomBuffer_;
        int eventsPort_ = -1;
        std::vector<int> audioIn_, audioOut_;
    };

private:
    LilvWorld* world_ = nullptr;
    std::map<std::string, std::uint32_t> ids_;
    std::vector<std::string> names_;
    struct Features;
    std::unique_ptr<Features> features_;
    friend class Instance;
};

}  // namespace vexa::lv2::test
