/*
 * Checks that an embedded byte fixture links with its NUL, 0xff and newline bytes intact.
 */
#include <gtest/gtest.h>

#include <string_view>

namespace embedded {
std::string_view embed_fixture();
}

TEST(Embed, BytesAreLinkedExactly) {
  using namespace std::string_view_literals;
  std::string_view bytes = embedded::embed_fixture();
  EXPECT_EQ(bytes, "ab\0\xff\ncd"sv);
  EXPECT_EQ(bytes.data()[bytes.size()], '\0');  // NUL after the data, not counted
}
