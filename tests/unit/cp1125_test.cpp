/*
 * Checks that _cp literals turn UTF-8 source text into code page 1125, one byte for each
 * character, Ukrainian letters included.
 */
#include <gtest/gtest.h>

#include "pc/cp1125.h"
#include "screen/counted_string.h"

TEST(Cp1125, LiteralsBecomeCodePageBytes) {
  constexpr CountedString title = " Iнформацiя "_cp;
  EXPECT_EQ(title.Bytes(), std::string_view("\x20\x49\xAD\xE4\xAE\xE0\xAC\xA0\xE6\x69\xEF\x20", 12));
  EXPECT_EQ("їєіґ"_cp.Bytes(), std::string_view("\xF9\xF5\xF7\xF3", 4));
  EXPECT_EQ("─"_cp.Bytes(), std::string_view("\xC4", 1));
}
