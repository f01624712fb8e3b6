#pragma once
// The one failure the presentation reports: its window or device could not be made.
namespace vexa::platform {

inline constexpr const char* kStartupErrorText = "Error creating Vexa window / D3D11 device!";
inline constexpr const char* kStartupErrorCaption = "Vexa error";

// A message box with no owner and the error icon; returns when the user closes it.
void showStartupError();

}  // namespace vexa::platform
