// hp-probe --sym ["math text" [variable]]: one JSON line per math text, as the
// symbolic reader reads it (without a text: one text per line of standard
// input).
#include <iostream>
#include <optional>
#include <string>

#include "modes.h"
#include "qo/sym/mathtext.h"

namespace probe {

int sym(int argc, char** argv) {
  if (argc >= 1) {
    std::optional<std::string_view> variable;
    if (argc >= 2) variable = argv[1];
    std::cout << qo::math_text_report(argv[0], variable) << '\n';
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) std::cout << qo::math_text_report(line, std::nullopt) << '\n' << std::flush;
  return 0;
}

}  // namespace probe
