#include "qo/ask/input_lists.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qo {
namespace {

using test_support::json;

TEST(InputLists, CloneKeepsOrderAndEveryVariantIndependent) {
  RequestInputs in;
  in.emplace_back("a", InputValue::text("3 kg"));
  in.emplace_back("b", InputValue::integer(-7));
  in.emplace_back("c", InputValue::floating(2.5));
  in.emplace_back("d", json("[1, {\"x\": [true, null]}]"));
  RequestInputs copy = clone_input_list(in);
  ASSERT_EQ(copy.size(), 4u);
  // Changing the original leaves the copy as it was.
  in[0].second = InputValue::text("changed");
  EXPECT_EQ(copy[0].first, "a");
  EXPECT_EQ(*copy[0].second.as_text(), "3 kg");
  EXPECT_EQ(*copy[1].second.as_integer(), -7);
  EXPECT_EQ(*copy[2].second.as_float(), 2.5);
  ASSERT_NE(copy[3].second.as_json(), nullptr);
  EXPECT_EQ(to_json_text(*copy[3].second.as_json()), "[1,{\"x\":[true,null]}]");
}

TEST(InputLists, SortIsByBytesAndDedupKeepsFirstOfRuns) {
  std::vector<std::string> t = {"b", "a", "P", "p", "ab", "\xc3\xa9", "a", "", "b"};
  sort_strings(t);
  // Upper case before lower case, a prefix before its extensions, bytes
  // above 0x7f after ASCII.
  EXPECT_EQ(t, (std::vector<std::string>{"", "P", "a", "a", "ab", "b", "b", "p", "\xc3\xa9"}));
  dedup_strings(t);
  EXPECT_EQ(t, (std::vector<std::string>{"", "P", "a", "ab", "b", "p", "\xc3\xa9"}));
  std::vector<std::string> unsorted = {"x", "y", "x", "x"};
  dedup_strings(unsorted);  // only adjacent equal texts go
  EXPECT_EQ(unsorted, (std::vector<std::string>{"x", "y", "x"}));
}

}  // namespace
}  // namespace qo
