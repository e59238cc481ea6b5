// hp-probe: answers requests from the command line exactly as the desktop's
// bridges would.
//   hp-probe '<request>'          one compute request, one answer line
//   hp-probe                      one compute request per line of standard input
//   hp-probe --ask|--search|--figures|--sym ...   see modes.h
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "desktop/compute.h"
#include "hp/lib.h"
#include "modes.h"

int main(int argc, char** argv) {
  if (argc >= 2) {
    // The mode's own arguments follow its flag.
    if (std::strcmp(argv[1], "--ask") == 0) return probe::ask(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "--search") == 0) return probe::search(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "--figures") == 0) return probe::figures(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "--sym") == 0) return probe::sym(argc - 2, argv + 2);
  }
  if (argc > 2) {
    std::fprintf(stderr, "usage: hp-probe ['<request>'] | --ask|--search|--figures|--sym ...\n");
    return 2;
  }
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  if (argc == 2) {
    std::cout << desktop::compute_request_text(pack, argv[1]) << '\n';
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) std::cout << desktop::compute_request_text(pack, line) << '\n' << std::flush;
  return 0;
}
