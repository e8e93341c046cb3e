// Libraries loaded on first use rather than at every start (libcrypto,
// libpng): their entry points are typed by the library's own header.
#pragma once
#include <dlfcn.h>

namespace orv {

// Sets fn to the library's symbol of that name, or to null.
template <typename Fn>
void bindSymbol(void* lib, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(::dlsym(lib, name));
}

}  // namespace orv
