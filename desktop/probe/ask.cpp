#include <cstdio>

#include "modes.h"

namespace probe {

int ask(int, char**) {
  std::fprintf(stderr, "hp-probe: --ask is not available in this build yet\n");
  return 2;
}

}  // namespace probe
