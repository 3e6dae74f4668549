// What a listener hears: the narrator fed at every wait for input of the
// real program, and the readable text of whole screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "pc/screen_reading.h"
#include "exam/reward_show.h"
#include "practice/results_window.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/counted_string.h"
#include "screen/screen_setup.h"
#include "shell/message_box.h"
#include "shell/main_program.h"
#include "support/fixture.h"
#include "words/word_list.h"

namespace {

using pc::Key;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string English(uint16_t word) { return pc::Cp1125ToUtf8(WordList[word].English.Bytes()); }
std::string Ukrainian(uint16_t word) { return pc::Cp1125ToUtf8(WordList[word].Ukrainian.Bytes()); }

// The program on the headless host with a narrator listening at every wait
// for input; `said` gathers what it said at each, the silent ones included.
struct Listened {
  VirtualPc pc;
  pc::ScreenNarrator narrator;
  std::vector<std::string> said;
  Listened() {
    pc.host.SetInputWaitObserver([this](pc::Machine& m) {
      std::string now = narrator.Follow(m);
      if (said.empty() || !now.empty()) said.push_back(now);
    });
  }
  pc::HeadlessHost& host() { return pc.host; }
  void Run() {
    EXPECT_THROW(pc::RunUntilEnd([] { RunProgram(); }), pc::ScriptExhausted);
  }
  // What was said last before a check runs.
  const std::string& Last() const { return said.back(); }
};

TEST(ScreenReading, MainMenuIsReadWholeThenItemByItemWithItsPlace) {
  Listened l;
  std::vector<std::string> heard;
  auto keep = [&](pc::Machine&) { heard.push_back(l.Last()); };
  l.host().Then(keep).Press(Key::Down).Then(keep).Press(Key::End).Then(keep).Press(Key::Up).Then(keep);
  l.Run();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_TRUE(Has(heard[0], "Головне меню\n")) << heard[0];
  EXPECT_TRUE(Has(heard[0], "Вихід із програми.")) << heard[0];
  EXPECT_TRUE(Has(heard[0], "Знайомство зі словником, навчання., 1 з 5")) << heard[0];
  // A move reads the new item alone.
  EXPECT_EQ(heard[1], "Практика, перевірка знань, клавіатурний тренінг., 2 з 5");
  EXPECT_EQ(heard[2], "Вихід із програми., 5 з 5");
  EXPECT_EQ(heard[3], "Інформація про програму та авторські права., 4 з 5");
}

TEST(ScreenReading, AboutWindowAndWordListPages) {
  Listened l;
  std::vector<std::string> heard;
  auto keep = [&](pc::Machine&) { heard.push_back(l.Last()); };
  l.host().Then(keep).Press(Key::F1).Then(keep).Press(Key::Enter).Then(keep);
  l.host().Press(Key::Up).Press(Key::Up).Press(Key::Up).Press(Key::Enter).Then(keep);
  l.host().Press(Key::PageDown).Then(keep).Press(Key::End).Then(keep);
  l.Run();
  ASSERT_EQ(heard.size(), 6u);
  // The about window's own texts, its Latin i read as the Cyrillic one.
  EXPECT_TRUE(Has(heard[1], "Інформація\n")) << heard[1];
  EXPECT_TRUE(Has(heard[1], "Tobix 1.09g Freeware version Словник: 169 слів")) << heard[1];
  // Back in the menu, on item 4.
  EXPECT_EQ(heard[2], "Інформація про програму та авторські права., 4 з 5");
  // The list: its title, every pair of the page, the page's number.
  EXPECT_TRUE(Has(heard[3], "Ці слова треба запам'ятати:")) << heard[3];
  for (uint16_t entry = 1; entry <= 8; ++entry)
    EXPECT_TRUE(Has(heard[3], English(entry) + " - " + Ukrainian(entry))) << entry << "\n" << heard[3];
  EXPECT_TRUE(heard[3].ends_with("сторінка 1 з 24")) << heard[3];
  // A page further: its pairs (the last of the page before comes first again).
  EXPECT_TRUE(heard[4].starts_with(English(8) + " - " + Ukrainian(8))) << heard[4];
  EXPECT_TRUE(Has(heard[4], English(15) + " - " + Ukrainian(15))) << heard[4];
  EXPECT_FALSE(Has(heard[4], English(7) + " - ")) << heard[4];
  EXPECT_TRUE(heard[4].ends_with("сторінка 2 з 24")) << heard[4];
  EXPECT_TRUE(Has(heard[5], English(169) + " - " + Ukrainian(169))) << heard[5];
  EXPECT_TRUE(heard[5].ends_with("сторінка 24 з 24")) << heard[5];
}

TEST(ScreenReading, PracticeQuestionsAnswersAndHints) {
  Listened l;
  struct Heard {
    std::string text;
    uint16_t word;
  };
  std::vector<Heard> heard;
  auto keep = [&](pc::Machine&) { heard.push_back({l.Last(), CurrentWord}); };
  uint16_t wrong_word = 0;
  l.host().Press(Key::Down).Press(Key::Enter).Then(keep);
  // A right answer, typed from the word on the screen.
  l.host().Then([&](pc::Machine& m) {
    for (char c : English(CurrentWord)) m.PushKey(pc::Typed(static_cast<uint8_t>(c)));
    m.PushKey(pc::Press(Key::Enter));
  });
  l.host().Then(keep);
  // A wrong one.
  l.host().Then([&](pc::Machine&) { wrong_word = CurrentWord; }).Type("zzz").Press(Key::Enter).Then(keep);
  // One letter typed: the page's field echoes it, the narrator keeps still.
  l.host().Type("q").Then(keep);
  // The hint fills in the word: that is read.
  l.host().Press(Key::F1, false, true).Then(keep).Press(Key::Enter).Then(keep);
  l.Run();
  ASSERT_EQ(heard.size(), 6u);
  EXPECT_TRUE(Has(heard[0].text, "Практика")) << heard[0].text;
  EXPECT_TRUE(Has(heard[0].text, "Перекладіть на англійську мову слово '" + Ukrainian(heard[0].word) + "'."))
      << heard[0].text;
  EXPECT_TRUE(heard[1].text.starts_with("Правильно:\n")) << heard[1].text;
  EXPECT_TRUE(Has(heard[1].text, "'" + Ukrainian(heard[1].word) + "'")) << heard[1].text;
  EXPECT_TRUE(heard[2].text.starts_with("Помилково:\nБула помилка в слові: " + Ukrainian(wrong_word) + " (" +
                                        English(wrong_word) + ", а не 'zzz')"))
      << heard[2].text;
  EXPECT_TRUE(Has(heard[2].text, "'" + Ukrainian(heard[2].word) + "'")) << heard[2].text;
  EXPECT_EQ(heard[3].text, heard[2].text) << "one typed letter said nothing new";
  EXPECT_EQ(heard[4].text, English(heard[4].word));
  EXPECT_TRUE(heard[5].text.starts_with("Правильно:\nПідказок:\n")) << heard[5].text;
}

// The line being edited as a host mirrors it, at each step of typing, and a
// hint that completes a word one letter short of it is read out all the same.
TEST(ScreenReading, EditedFieldFollowsTheAnswerLine) {
  Listened l;
  std::vector<pc::EditedField> seen;
  std::string word, hint_said;
  auto keep = [&](pc::Machine& m) { seen.push_back(pc::ReadEditedField(m)); };
  l.host().Then(keep).Press(Key::Down).Press(Key::Enter).Then(keep);
  l.host().Type("ab").Then(keep).Type("я").Then(keep).Press(Key::Left).Then(keep).Press(Key::Home).Then(keep);
  l.host().Press(Key::End).Then(keep).Press(Key::Backspace).Then(keep).Type(" ").Then(keep);
  l.host().Press(Key::Enter).Then(keep);  // a wrong answer: the next question's line is empty
  l.host().Then([&](pc::Machine& m) {
    word = English(CurrentWord);
    for (char c : word.substr(0, word.size() - 1)) m.PushKey(pc::Typed(static_cast<uint8_t>(c)));
  });
  l.host().Then(keep).Press(Key::F1, false, true).Then([&](pc::Machine& m) {
    hint_said = l.Last();
    keep(m);
  });
  l.host().Press(Key::Escape).Then(keep);  // the results window
  l.Run();
  // clang-format off
  const std::vector<pc::EditedField> expected = {
      {false, "", 0},    {true, "", 0},     {true, "ab", 2},    {true, "abя", 3}, {true, "abя", 2},
      {true, "abя", 0},  {true, "abя", 3},  {true, "ab", 2},    {true, "ab ", 3}, {true, "", 0},
      {true, word.substr(0, word.size() - 1), static_cast<int>(word.size()) - 1},
      {true, word, static_cast<int>(word.size())},               {false, "", 0},
  };
  // clang-format on
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].shown, expected[i].shown) << "step " << i;
    EXPECT_EQ(seen[i].text, expected[i].text) << "step " << i;
    EXPECT_EQ(seen[i].caret, expected[i].caret) << "step " << i;
  }
  EXPECT_EQ(hint_said, word);
}

TEST(ScreenReading, TestQuestionAndTheBannerOfBigLettersReadAsTheirWord) {
  Listened l;
  std::vector<std::string> heard;
  auto keep = [&](pc::Machine&) { heard.push_back(l.Last()); };
  l.host().Press(Key::Down).Press(Key::Down).Press(Key::Enter).Then(keep).Press(Key::Escape).Then(keep);
  l.Run();
  ASSERT_EQ(heard.size(), 2u);
  const std::string asked = "Контрольна робота\nПерекладіть на англійську мову слово '";
  ASSERT_TRUE(heard[0].starts_with(asked)) << heard[0];
  const std::string word = heard[0].substr(asked.size(), heard[0].find("'.\n") - asked.size());
  bool known = false;
  for (uint16_t entry = 1; entry <= WordCount; ++entry) known = known || Ukrainian(entry) == word;
  EXPECT_TRUE(known) << word;
  EXPECT_TRUE(heard[0].ends_with("'.\nAlt+F10 - повернути останнє слово Esc - ганебне тікання")) << heard[0];
  EXPECT_EQ(heard[1], "ГАНЬБА!!");
}

// Windows that wait for one key, each read whole when it opens.
TEST(ScreenReading, NoticesAreReadWhole) {
  struct Case {
    const char* what;
    void (*show)();
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"message box", [] { ShowMessageBox("Файл не знайдено"_cp); }, {"Error:", "Файл не знайдено", "Ok"}},
      {"results",
       [] { ShowResults(10, 3); },
       {"Результати", "Запроваджено слів: 10", "Зроблено помилок : 3", "Рекомендація"}},
      {"congratulation",
       ShowReward,
       {"Поздоровляю", "Тепер ви знаєте 169 нових слів!", "Esc - повернення в головне меню."}},
  };
  for (const Case& c : cases) {
    VirtualPc pc;
    pc::ScreenNarrator narrator;
    std::string said;
    pc.host.Then([&](pc::Machine& m) { said = narrator.Follow(m); }).Press(Key::Escape);
    // On the background, as the program has it when these open.
    pc::RunUntilEnd([&] {
      StartConsole();
      InitScreen();
      ResetFullWindow();
      CurrentAttribute = 0x87;
      ClearWindow();
      SaveScreen();
      c.show();
    });
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(said, line)) << c.what << ": " << line << "\n" << said;
  }
}

TEST(ScreenReading, ReadableTextLeavesOutFramesShadowsAndBackground) {
  VirtualPc pc;
  std::vector<pc::ScreenBox> windows;
  std::vector<std::string> rows;
  std::string all;
  pc.host.Then([&](pc::Machine& m) {
    windows = pc::FindWindows(m);
    rows = pc::ReadableRows(m);
    pc::ScreenNarrator narrator;
    all = narrator.ReadAll(m);
  });
  EXPECT_THROW(pc::RunUntilEnd([] { RunProgram(); }), pc::ScriptExhausted);
  // The title window and the main menu window, as their frames lie.
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0], (pc::ScreenBox{38, 2, 73, 5}));
  EXPECT_EQ(windows[1], (pc::ScreenBox{6, 10, 71, 21}));
  ASSERT_EQ(rows.size(), 25u);
  // The background's caption is no text; the frames and shadows neither.
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[24], "");
  EXPECT_EQ(rows[3], "Навчання англійському,");
  EXPECT_EQ(rows[10], "Головне меню");
  EXPECT_EQ(rows[12], "Знайомство зі словником, навчання.");
  // Every window, top first, then the highlighted item.
  EXPECT_EQ(all.find("Навчання англійському,\nпоповнення словникового запасу.\nГоловне меню\n"), 0u) << all;
  EXPECT_TRUE(all.ends_with("Вихід із програми.\nЗнайомство зі словником, навчання., 1 з 5")) << all;
}

}  // namespace
