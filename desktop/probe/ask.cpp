// hp-probe --ask: the question reader's reply to one question, or to each
// line of standard input, as one line of compact JSON.
#include <iostream>
#include <string>

#include "hp/lib.h"
#include "modes.h"
#include "qo/ask/ask.h"
#include "qo/runtime/json.h"

namespace probe {

int ask(int argc, char** argv) {
  if (argc > 1) {
    std::cerr << "usage: hp-probe --ask [\"question\"]\n";
    return 2;
  }
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  if (argc == 1) {
    std::cout << qo::to_json_text(qo::read_question(pack, argv[0])) << '\n';
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) std::cout << qo::to_json_text(qo::read_question(pack, line)) << '\n' << std::flush;
  return 0;
}

}  // namespace probe
