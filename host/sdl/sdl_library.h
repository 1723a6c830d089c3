#pragma once
// SDL2 opened at run time: the program pays for the library (and the tree of
// audio and display libraries behind it) only when a tone or a window needs it.
#include <SDL.h>

namespace host::sdl {

// The functions of SDL2 that the bindings call, by their SDL names.
#define KOB_SDL_FUNCTIONS(X)                                                                                  \
  X(SDL_GetError) X(SDL_SetHint) X(SDL_LogSetOutputFunction) X(SDL_InitSubSystem) X(SDL_QuitSubSystem)       \
  X(SDL_GetCurrentVideoDriver)                                                                                \
  X(SDL_GetTicks64) X(SDL_Delay)                                                                              \
  X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice) X(SDL_PauseAudioDevice) X(SDL_QueueAudio)                    \
  X(SDL_GetQueuedAudioSize) X(SDL_GetAudioDeviceStatus)                                                       \
  X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_SetWindowTitle) X(SDL_GetWindowSize) X(SDL_SetWindowSize)                         \
  X(SDL_SetWindowMinimumSize) X(SDL_SetWindowFullscreen) X(SDL_GetWindowFlags) X(SDL_GetWindowSurface)        \
  X(SDL_UpdateWindowSurface) X(SDL_UpdateWindowSurfaceRects) X(SDL_ShowCursor)                                \
  X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface) X(SDL_UpperBlitScaled) X(SDL_FillRect)             \
  X(SDL_WaitEventTimeout) X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_RegisterEvents) X(SDL_StartTextInput)       \
  X(SDL_GetModState) X(SDL_GetDesktopDisplayMode) X(SDL_GetWindowID) X(SDL_PumpEvents) X(SDL_PeepEvents) \
  X(SDL_SetWindowMaximumSize) X(SDL_GetNumVideoDisplays) X(SDL_GetDisplayBounds)

struct Library {
#define KOB_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  KOB_SDL_FUNCTIONS(KOB_SDL_MEMBER)
#undef KOB_SDL_MEMBER
};

// The library, opened at the first call; nullptr when it or one of its
// functions is missing (then every use is silent).
const Library* library();

}  // namespace host::sdl
