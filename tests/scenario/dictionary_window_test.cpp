// The dictionary window: the word list sorted by code page 1125 bytes of the
// Ukrainian words, Ukrainian right-aligned before the English. Its keys, mouse
// and help are those of the browser and are tested there for both windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"
#include "words/dictionary_window.h"
#include "words/word_browser.h"
#include "words/word_list.h"

namespace {

using pc::Key;

struct ShownPair {
  std::string ukrainian;  // code page 1125 bytes
  std::string english;
};

class DictionaryWindow : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    SaveScreen();
  }

  std::string Bytes(int row, int from, int to) {
    std::string bytes;
    for (int column = from; column <= to; ++column)
      bytes.push_back(static_cast<char>(pc::CharAt(machine(), column, row)));
    return bytes;
  }

  // Reads the page rows back off the screen and checks their columns:
  // Ukrainian right-aligned ending in column 23, "  -  " in 24..28, English
  // from column 29, blanks up to column 42, all in 2Fh.
  std::vector<ShownPair> ReadPage() {
    std::vector<ShownPair> page;
    for (int row = 13; row <= 20; ++row) {
      std::string left = Bytes(row, 9, 23), right = Bytes(row, 29, 42);
      EXPECT_NE(left.back(), ' ') << "row " << row << ": the Ukrainian word ends in column 23";
      EXPECT_EQ(Bytes(row, 24, 28), "  -  ") << "row " << row;
      EXPECT_NE(right.front(), ' ') << "row " << row << ": the English word starts in column 29";
      for (int column = 9; column <= 42; ++column) EXPECT_EQ(pc::AttributeAt(machine(), column, row), 0x2F);
      left.erase(0, left.find_first_not_of(' '));
      right.erase(right.find_last_not_of(' ') + 1);
      page.push_back({left, right});
    }
    return page;
  }

  static std::string Utf8(const std::string& cp1125) { return pc::Cp1125ToUtf8(cp1125); }
};

// Pages through the whole dictionary (TopEntry 1, 8, ... 155, 162) and reads
// the 169 pairs in the order shown.
TEST_F(DictionaryWindow, ShowsEveryPairOnceSortedByCodePageBytes) {
  std::vector<ShownPair> shown;
  std::vector<std::string> first_page, last_page;
  auto read = [&](bool first) {
    std::vector<ShownPair> page = ReadPage();
    // The rows of this page that an earlier page showed already.
    size_t skip = shown.size() - (TopEntry - 1);
    for (size_t i = skip; i < page.size(); ++i) shown.push_back(page[i]);
    std::vector<std::string>& words = first ? first_page : last_page;
    words.clear();
    for (const ShownPair& pair : page) words.push_back(Utf8(pair.ukrainian));
  };
  host().Then([&](pc::Machine&) { read(true); });
  for (int step = 0; step < 23; ++step) host().Press(Key::PageDown).Then([&](pc::Machine&) { read(false); });
  host().Press(Key::Escape);
  LookUpWords();
  ASSERT_EQ(TopEntry, 162);

  EXPECT_EQ(first_page, (std::vector<std::string>{"автобус", "богато", "брудний", "будинок", "будь-ласка", "білка",
                                                  "варення", "великий"}));
  EXPECT_EQ(last_page,
            (std::vector<std::string>{"щоденник", "яблуко", "ягода", "яйце", "який", "іграшка", "ім'я", "її"}));
  ASSERT_EQ(shown.size(), size_t{WordCount});

  // Every pair of the word list once, the two words still together.
  std::vector<std::string> expected_pairs, shown_pairs;
  for (uint16_t k = 1; k <= WordCount; ++k)
    expected_pairs.push_back(std::string(WordList[k].Ukrainian.Bytes()) + "|" +
                             std::string(WordList[k].English.Bytes()));
  for (const ShownPair& pair : shown) shown_pairs.push_back(pair.ukrainian + "|" + pair.english);
  std::vector<std::string> sorted_shown = shown_pairs;
  std::sort(expected_pairs.begin(), expected_pairs.end());
  std::sort(sorted_shown.begin(), sorted_shown.end());
  EXPECT_EQ(sorted_shown, expected_pairs);

  // Strictly rising by unsigned bytes, not by the alphabet.
  auto as_unsigned = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_LT(as_unsigned(shown[i - 1].ukrainian), as_unsigned(shown[i].ukrainian))
        << Utf8(shown[i - 1].ukrainian) << " before " << Utf8(shown[i].ukrainian);
  auto position = [&](const char* utf8) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (Utf8(shown[i].ukrainian) == utf8) return i;
    ADD_FAILURE() << utf8 << " not shown";
    return shown.size();
  };
  EXPECT_LT(position("м'яч"), position("магазин")) << "the apostrophe sorts before every letter";
  EXPECT_LT(position("будь-ласка"), position("білка")) << "і (F7h) after у (E3h)";
  EXPECT_EQ(position("яблуко"), 162u);
}

TEST_F(DictionaryWindow, EachOpeningStartsAtTheTopOfTheSortedList) {
  std::vector<std::string> first_rows;
  for (int opening = 0; opening < 2; ++opening) {
    host().Then([&](pc::Machine&) {
      EXPECT_EQ(TopEntry, 1);
      first_rows.push_back(Utf8(Bytes(13, 9, 42)));
    });
    host().Press(Key::End).Press(Key::Escape);
    LookUpWords();
    EXPECT_EQ(TopEntry, 162);
  }
  const std::string first_row = "        автобус  -  bus" + std::string(11, ' ');
  EXPECT_EQ(first_rows, (std::vector<std::string>{first_row, first_row}));
}

}  // namespace
