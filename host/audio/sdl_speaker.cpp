// The speaker as a square wave queued on an SDL audio device.
#include "host/audio/sdl_speaker.h"

#include "host/common/quiet_stderr.h"
#include "host/sdl/sdl_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host::audio {
namespace {

void no_log(void*, int, SDL_LogPriority, const char*) {}

constexpr int kChunkSamples = SdlSpeaker::kSampleRate / 20;  // 50 ms: long tones stream
constexpr int kRampSamples = SdlSpeaker::kSampleRate / 4000;  // 0.25 ms in and out
constexpr double kStallGraceMs = 500;

double ms_of_bytes(uint32_t bytes) { return bytes / 2 * 1000.0 / SdlSpeaker::kSampleRate; }

}  // namespace

SdlSpeaker::SdlSpeaker(bool enabled) : enabled_(enabled) {}

SdlSpeaker::~SdlSpeaker() {
  if (!device_) return;
  // Let what is queued sound to its end rather than cut it off with a click.
  uint32_t left = sdl_->SDL_GetQueuedAudioSize(device_);
  if (wait_until_queued(0, ms_of_bytes(left) + kStallGraceMs))
    sdl_->SDL_Delay(Uint32(1000 * buffer_samples_ / kSampleRate + 5));
  close_device();
}

bool SdlSpeaker::open_device() {
  if (device_) return true;
  if (failed_) return false;
  ++open_attempts_;
  failed_ = true;  // until the device is there
  sdl_ = sdl::library();
  if (!sdl_) return false;
  common::QuietStderr quiet;
  sdl_->SDL_LogSetOutputFunction(no_log, nullptr);
  // The terminal binding owns SIGINT and SIGTERM.
  sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_->SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "kob");
  if (sdl_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec got{};
  // No allowed changes: SDL converts to whatever the device really takes.
  device_ = sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!device_) {
    sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  buffer_samples_ = got.samples ? got.samples : want.samples;
  sdl_->SDL_PauseAudioDevice(device_, 0);
  failed_ = false;
  return true;
}

void SdlSpeaker::close_device() {
  if (!device_) return;
  common::QuietStderr quiet;  // a sound server that went away says so here
  sdl_->SDL_CloseAudioDevice(device_);
  sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

bool SdlSpeaker::wait_until_queued(uint32_t bytes, double max_ms) {
  Uint64 start = sdl_->SDL_GetTicks64();
  for (;;) {
    uint32_t queued = sdl_->SDL_GetQueuedAudioSize(device_);
    if (queued <= bytes) return true;
    if (sdl_->SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) return false;
    if (double(sdl_->SDL_GetTicks64() - start) > max_ms) return false;
    double excess = ms_of_bytes(queued - bytes);
    sdl_->SDL_Delay(Uint32(std::clamp(excess, 1.0, 20.0)));
  }
}

void SdlSpeaker::tone(int freq_hz, double duration_ms) {
  if (!enabled_ || freq_hz <= 18 || !(duration_ms > 0)) return;
  if (!open_device()) return;

  const int64_t total = std::llround(duration_ms * kSampleRate / 1000.0);
  if (total <= 0) return;
  const int64_t ramp = std::max<int64_t>(1, std::min<int64_t>(kRampSamples, total / 4));
  // Above half the sample rate the wave cannot be drawn; it was never heard either.
  const bool audible = 2LL * freq_hz < kSampleRate;
  // Keep about two device buffers queued, so that tone after tone plays without a gap.
  const uint32_t lead = uint32_t(2 * buffer_samples_ * sizeof(int16_t));

  for (int64_t start = 0; start < total; start += kChunkSamples) {
    int64_t end = std::min<int64_t>(total, start + kChunkSamples);
    chunk_.resize(size_t(end - start));
    for (int64_t i = start; i < end; ++i) {
      int16_t v = 0;
      if (audible) {
        bool low = (2LL * freq_hz * i / kSampleRate) & 1;
        // A short ramp at each end: no step from silence to full level.
        int64_t edge = std::min({i + 1, total - i, ramp});
        v = int16_t((low ? -kAmplitude : kAmplitude) * edge / ramp);
      }
      chunk_[size_t(i - start)] = v;
    }
    uint32_t bytes = uint32_t(chunk_.size() * sizeof(int16_t));
    // Inside a long tone a whole chunk more stays queued, so that a late wake-up
    // never breaks it; only its last chunk is waited down to the lead.
    const uint32_t keep = end < total ? lead + uint32_t(kChunkSamples * sizeof(int16_t)) : lead;
    if (sdl_->SDL_QueueAudio(device_, chunk_.data(), bytes) != 0 ||
        !wait_until_queued(keep, ms_of_bytes(sdl_->SDL_GetQueuedAudioSize(device_)) + kStallGraceMs)) {
      // A device that stops taking samples is given up: silence from here on.
      close_device();
      failed_ = true;
      return;
    }
  }
}

}  // namespace host::audio
