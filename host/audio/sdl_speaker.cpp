// Not built yet: silent until the audio binding lands.
#include "host/audio/sdl_speaker.h"

namespace host::audio {

SdlSpeaker::SdlSpeaker(bool enabled) : enabled_(enabled) {}
SdlSpeaker::~SdlSpeaker() = default;
void SdlSpeaker::tone(int, double) {}

}  // namespace host::audio
