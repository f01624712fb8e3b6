#pragma once
// The faces the presentation names are Windows fonts. Where a face is not installed, these
// Debian fonts stand in for it, tried in order (the packages CI installs are named in
// README.md beside this file):
//
//   "Arial"           -> Liberation Sans (fonts-liberation2; metric-compatible), Arimo,
//                        DejaVu Sans
//   "Segoe UI Light"  -> Open Sans Light (fonts-open-sans), Noto Sans Light,
//                        DejaVu Sans Light (the ExtraLight face of fonts-dejavu-extra)
//   "Segoe UI"        -> Open Sans, Noto Sans, DejaVu Sans
//   any other face    -> Liberation Sans, DejaVu Sans
//
// and after all of them, whatever fontconfig offers for "sans-serif".
#include <cstddef>

namespace vexa::platform {

constexpr std::size_t kMaxFallbacks = 4;

// The stand-ins for `face`, best first, ending with a null entry; never null itself.
const char* const* fontFallbacks(const char* face);

}  // namespace vexa::platform
