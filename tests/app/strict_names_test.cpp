// A full run in strict mode: one frame of every timeline entry sets no name that no program
// uses, apart from the documented one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "content/timeline.h"
#include "gpu/graphics_device.h"
#include "gpu/strict_names.h"

namespace vexa::test {
namespace {

TEST(StrictNames, EveryTimelineEntryComposesWithoutUnusedNames) {
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(160, 120, error)) GTEST_SKIP() << "no headless device: " << error;
    const bool wasEnabled = strict_names::enabled();
    strict_names::setEnabled(true);
    strict_names::clearReported();
    {
        StartupBuild objects(device);
        objects.build(renderSizeFor(160, 120));
        FrameComposition composition(objects);
        const TimelineEntry* entries = timelineEntries();
        for (std::uint32_t i = 0; i < timelineEntryCount; ++i)
            composition.compose(entries[i].start + (entries[i].end - entries[i].start) / 2);
        objects.releasePipelineStates();
        objects.releaseAll();
    }
    const std::vector<std::string> reports = strict_names::reported();
    strict_names::setEnabled(wasEnabled);
    strict_names::clearReported();
    // The material program declares smpWrap but samples nothing with it, so the compiler
    // drops it; the frame binds it all the same.
    EXPECT_EQ(reports, std::vector<std::string>{"sampler smpWrap"});
}

}  // namespace
}  // namespace vexa::test
