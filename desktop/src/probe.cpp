// hp-probe: answers compute requests from the command line, exactly as the
// desktop's compute bridge writes the answer.
//   hp-probe '<request>'   one request, one answer line
//   hp-probe               one request per line of standard input
#include <cstdio>
#include <iostream>
#include <string>

#include "desktop/compute.h"
#include "hp/lib.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: hp-probe ['<request>']\n");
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
