#pragma once
// ALSA's own error lines ("ALSA lib pcm.c:...: Unknown PCM default" and the configuration
// lookups before it, eight of them where there is no sound card) are dropped: SDL tries ALSA
// while it looks for a sound device, and the program says in one line of its own, with SDL's
// reason, when it plays on the null output instead.
namespace vexa::platform {

void dropAlsaMessages();

}  // namespace vexa::platform
