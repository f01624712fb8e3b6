#pragma once
// Under AddressSanitizer, keeps every shared library loaded so far in memory until the process
// exits. The GL driver and SDL's sound and desktop modules are unloaded when their context or
// subsystem closes; what they allocated and never freed would then appear in LeakSanitizer's
// exit report without a library name, which no suppression can match. Call it just before
// such a shutdown. In other builds it does nothing.

namespace vexa::platform {

void keepLoadedLibrariesForLeakReports();

}  // namespace vexa::platform
