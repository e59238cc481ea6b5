// Program entry of the desktop application.
#include <cstdio>
#include <cstring>

#include "hp/lib.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
      std::printf("Morvane Human Physiology 1.2.0 (model %.*s)\n", static_cast<int>(hp::kModelId.size()),
                  hp::kModelId.data());
      return 0;
    }
  }
  std::fprintf(stderr, "morvane-human-physiology: the window is not available in this build yet\n");
  return 1;
}
