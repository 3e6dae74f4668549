// Practice: the weighted draw, the weight limits, the statistics bars and
// the last wrong answer, and one whole practice from the main menu to its
// results window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "practice/practice_mode.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "support/fixture.h"
#include "words/word_list.h"

namespace {

using pc::Key;

// Reads count cells of one row from a 1-based column and converts them in one go, so results can
// be compared with the UTF-8 literals below. The count is in screen cells, not in bytes of the
// returned string.
std::string Cells(const pc::Machine& m, int column, int row, int count) {
  std::string bytes;
  for (int c = column; c < column + count; ++c) bytes.push_back(static_cast<char>(pc::CharAt(m, c, row)));
  return pc::Cp1125ToUtf8(bytes);
}

// The width is in cells, so the length is taken in code page 1125, where a Cyrillic letter is one
// byte instead of two. The text must not be wider than the width, because the subtraction is
// unsigned.
std::string Padded(const std::string& utf8, size_t width) {
  return utf8 + std::string(width - pc::Utf8ToCp1125(utf8).size(), ' ');
}

// How many cells of a bar (columns 20..70 of the row) are filled in the
// given attribute, checking that the rest is the yellow light shade.
int FilledCells(const pc::Machine& m, int row, uint8_t filled_attribute) {
  int filled = 0;
  // A cell counts as filled only if it is a blank in the bar's own attribute, so a bar drawn in
  // the wrong colour gives 0 and then fails the shade check below. With 34 filled cells, columns
  // 54 to 70 must be shade.
  while (filled < 51 && pc::AttributeAt(m, 20 + filled, row) == filled_attribute &&
         pc::CharAt(m, 20 + filled, row) == ' ')
    ++filled;
  for (int c = 20 + filled; c <= 70; ++c) {
    EXPECT_EQ(pc::CharAt(m, c, row), 0xB0) << "row " << row << " column " << c;
    EXPECT_EQ(pc::AttributeAt(m, c, row), 0x0E) << "row " << row << " column " << c;
  }
  return filled;
}

// Filled cells of the three bars, compared as one value; a failed check prints them as for example
// 34/17/0.
struct Bars {
  int right, wrong, hints;
  friend bool operator==(const Bars&, const Bars&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Bars& b) {
    return out << b.right << "/" << b.wrong << "/" << b.hints;
  }
};

Bars BarsOnScreen(const pc::Machine& m) {
  return {FilledCells(m, 5, 0x2F), FilledCells(m, 6, 0x4E), FilledCells(m, 7, 0x3F)};
}

// Row 9 from column 31 up to the window's right edge (column 71).
std::string LastWrongShown(const pc::Machine& m) { return Cells(m, 31, 9, 41); }

class Practice : public OnVirtualPc {
 protected:
  void SetUp() override {
    StartConsole();
    InitScreen();
    ResetFullWindow();
  }
};

// Candidates run from 2 to 168, so both neighbours of a candidate are in the list. The left
// neighbour is tried first and wins if it is lighter, even when the right one is lighter still:
// with word 10 at 90 and word 12 at 80, candidate 11 gives 10.
TEST_F(Practice, WeightedDrawTakesALighterNeighbourLeftFirst) {
  struct Case {
    const char* name;
    std::map<uint16_t, uint8_t> weights;     // all others 100
    std::map<uint16_t, uint16_t> asked_for;  // candidate -> word asked; others ask themselves
  };
  const Case cases[] = {
      {"all equal: 1 and 169 never asked", {}, {}},
      {"word 2 heavier than word 1", {{2, 101}}, {{2, 1}}},
      {"word 169 lighter than word 168", {{169, 99}}, {{168, 169}}},
      {"word 168 heavier than both neighbours", {{168, 101}}, {{168, 167}}},
      {"one wrong answer to word 50", {{50, 99}}, {{49, 50}, {51, 50}}},
      {"both neighbours lighter: the left one", {{10, 90}, {12, 80}}, {{9, 10}, {11, 10}, {13, 12}}},
      {"a tie keeps the candidate", {{30, 99}, {31, 99}}, {{29, 30}, {32, 31}}},
  };
  constexpr int kDraws = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the weights back to 100; otherwise those set for the previous case would still steer
    // this one.
    ResetPracticeState();
    for (auto [word, weight] : c.weights) WordWeights[word] = weight;
    // The same seed twice: once for the candidates alone, once for the draw.
    machine().SeedRandomWith(2024);
    std::vector<uint16_t> candidates;
    // This must use the generator just as ChooseWeightedWord does, one draw from 167 values for
    // each word. A further random call in the draw would shift the sequence, and the candidates
    // would no longer match the words asked.
    for (int i = 0; i < kDraws; ++i) candidates.push_back(static_cast<uint16_t>(RandomBelow(167) + 2));
    machine().SeedRandomWith(2024);
    std::set<uint16_t> asked;
    for (uint16_t candidate : candidates) {
      auto it = c.asked_for.find(candidate);
      uint16_t expected = it == c.asked_for.end() ? candidate : it->second;
      uint16_t word = ChooseWeightedWord();
      asked.insert(word);
      ASSERT_EQ(word, expected) << "candidate " << candidate;
    }
    // Makes sure the draws reached both ends of the range, so that the cases about words 1 and 169
    // were really exercised.
    EXPECT_EQ(*std::min_element(candidates.begin(), candidates.end()), 2);
    EXPECT_EQ(*std::max_element(candidates.begin(), candidates.end()), 168);
    if (c.weights.empty()) {
      // With equal weights each candidate asks itself, which leaves the 167 words from 2 to 168.
      // Words 1 and 169 can come up only as the lighter neighbour of 2 or 168.
      EXPECT_EQ(asked.size(), 167u);
      EXPECT_FALSE(asked.count(1));
      EXPECT_FALSE(asked.count(169));
    }
  }
}

// Weights are single bytes, so an unchecked change would wrap: 255 + 1 would become 0, the
// lightest weight, and 3 - 4 would become 255, the heaviest.
TEST_F(Practice, WeightsStopAtBothEnds) {
  struct Case {
    uint8_t before;
    int change;
    uint8_t after;
  };
  // clang-format off
  const Case cases[] = {
      {100, +1, 101}, {100, -1, 99}, {100, -4, 96}, {100, -2, 98},  // right, wrong, hint+wrong, hint+right
      {254, +1, 255}, {255, +1, 255},                               // a right answer at the top stays there
      {1, -1, 0},     {0, -1, 0},     {3, -4, 0},   {4, -4, 0}, {1, -2, 0}, {0, -2, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    WordWeights[77] = c.before;
    ChangeWordWeight(77, c.change);
    EXPECT_EQ(WordWeights[77], c.after) << int(c.before) << " " << c.change;
  }
}

// Each bar is its count * 51 / asked, rounded down, and right answers given with a hint move from
// the first bar to the third. For 7 asked, 2 wrong and 1 hint, the first bar stands for 7 - 2 - 1
// = 4 answers: 4 * 51 / 7 = 29.
TEST_F(Practice, BarsSplitTheAnswersRoundedDown) {
  struct Case {
    int32_t asked, wrong, hints;
    Bars bars;
    int32_t hints_after;
  };
  // clang-format off
  const Case cases[] = {
      {1, 0, 0, {51, 0, 0}, 0},
      {3, 1, 0, {34, 17, 0}, 0},
      {7, 2, 1, {29, 14, 7}, 1},   // 204/7, 102/7, 51/7: 50 cells in all
      {4, 2, 3, {0, 25, 25}, 2},   // more hints than right answers: lowered
      {2, 1, 2, {0, 25, 25}, 1},
      {3, 3, 0, {0, 51, 0}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.asked << "/" << c.wrong << "/" << c.hints);
    CurrentAttribute = 0x1B;
    ResetFullWindow();
    // Wipes the bars of the previous case, whose cells FilledCells could otherwise count.
    ClearWindow();
    WordsAsked = c.asked;
    WrongAnswers = c.wrong;
    HintsTaken = c.hints;
    DrawPracticeStatistics();
    EXPECT_EQ(BarsOnScreen(machine()), c.bars);
    // Drawing also changes state: HintsTaken is lowered to the number of right answers. With 4
    // asked and 2 wrong, 3 hints become 2, which keeps the first bar from going below zero.
    EXPECT_EQ(HintsTaken, c.hints_after);
  }
}

TEST_F(Practice, NoBarsBeforeTheFirstAnswer) {
  CurrentAttribute = 0x1B;
  ClearWindow();
  // With no answers there is nothing to divide by, so drawing must leave at once. The hints and
  // the last wrong word are set to show that neither is drawn and that HintsTaken is not lowered
  // to 0 right answers.
  WordsAsked = 0;
  HintsTaken = 3;
  LastWrongWord = 2;
  DrawPracticeStatistics();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(pc::RowText(machine(), row), std::string(80, ' ')) << row;
  EXPECT_EQ(HintsTaken, 3);
}

// The text before the closing quote and bracket is cut to 38 cells. For blackboard, 32 cells come
// before the answer, so 6 letters of it remain; with the closing pair that makes 40 cells, and
// column 71 stays blank.
TEST_F(Practice, LastWrongAnswerIsCutBeforeItsClosingQuote) {
  struct Case {
    uint16_t word;
    CountedString answer;
    const char* shown;
  };
  const Case cases[] = {
      {2, "aple"_cp, "яблуко (apple, а не 'aple')"},
      {12, "blakbord"_cp, "класна дошка (blackboard, а не 'blakbo')"},
      {3, "abcdefghijklmnopqrst"_cp, "крісло (arm-chair, а не 'abcdefghijklm')"},
      {169, ""_cp, "зоопарк (zoo, а не '')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ResetFullWindow();
    // Marks the whole field and the frame column after it, so the checks show both that old text
    // is blanked up to column 71 and that nothing is written in column 72.
    for (int column = 31; column <= 72; ++column) {
      TextFramePoke(CellOffset(column, 9), '#');
      TextFramePoke(CellOffset(column, 9) + 1, 0x07);
    }
    // Must not be 0, or nothing at all would be drawn, this line included.
    WordsAsked = 1;
    WrongAnswers = 1;
    LastWrongWord = c.word;
    LastWrongAnswer = c.answer;
    DrawPracticeStatistics();
    EXPECT_EQ(LastWrongShown(machine()), Padded(c.shown, 41));
    for (int column = 31; column <= 71; ++column) EXPECT_EQ(pc::AttributeAt(machine(), column, 9), 0x1B) << column;
    EXPECT_EQ(pc::CharAt(machine(), 72, 9), '#') << "the window frame is left alone";
  }
}

// One practice from the main menu: the answers are typed once the word on
// screen is known, at the moment the answer line waits for them.
class WholePractice : public Practice {
 protected:
  void SetUp() override {
    Practice::SetUp();
    FillBackground(1, 5);
    background_ = SavedScreenA;
    // Stand-ins for the title and main menu windows, which are not in SavedScreenA.
    for (int row = 2; row <= 22; ++row)
      for (int column = 5; column <= 76; ++column) TextFramePoke(CellOffset(column, row) + 1, 0x1F);
    // A fixed seed makes the run repeatable, yet the steps read CurrentWord instead of relying on
    // particular words.
    machine().SeedRandomWith(1125);
  }

  // A check and the keys to send, at the next wait for input. The mouse
  // step after it only keeps the next check from running in the same wait.
  void AtNextWait(std::function<void(pc::Machine&)> step) { host().Then(std::move(step)); }

  // Queues the text as typed keys, followed by Enter unless told otherwise. An empty text
  // therefore sends a lone Enter, which is the empty answer that ends a practice.
  static void Send(pc::Machine& m, const CountedString& text, bool enter = true) {
    for (size_t i = 0; i < text.length; ++i) m.PushKey(pc::Typed(text.chars[i]));
    if (enter) m.PushKey(pc::Press(Key::Enter));
  }
  static void Send(pc::Machine& m, const pc::KeyEvent& key) { m.PushKey(key); }

  static const CountedString& English(uint16_t word) { return WordList[word].English; }
  static std::string Ukrainian(uint16_t word) { return WordList[word].Ukrainian.Utf8(); }

  // What row 9 shows for a wrong answer, up to column 71.
  static std::string WrongShown(uint16_t word, const CountedString& answer) {
    std::string text = Ukrainian(word) + " (" + English(word).Utf8() + ", а не '" + answer.Utf8();
    // The cut is made on code page bytes, one for each cell; in UTF-8 it would count Cyrillic
    // letters twice and could split one.
    std::string cp = pc::Utf8ToCp1125(text).substr(0, 38);
    return Padded(pc::Cp1125ToUtf8(cp) + "')", 41);
  }

  static void ExpectQuestion(const pc::Machine& m, uint16_t word) {
    std::string question = " Перекладiть на англійську мову слово '";
    EXPECT_EQ(Cells(m, 8, 17, 64), Padded(question + Ukrainian(word) + "'.", 64));
    // The text before the word is 39 cells long, so the word starts at column 8 + 39 = 47 and its
    // closing quote follows right after its length. Six bright colours on light grey are accepted
    // for the word.
    uint8_t word_colour = pc::AttributeAt(m, 8 + 39, 17);
    EXPECT_TRUE(word_colour >= 0x79 && word_colour <= 0x7E) << std::hex << int(word_colour);
    EXPECT_EQ(pc::AttributeAt(m, 8, 17), 0x70);
    EXPECT_EQ(pc::AttributeAt(m, 8 + 39 + WordList[word].Ukrainian.length, 17), 0x70) << "the closing quote";
    EXPECT_EQ(Cells(m, 9, 21, 62), "Ctrl+F1 - пiдказка    F3 - словник   Esc - завершення практики");
    EXPECT_EQ(Cells(m, 9, 19, 62), std::string(62, ' '));
    EXPECT_EQ(pc::AttributeAt(m, 9, 19), 0x30);
    EXPECT_EQ(pc::AttributeAt(m, 70, 19), 0x30);
    EXPECT_TRUE(m.CursorVisible());
    // The machine counts cursor positions from 0 and the cell helpers from 1. The cursor must
    // stand at the start of the blank answer line.
    EXPECT_EQ(m.CursorRow() + 1, 19);
    EXPECT_EQ(m.CursorColumn() + 1, 9);
  }

  ScreenImage background_{};
};

// The steps are only queued here and run inside RunPractice, one at each wait for input. A step
// usually checks what the previous answer did and then sends the next keys, so adding or dropping
// a wait shifts all later steps. The locals are captured by reference to carry words and weights
// from one step to the next.
TEST_F(WholePractice, RightWrongHintsAndTheEnd) {
  uint16_t w1 = 0, w2 = 0, w3 = 0, w4 = 0, w5 = 0;
  uint8_t w4_before = 0, w5_before = 0;
  uint64_t asked_at = 0;
  CountedString w3_answer;

  AtNextWait([&](pc::Machine& m) {  // the first word: right, typed in capitals
    w1 = CurrentWord;
    ExpectQuestion(m, w1);
    EXPECT_EQ(Cells(m, 8, 5, 12), " Правильно: ");
    EXPECT_EQ(Cells(m, 8, 6, 12), " Помилково: ");
    EXPECT_EQ(Cells(m, 8, 7, 12), " Пiдказок:  ");
    EXPECT_EQ(Cells(m, 8, 9, 22), " Була помилка в слові:");
    EXPECT_EQ(BarsOnScreen(m), (Bars{0, 0, 0}));
    EXPECT_NE(pc::RowText(m, 3).find(" Статистика "), std::string::npos);
    EXPECT_NE(pc::RowText(m, 15).find(" Практика "), std::string::npos);
    EXPECT_EQ(pc::AttributeAt(m, 40, 13), 0x87) << "the main menu window is gone";
    asked_at = host().now_ms();
    WordWeights[w1] = 255;  // at the top already: a right answer keeps it there
    // Only a to z are moved to capitals, so a hyphen as in arm-chair stays as it is.
    CountedString capitals = English(w1);
    for (size_t i = 0; i < capitals.length; ++i)
      if (capitals.chars[i] >= 'a' && capitals.chars[i] <= 'z') capitals.chars[i] -= 0x20;
    Send(m, capitals);
  });
  AtNextWait([&](pc::Machine& m) {  // the second word: first the results so far
    w2 = CurrentWord;
    ExpectQuestion(m, w2);
    EXPECT_GE(host().now_ms() - asked_at, 11u * 25) << "the question window grew open again";
    EXPECT_EQ(WordWeights[w1], 255);
    EXPECT_EQ(BarsOnScreen(m), (Bars{51, 0, 0}));
    EXPECT_EQ(LastWrongShown(m), std::string(41, ' '));
    Send(m, pc::Press(Key::F1));
  });
  AtNextWait([&](pc::Machine& m) {
    EXPECT_EQ(Cells(m, 13, 11, 21), " Запроваджено слів: 1") << "not yet counting the word on screen";
    EXPECT_EQ(Cells(m, 13, 12, 21), " Зроблено помилок : 0");
    Send(m, pc::Typed(' '));
  });
  AtNextWait([&](pc::Machine& m) {  // back on the second word: wrong
    ExpectQuestion(m, w2);
    Send(m, "zz"_cp);
  });
  AtNextWait([&](pc::Machine& m) {  // the third word: a hint, then spoilt
    w3 = CurrentWord;
    ExpectQuestion(m, w3);
    EXPECT_EQ(WordWeights[w2], 99);
    EXPECT_EQ(BarsOnScreen(m), (Bars{25, 25, 0}));
    EXPECT_EQ(LastWrongShown(m), WrongShown(w2, "zz"_cp));
    // The answer sent below lacks the last letter; a one-letter word would leave it empty and end
    // the practice too early.
    ASSERT_GE(English(w3).length, 2);
    w3_answer = CutTo(English(w3), static_cast<uint8_t>(English(w3).length - 1));
    WordWeights[w3] = 2;  // a hint and a wrong answer would take it below 0
    // The hint fills in the whole word and Backspace takes off its last letter, which gives
    // exactly w3_answer.
    Send(m, pc::Press(Key::F1, false, true));
    Send(m, pc::Press(Key::Backspace));
    Send(m, pc::Press(Key::Enter));
  });
  AtNextWait([&](pc::Machine& m) {  // the fourth word: right after two hints
    w4 = CurrentWord;
    ExpectQuestion(m, w4);
    EXPECT_EQ(WordWeights[w3], 0);
    EXPECT_EQ(HintsTaken, 1) << "one right answer so far: not lowered";
    // Three asked, two wrong, one hint: the only right answer had no hint, but the hint is still
    // taken off it, so 0, 2 * 51 / 3 = 34 and 51 / 3 = 17.
    EXPECT_EQ(BarsOnScreen(m), (Bars{0, 34, 17}));
    EXPECT_EQ(LastWrongShown(m), WrongShown(w3, w3_answer));
    w4_before = WordWeights[w4];
    Send(m, pc::Press(Key::F1, false, true));
    Send(m, pc::CtrlChar('j'));
    Send(m, pc::Press(Key::Enter));
  });
  AtNextWait([&](pc::Machine& m) {  // the fifth word: an empty answer ends it
    w5 = CurrentWord;
    ExpectQuestion(m, w5);
    // Two hints and a right answer cost 2 in all, so the second hint does not lower the weight
    // further.
    EXPECT_EQ(WordWeights[w4], std::max(w4_before - 2, 0));
    EXPECT_EQ(HintsTaken, 2) << "three hints for two right answers: lowered to two";
    EXPECT_EQ(BarsOnScreen(m), (Bars{0, 25, 25}));
    EXPECT_EQ(LastWrongShown(m), WrongShown(w3, w3_answer)) << "a right answer does not clear it";
    w5_before = WordWeights[w5];
    Send(m, ""_cp);
  });
  std::vector<std::string> results;
  AtNextWait([&](pc::Machine& m) {
    // The rows are copied now because the window closes with the key sent next.
    for (int row = 10; row <= 17; ++row) results.push_back(Cells(m, 13, row, 46));
    Send(m, pc::Typed(' '));
  });

  RunPractice();

  // Steps left over would mean that the practice ended early and their checks never ran.
  EXPECT_EQ(host().StepsLeft(), 0u);
  // The empty answer is not counted here: four words with two wrong give a mark of 5 * 2 / 4 =
  // 2.5.
  const std::vector<std::string> expected = {
      Padded("", 46),
      Padded(" Запроваджено слів: 4", 46),
      Padded(" Зроблено помилок : 2", 46),
      Padded(" Взято підказок   : 2", 46),
      Padded("", 46),
      Padded(" Ваша оцінка      : 2.5", 46),
      Padded("", 46),
      Padded(" Рекомендація : сміліше пробуйте свої сили!", 46),
  };
  EXPECT_EQ(results, expected);
  // The empty answer leaves the three counters alone, but it does replace the last wrong word and
  // answer and takes 1 off the weight of its word.
  EXPECT_EQ(WordsAsked, 4);
  EXPECT_EQ(WrongAnswers, 2);
  EXPECT_EQ(HintsTaken, 2);
  EXPECT_EQ(LastWrongWord, w5) << "the empty answer counted as a wrong one";
  EXPECT_EQ(LastWrongAnswer, ""_cp);
  EXPECT_EQ(WordWeights[w5], std::max(w5_before - 1, 0));
  ScreenImage screen{};
  machine().CopyFromText(0, screen.data(), screen.size());
  EXPECT_TRUE(screen == background_) << "the bare background again";
  EXPECT_TRUE(SavedScreenA == background_);
}

// Esc on the first question acts as an empty answer. The results window still opens, and with no
// words asked the mark must come out as 0.0 without a division by zero.
TEST_F(WholePractice, AnEmptyFirstAnswerCountsNothing) {
  AtNextWait([](pc::Machine& m) { Send(m, pc::Press(Key::Escape)); });
  std::string asked, wrong, mark;
  AtNextWait([&](pc::Machine& m) {
    asked = Cells(m, 13, 11, 21);
    wrong = Cells(m, 13, 12, 21);
    mark = Cells(m, 13, 15, 23);
    Send(m, pc::Typed(' '));
  });
  RunPractice();
  EXPECT_EQ(WordsAsked, 0);
  EXPECT_EQ(WrongAnswers, 0);
  EXPECT_EQ(asked, " Запроваджено слів: 0");
  EXPECT_EQ(wrong, " Зроблено помилок : 0");
  EXPECT_EQ(mark, " Ваша оцінка      : 0.0");
  EXPECT_EQ(host().StepsLeft(), 0u);
}

}  // namespace
