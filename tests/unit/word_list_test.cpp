/*
 * Checks the table of English and Ukrainian word pairs for content, form and order. Entries run
 * from index 1 to WordCount, and both texts are counted strings, the Ukrainian one byte per
 * character in code page 1125. The first test pins sample entries, the second goes over every
 * entry for length, characters and repeats, and the third compares neighbours.
 */
#include <gtest/gtest.h>

#include <set>

#include "words/word_list.h"

namespace {

TEST(WordList, HoldsTheKnownEntries) {
  struct Case {
    uint16_t index;
    CountedString english, ukrainian;
  };
  // clang-format off
  const Case cases[] = {
      {1, "above"_cp, "над"_cp},           {2, "apple"_cp, "яблуко"_cp},
      {12, "blackboard"_cp, "класна дошка"_cp}, {103, "please"_cp, "будь-ласка"_cp},
      {127, "sit still"_cp, "сиди спокійно"_cp}, {134, "stand still"_cp, "стій спокійно"_cp},
      {142, "that"_cp, "той, та, те"_cp},   {169, "zoo"_cp, "зоопарк"_cp},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(WordList[c.index].English, c.english) << c.index;
    EXPECT_EQ(WordList[c.index].Ukrainian, c.ukrainian) << c.index;
  }
  // These two fill the longest lengths allowed, 11 and 13 characters.
  EXPECT_EQ(WordList[134].English.length, 11);
  EXPECT_EQ(WordList[127].Ukrainian.length, 13);
  EXPECT_EQ(ProgramVersion, "1.09g"_cp);
}

TEST(WordList, TextsKeepToTheirCharacterSetsAndCapacities) {
  std::set<std::string> english, ukrainian;
  std::set<uint16_t> with_apostrophe;
  for (uint16_t i = 1; i <= WordCount; ++i) {
    const WordPair& p = WordList[i];
    EXPECT_LE(p.English.length, 11) << i;
    EXPECT_LE(p.Ukrainian.length, 13) << i;
    EXPECT_GT(p.English.length, 0) << i;
    for (size_t k = 0; k < p.English.length; ++k) {
      uint8_t c = p.English.chars[k];
      EXPECT_TRUE((c >= 'a' && c <= 'z') || c == ' ' || c == '-') << i;
    }
    for (size_t k = 0; k < p.Ukrainian.length; ++k) {
      uint8_t c = p.Ukrainian.chars[k];
      // The ranges hold а to п and р to я; 0xF7 is і and 0xF9 is ї. The codes for є and ґ fail.
      bool small_cyrillic = (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF) || c == 0xF7 || c == 0xF9;
      EXPECT_TRUE(small_cyrillic || c == ' ' || c == ',' || c == '-' || c == '\'') << i << " byte " << int(c);
      if (c == '\'') with_apostrophe.insert(i);
    }
    english.insert(std::string(p.English.Bytes()));
    ukrainian.insert(std::string(p.Ukrainian.Bytes()));
  }
  // A set drops repeats, so a duplicate would leave it smaller than the count.
  EXPECT_EQ(english.size(), WordCount) << "no English text twice";
  EXPECT_EQ(ukrainian.size(), WordCount) << "no Ukrainian text twice";
  EXPECT_EQ(with_apostrophe, (std::set<uint16_t>{6, 48, 49, 89, 90, 165}));
}

TEST(WordList, IsInItsStoredOrder) {
  // Alphabetical, except that a word that begins another comes after it.
  for (uint16_t i = 1; i < WordCount; ++i) {
    const CountedString& a = WordList[i].English;
    const CountedString& b = WordList[i + 1].English;
    bool a_begins_b = a.length < b.length && b.Bytes().starts_with(a.Bytes());
    bool b_begins_a = b.length < a.length && a.Bytes().starts_with(b.Bytes());
    // Plain alphabetical order would put "sit" before "sit still"; here the longer one must come
    // first. Two equal texts fail, as neither is less.
    EXPECT_TRUE(b_begins_a || (!a_begins_b && a < b)) << i;
  }
}

}  // namespace
