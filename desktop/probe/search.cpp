#include <cstdio>

#include "modes.h"

namespace probe {

int search(int, char**) {
  std::fprintf(stderr, "hp-probe: --search is not available in this build yet\n");
  return 2;
}

}  // namespace probe
