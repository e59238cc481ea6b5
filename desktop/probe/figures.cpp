#include <cstdio>

#include "modes.h"

namespace probe {

int figures(int, char**) {
  std::fprintf(stderr, "hp-probe: --figures is not available in this build yet\n");
  return 2;
}

}  // namespace probe
