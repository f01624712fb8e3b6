/*
 * Replaces alsa-lib's error handler with an empty function, so its messages go nowhere.
 */
#include "platform/audio/alsa_messages.h"

#include <alsa/asoundlib.h>

namespace vexa::platform {

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void dropAlsaMessages() { snd_lib_error_set_handler(&ignoreAlsaMessage); }

}  // namespace vexa::platform
