// A full run in strict mode: one frame of every timeline entry sets no name that no program
// uses, apart from the documented ones.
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
        composition.warmUp();
        const TimelineEntry* entries = timelineEntries();
        for (std::uint32_t i = 0; i < timelineEntryCount; ++i)
            composition.compose(entries[i].start + (entries[i].end - entries[i].start) / 2);
        objects.releasePipelineStates();
        objects.releaseAll();
    }
    const std::vector<std::string> reports = strict_names::reported();
    strict_names::setEnabled(wasEnabled);
    strict_names::clearReported();
    // The documented ones. The material program declares smpWrap and texNormalMap but samples
    // nothing with them (no material has a normal map), so the compiler drops both; the camera's
    // inverse matrices and the material's diffuse texture, emissive and specular colours and
    // shininess are set as the full set of their variables, and no program reads them.
    const std::vector<std::string> documented = {"sampler smpWrap",
                                                 "constant matInvView",
                                                 "constant matInvProjection",
                                                 "constant bUseDiffuseTexture",
                                                 "texture texDiffuse",
                                                 "texture texNormalMap",
                                                 "constant v4EmissiveColor",
                                                 "constant v4SpecularColor",
                                                 "constant fSpecularShininess"};
    EXPECT_EQ(reports, documented);
}

}  // namespace
}  // namespace vexa::test
