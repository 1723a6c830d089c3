#include "host/sdl/sdl_library.h"

#include <dlfcn.h>

namespace host::sdl {
namespace {

const Library* open_library() {
  static Library lib;
  void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  bool complete = true;
#define KOB_SDL_LOAD(name)                                                   \
  lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name));     \
  complete = complete && lib.name;
  KOB_SDL_FUNCTIONS(KOB_SDL_LOAD)
#undef KOB_SDL_LOAD
  // Kept open for the rest of the run: SDL's threads live in it.
  return complete ? &lib : nullptr;
}

}  // namespace

const Library* library() {
  static const Library* lib = open_library();
  return lib;
}

}  // namespace host::sdl
