// Candidate readings and the reply objects built from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qo/ask/examples.h"
#include "qo/engine/engine.h"
#include "qo/runtime/json.h"

namespace qo::ask {

// One reading of one capability; complete when needs and doubt are empty and
// unread is 0.
struct Candidate {
  std::string key;
  ReadInputs inputs;
  std::vector<std::string> needs;
  std::vector<std::string> doubt;
  std::optional<std::string> target;
  unsigned unread = 0;
  float score = 0.0f;
  float bonus = 0.0f;

  bool complete() const { return needs.empty() && doubt.empty() && unread == 0; }
};

Json plain_answer_record(std::string_view outcome, std::string_view message);
// The full reply of a reading; computes a complete one unless `run` is
// false (the caller then replaces outcome and message and has no answer).
Json answer_record(const Pack& pack, const Candidate& candidate, std::string_view reading, Json alternatives,
                   bool run = true);
// A count as decimal text.
std::string count_text(std::size_t n);
Json alternatives_list(const Pack& pack, const std::vector<std::string>& keys);
std::pair<std::string, std::string> capability_name_and_kind(const Pack& pack, std::string_view key);
// The engine's answer as the reply's `answer` object.
Json answer_json(const Answer& answer);
Json json_text_list(const std::vector<std::string>& texts);

}  // namespace qo::ask
