#include <cstdio>

#include "modes.h"

namespace probe {

int sym(int, char**) {
  std::fprintf(stderr, "hp-probe: --sym is not available in this build yet\n");
  return 2;
}

}  // namespace probe
