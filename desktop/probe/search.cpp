// hp-probe --search: the capability search's hit list for one query, as the
// search returns it (one line of JSON).
#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

#include "hp/lib.h"
#include "modes.h"
#include "qo/ask/ask.h"

namespace probe {

int search(int argc, char** argv) {
  std::size_t limit = 60;
  if (argc == 2) {
    const char* end = argv[1] + std::strlen(argv[1]);
    auto r = std::from_chars(argv[1], end, limit);
    if (r.ec != std::errc() || r.ptr != end) argc = 0;
  }
  if (argc < 1 || argc > 2) {
    std::cerr << "usage: hp-probe --search \"query\" [limit]\n";
    return 2;
  }
  std::cout << qo::search_capability_index(hp::MODELS[0].get_pack(), argv[0], limit) << '\n';
  return 0;
}

}  // namespace probe
