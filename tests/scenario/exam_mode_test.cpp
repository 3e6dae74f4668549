// The test: the opening, the typing stage with its return to the previous
// word, the choice stage, the gauge, and the three ends: given up (the
// banner), marked with the wrong typed answers listed, and marked at the
// top and rewarded.
//
// A scripted learner answers by reading each question off the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pc/cp1125.h"
#include "pc/keys.h"
#include "practice/answer_line.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "support/fixture.h"
#include "exam/reward_show.h"
#include "exam/exam_mode.h"
#include "words/word_list.h"

namespace {

namespace fs = std::filesystem;
using pc::Key;
using pc::KeyEvent;

constexpr uint16_t kStandStill = 134;  // стій спокійно: the longest line of the errors window

const CountedString kTypingPrompt = " Перекладіть на англійську мову слово '"_cp;
const CountedString kChoicePrompt = " Слово '"_cp;

// --- Reading the screen.

std::string Cells(const pc::Machine& m, int row, int from, int to) {
  std::string bytes;
  for (int column = from; column <= to; ++column) bytes.push_back(static_cast<char>(pc::CharAt(m, column, row)));
  return pc::Cp1125ToUtf8(bytes);
}

std::string ScreenDump(const pc::Machine& m) {
  std::string dump;
  for (const std::string& row : pc::ScreenText(m)) dump += row + "\n";
  return dump;
}

bool RowHas(const pc::Machine& m, int row, int column, const CountedString& text) {
  for (size_t i = 0; i < text.length; ++i)
    if (pc::CharAt(m, column + static_cast<int>(i), row) != text.chars[i]) return false;
  return true;
}

// The text written in a colour of its own (not 70h) from the column on.
CountedString ColouredText(const pc::Machine& m, int row, int column) {
  CountedString text;
  for (; column <= 80 && pc::AttributeAt(m, column, row) != 0x70; ++column)
    text.chars[text.length++] = pc::CharAt(m, column, row);
  return text;
}

// The cells of a row between two columns without the blanks around them.
CountedString TrimmedText(const pc::Machine& m, int row, int from, int to) {
  while (from <= to && pc::CharAt(m, from, row) == ' ') ++from;
  while (to >= from && pc::CharAt(m, to, row) == ' ') --to;
  CountedString text;
  for (int column = from; column <= to; ++column) text.chars[text.length++] = pc::CharAt(m, column, row);
  return text;
}

uint16_t WordWithUkrainian(const CountedString& text) {
  for (uint16_t i = 1; i <= WordCount; ++i)
    if (WordList[i].Ukrainian == text) return i;
  return 0;
}

uint16_t WordWithEnglish(const CountedString& text) {
  for (uint16_t i = 1; i <= WordCount; ++i)
    if (WordList[i].English == text) return i;
  return 0;
}

// Filled cells of the gauge on row 4, columns 9..50.
int GaugeCells(const pc::Machine& m) {
  int filled = 0;
  for (int column = 9; column <= 50; ++column) filled += pc::CharAt(m, column, 4) == ' ';
  return filled;
}

// --- Keys.

std::vector<KeyEvent> Typing(const std::string& ascii) {
  std::vector<KeyEvent> keys;
  for (char c : ascii) keys.push_back(pc::Typed(static_cast<uint8_t>(c)));
  keys.push_back(pc::Press(Key::Enter));
  return keys;
}

std::vector<KeyEvent> RightAnswer(uint16_t word) { return Typing(WordList[word].English.Utf8()); }

std::vector<KeyEvent> Choosing(int item) {
  std::vector<KeyEvent> keys{pc::Press(Key::Home)};
  for (int i = 1; i < item; ++i) keys.push_back(pc::Press(Key::Down));
  keys.push_back(pc::Press(Key::Enter));
  return keys;
}

const KeyEvent kAltF10 = pc::Press(Key::F10, false, false, true);

// --- The learner.

using Keys = std::vector<KeyEvent>;

// A learner at the keyboard: at every wait for input it looks at the screen
// and answers what it shows, as its policies say (right answers and Enter
// unless they say otherwise), and notes what it was asked. It never answers
// the same screen twice in a row: a second wait on a screen already answered
// (the program polling on between two windows) is left alone, so a policy
// that expects a key to be refused presses the keys that follow it at once.
class Learner {
 public:
  struct Visit {
    uint16_t word;
    int gauge_cells;
    int32_t asked;
    int32_t wrong;
  };
  std::function<Keys(int visit, uint16_t word, pc::Machine& m)> typing;
  std::function<Keys(int visit, uint16_t word, int right_item)> choosing;
  std::function<Keys(pc::Machine& m)> marking, errors, banner, congratulation, picture;

  std::vector<Visit> typed;
  std::vector<Visit> chosen;
  std::vector<std::string> windows;  // the other screens answered, in order

  // The learner answers at every wait through the keyboard buffer; a wait
  // it leaves unanswered ends the scenario.
  void Watch(pc::HeadlessHost& host) {
    host.SetInputWaitObserver([this](pc::Machine& m) { Respond(m); });
  }

 private:
  void Respond(pc::Machine& m) {
    if (m.PendingKeys() > 0) return;
    std::vector<uint8_t> screen(8000);
    m.CopyFromText(0, screen.data(), screen.size());
    if (m.InGraphicsMode()) screen.insert(screen.end(), m.Graphics().begin(), m.Graphics().end());
    if (screen == last_screen_) return;
    last_screen_ = screen;

    Keys keys;
    if (m.InGraphicsMode()) {
      keys = Window("picture", picture, pc::Typed(' '), m);
    } else if (RowHas(m, 15, 8, kTypingPrompt)) {
      uint16_t word = WordWithUkrainian(ColouredText(m, 15, 8 + kTypingPrompt.length));
      ASSERT_NE(word, 0) << ScreenDump(m);
      typed.push_back({word, GaugeCells(m), WordsAsked, WrongAnswers});
      keys = typing ? typing(static_cast<int>(typed.size()), word, m) : RightAnswer(word);
    } else if (RowHas(m, 10, 23, kChoicePrompt)) {
      uint16_t word = WordWithEnglish(ColouredText(m, 10, 23 + kChoicePrompt.length));
      ASSERT_NE(word, 0) << ScreenDump(m);
      int right_item = 0;
      std::set<uint16_t> offered;
      for (int item = 1; item <= 11; ++item) {
        uint16_t translated = WordWithUkrainian(TrimmedText(m, 11 + item, 23, 62));
        EXPECT_NE(translated, 0) << "item " << item << "\n" << ScreenDump(m);
        offered.insert(translated);
        if (translated == word) right_item = item;
      }
      EXPECT_EQ(offered.size(), 11u) << "eleven different translations\n" << ScreenDump(m);
      ASSERT_NE(right_item, 0) << "the right translation is offered\n" << ScreenDump(m);
      chosen.push_back({word, GaugeCells(m), WordsAsked, WrongAnswers});
      keys = choosing ? choosing(static_cast<int>(chosen.size()), word, right_item) : Choosing(right_item);
    } else if (Cells(m, 13, 13, 58).find("Результати стануть відомі") != std::string::npos) {
      keys = Window("notice", nullptr, pc::Press(Key::Enter), m);
    } else if (Cells(m, 11, 17, 62).find("Результати контрольної роботи:") != std::string::npos) {
      keys = Window("marking", marking, pc::Press(Key::Enter), m);
    } else if (Cells(m, 8, 11, 70).find(" Помилки ") != std::string::npos) {
      keys = Window("errors", errors, pc::Press(Key::Enter), m);
    } else if (Cells(m, 9, 18, 63).find("ГГГГ   ААА") != std::string::npos) {
      keys = Window("banner", banner, pc::Press(Key::Enter), m);
    } else if (Cells(m, 13, 24, 34) == " сюрприз...") {
      keys = Window("congratulation", congratulation, pc::Press(Key::Escape), m);
    } else {
      ADD_FAILURE() << "nothing to answer on the screen\n" << ScreenDump(m);
      return;
    }
    for (const KeyEvent& key : keys) m.PushKey(key);
  }

  Keys Window(const char* name, const std::function<Keys(pc::Machine&)>& policy, KeyEvent otherwise,
              pc::Machine& m) {
    windows.push_back(name);
    return policy ? policy(m) : Keys{otherwise};
  }

  std::vector<uint8_t> last_screen_;
};

// --- One test on a fresh virtual PC, started from the main menu as the
// main loop starts it, with SavedScreenA holding the bare background.
class TestRun {
 public:
  TestRun() {
    StartConsole();
    InitScreen();
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('a' + (column * 5 + row) % 26));
        TextFramePoke(CellOffset(column, row) + 1, 0x87);
      }
    SaveScreen();
    background_ = SavedScreenA;
    // Where the title and main menu windows stand.
    for (int row = 2; row <= 23; ++row)
      for (int column = 4; column <= 78; ++column) TextFramePoke(CellOffset(column, row), '#');
    TestRunning = true;

    char pattern[] = "/tmp/tobix-test-XXXXXX";
    if (::mkdtemp(pattern)) directory_ = pattern;
    PictureDirectories = {directory_.string()};
  }
  ~TestRun() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  pc::HeadlessHost& host() { return pc_.host; }
  pc::Machine& machine() { return *pc_.machine; }
  Learner& learner() { return learner_; }

  // A picture file of one record in the only directory searched.
  void ProvidePicture() {
    std::ofstream out(directory_ / kPictureFileName, std::ios::binary);
    out << std::string(768, '\x15') << std::string(64000, '\x07');
  }

  // Runs the test with the learner at the keyboard after any steps already
  // scripted; it must return, not end the program.
  void Run() {
    learner_.Watch(host());
    std::optional<int> status = pc::RunUntilEnd(RunTest);
    ASSERT_FALSE(status.has_value()) << "the program ended with status " << *status;
  }

  void ExpectBackgroundRestored() {
    ScreenImage screen{};
    TextFrameCopyOut(0, screen.data(), screen.size());
    EXPECT_EQ(screen, background_) << ScreenDump(machine());
  }

 private:
  VirtualPc pc_;
  Learner learner_;
  ScreenImage background_{};
  fs::path directory_;
};

// The text of one frame's row.
std::string FrameRow(const pc::HeadlessHost::Frame& frame, int row) {
  std::string bytes;
  for (int column = 1; column <= 80; ++column) bytes.push_back(static_cast<char>(frame.text[CellOffset(column, row)]));
  return pc::Cp1125ToUtf8(bytes);
}

// The time of the first frame whose row holds the text, or -1.
int64_t FirstFrameWith(const pc::HeadlessHost& host, int row, const std::string& text) {
  for (const pc::HeadlessHost::Frame& frame : host.frames())
    if (FrameRow(frame, row).find(text) != std::string::npos) return static_cast<int64_t>(frame.time_ms);
  return -1;
}

Keys Followed(Keys keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

const std::vector<std::string> kBannerOnly = {"banner"};

TEST(TestMode, OpeningPausesThenTheFirstWordWithAnEmptyGauge) {
  TestRun run;
  run.host().RecordFrames(true);
  run.host().After(1000).Press(Key::Escape);  // during the opening: dropped, or the test would end at once
  uint64_t first_question_ms = 0;
  run.learner().typing = [&](int visit, uint16_t word, pc::Machine& m) -> Keys {
    EXPECT_EQ(visit, 1);
    first_question_ms = run.host().now_ms();
    EXPECT_EQ(Cells(m, 3, 8, 51), " Контрольна робота по англійській мові.     ");
    EXPECT_EQ(pc::AttributeAt(m, 8, 3), 0x2F);
    EXPECT_EQ(pc::CharAt(m, 7, 2), 0xDA) << "the heading box";
    for (int column = 9; column <= 50; ++column) {
      EXPECT_EQ(pc::CharAt(m, column, 4), 0xB0) << "column " << column;
      EXPECT_EQ(pc::AttributeAt(m, column, 4), 0x2F) << "column " << column;
    }
    EXPECT_NE(Cells(m, 13, 4, 75).find(" Контрольна робота "), std::string::npos);
    int word_column = 8 + kTypingPrompt.length;
    uint8_t colour = pc::AttributeAt(m, word_column, 15);
    EXPECT_TRUE(colour >= 0x79 && colour <= 0x7E) << "a light colour on grey: " << int{colour};
    EXPECT_TRUE(RowHas(m, 15, word_column + WordList[word].Ukrainian.length, "'."_cp));
    EXPECT_EQ(pc::AttributeAt(m, word_column + WordList[word].Ukrainian.length, 15), 0x70);
    EXPECT_EQ(Cells(m, 19, 9, 70), "Alt+F10 - повернути останнє слово        Esc - ганебне тікання");
    EXPECT_EQ(pc::AttributeAt(m, 9, 19), 0x70);
    for (int column = 9; column <= 70; ++column) {
      EXPECT_EQ(pc::CharAt(m, column, 17), ' ');
      EXPECT_EQ(pc::AttributeAt(m, column, 17), 0x30);
    }
    EXPECT_EQ(m.CursorRow(), 16);
    EXPECT_EQ(m.CursorColumn(), 8);
    EXPECT_EQ(WordsAsked, 0);
    EXPECT_EQ(WrongAnswers, 0);
    EXPECT_EQ(HintsTaken, 0);
    return {kAltF10, pc::Press(Key::Escape)};  // Alt+F10 refused: no word answered yet
  };
  run.Run();

  // The notice stands for 2000 ms, the bare screen for 1100 ms, the heading
  // box for 3400 ms before the first word; the animations add a little.
  int64_t notice_ms = FirstFrameWith(run.host(), 12, "Тихше, почалась контрольна!");
  int64_t heading_ms = FirstFrameWith(run.host(), 3, "Контрольна робота по англійській мові.");
  ASSERT_GE(notice_ms, 0);
  ASSERT_GE(heading_ms, 0);
  EXPECT_GE(heading_ms - notice_ms, 3100);
  EXPECT_LE(heading_ms - notice_ms, 3300);
  EXPECT_GE(static_cast<int64_t>(first_question_ms) - heading_ms, 3400);
  EXPECT_LE(static_cast<int64_t>(first_question_ms) - heading_ms, 3800);

  EXPECT_EQ(run.host().bells(), 0) << "the refused Alt+F10 is silent";
  EXPECT_EQ(run.learner().windows, kBannerOnly) << "the banner and no mark";
  EXPECT_EQ(WordsAsked, 1);
  EXPECT_EQ(WrongAnswers, 1) << "the empty answer counts";
  EXPECT_FALSE(ScreenNeedsRebuild);
  run.ExpectBackgroundRestored();
}

TEST(TestMode, LeavingBeforeTheLastTypedWordShowsTheBannerAndGivesNoMark) {
  struct Case {
    const char* name;
    int leave_at;  // the words before it are answered right
    Keys keys;     // none: a left click on the heading
  };
  const Case cases[] = {
      {"Esc at the first word", 1, {pc::Press(Key::Escape)}},
      {"Alt+X at the first word", 1, {pc::AltChar('x')}},
      {"a left click on the heading at the first word", 1, {}},
      {"Enter on an empty field at word 167", 167, {pc::Press(Key::Enter)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRun run;
    if (c.keys.empty()) run.host().Click(20, 2);  // delivered at the first wait for input
    run.learner().typing = [&c](int visit, uint16_t word, pc::Machine&) -> Keys {
      return visit == c.leave_at ? c.keys : RightAnswer(word);
    };
    run.Run();
    EXPECT_EQ(static_cast<int>(run.learner().typed.size()), c.leave_at);
    EXPECT_EQ(run.learner().windows, kBannerOnly);
    EXPECT_EQ(WordsAsked, c.leave_at);
    EXPECT_EQ(WrongAnswers, 1);
    EXPECT_FALSE(ScreenNeedsRebuild);
    EXPECT_TRUE(run.machine().MouseShown());
    run.ExpectBackgroundRestored();
  }
}

TEST(TestMode, SaysNoWordWhateverTheLearnerDoes) {
  TestRun run;
  pc::RecordedSpeech voice;
  run.machine().SetSpeech(&voice);
  run.learner().typing = [](int visit, uint16_t word, pc::Machine&) -> Keys {
    // The keys that say a word in practice are refused here.
    Keys asked_for_help = {pc::Press(Key::F1, false, true), pc::CtrlChar('j'), pc::Press(Key::F3),
                           pc::Press(Key::F3, true)};
    return Followed(asked_for_help, visit % 3 == 0 ? Typing("zz") : RightAnswer(word));
  };
  run.learner().choosing = [](int visit, uint16_t, int right_item) -> Keys {
    return Choosing(visit % 5 == 0 ? right_item % 11 + 1 : right_item);
  };
  run.Run();
  EXPECT_EQ(run.learner().typed.size(), 168u);
  EXPECT_EQ(run.learner().chosen.size(), 169u);
  EXPECT_EQ(voice.said(), std::vector<std::string>{});
}

TEST(TestMode, ReturnToThePreviousWordOnceAndNotTwiceInARow) {
  TestRun run;
  uint16_t first_word = 0, third_word = 0;
  run.learner().typing = [&](int visit, uint16_t word, pc::Machine& m) -> Keys {
    switch (visit) {
      case 1:
        first_word = word;
        return Typing("Wrong");
      case 2:
        EXPECT_EQ(WordsAsked, 1);
        EXPECT_EQ(WrongAnswers, 1);
        EXPECT_NE(word, first_word);
        return {kAltF10};  // accepted
      case 3:
        EXPECT_EQ(run.host().bells(), 1) << "the return beeps";
        EXPECT_EQ(word, first_word) << "the previous word asked again";
        EXPECT_EQ(Cells(m, 17, 9, 14), "Wrong ") << "with its answer in the field";
        EXPECT_EQ(m.CursorColumn(), 13) << "and the cursor after it";
        EXPECT_EQ(WordsAsked, 0);
        EXPECT_EQ(WrongAnswers, 0) << "the wrong answer taken back";
        // Refused (not twice in a row); then the right answer.
        return Followed(Followed({kAltF10}, Keys(5, pc::Press(Key::Backspace))), RightAnswer(word));
      case 4:
        EXPECT_EQ(run.host().bells(), 1);
        EXPECT_EQ(WordsAsked, 1);
        EXPECT_EQ(WrongAnswers, 0);
        // The draw found this word at its first try: still no return.
        EXPECT_EQ(CanReturnLastWord, 0);
        third_word = word;
        return Followed({kAltF10}, RightAnswer(word));
      case 5:
        EXPECT_EQ(run.host().bells(), 1);
        EXPECT_EQ(WordsAsked, 2) << "the Alt+F10 before was refused";
        return {kAltF10};  // from the word after, accepted again
      case 6:
        EXPECT_EQ(run.host().bells(), 2);
        EXPECT_EQ(word, third_word);
        EXPECT_EQ(Cells(m, 17, 9, 8 + WordList[word].English.length), WordList[word].English.Utf8());
        EXPECT_EQ(WordsAsked, 1);
        EXPECT_EQ(WrongAnswers, 0) << "a right answer taken back leaves the wrong ones alone";
        return {pc::Press(Key::Escape)};
      default:
        ADD_FAILURE() << "visit " << visit;
        return {pc::Press(Key::Escape)};
    }
  };
  run.Run();
  EXPECT_EQ(run.learner().typed.size(), 6u);
  EXPECT_EQ(run.learner().windows, kBannerOnly);
  EXPECT_EQ(WordsAsked, 2);
  EXPECT_EQ(WrongAnswers, 1);
}

TEST(TestMode, APerfectTestEndsInTheTopMarkAndTheReward) {
  TestRun run;
  run.ProvidePicture();
  uint16_t returned_from = 0;
  run.learner().typing = [&](int visit, uint16_t word, pc::Machine& m) -> Keys {
    if (visit == 2) {
      returned_from = word;
      return {kAltF10};
    }
    if (visit == 3) {
      EXPECT_EQ(Cells(m, 17, 9, 8 + WordList[word].English.length), WordList[word].English.Utf8());
      return {pc::Press(Key::Enter)};  // the right answer is still in the field
    }
    return RightAnswer(word);
  };
  run.learner().choosing = [](int visit, uint16_t, int right_item) -> Keys {
    return visit == 1 ? Keys{pc::Press(Key::F1)} : Choosing(right_item);
  };
  run.learner().marking = [](pc::Machine& m) -> Keys {
    EXPECT_EQ(Cells(m, 14, 17, 38), " Ваша оцінка     : 5.0") << ScreenDump(m);
    return {pc::Press(Key::Enter)};
  };
  run.learner().congratulation = [](pc::Machine&) -> Keys { return {pc::Press(Key::Enter)}; };
  run.learner().picture = [](pc::Machine& m) -> Keys {
    EXPECT_EQ(m.Graphics()[12345], 0x07);
    EXPECT_EQ(m.Dac()[0], 0x15);
    return {pc::Typed(' ')};
  };
  run.Run();

  const std::vector<Learner::Visit>& typed = run.learner().typed;
  ASSERT_EQ(typed.size(), 170u) << "168 typed and a return";
  EXPECT_EQ(typed[0].gauge_cells, 0);
  std::set<uint16_t> answered;
  for (size_t i = 2; i < typed.size(); ++i) answered.insert(typed[i].word);
  EXPECT_EQ(answered.size(), 168u) << "168 different words typed";
  EXPECT_EQ(typed[2].word, typed[0].word);
  auto returned_word = [&](const Learner::Visit& v) { return v.word == returned_from; };
  EXPECT_TRUE(std::any_of(typed.begin() + 3, typed.end(), returned_word)) << "the word left by the return came again";

  const std::vector<Learner::Visit>& chosen = run.learner().chosen;
  ASSERT_EQ(chosen.size(), 170u) << "169 chosen and a help request";
  EXPECT_EQ(chosen[1].word, chosen[0].word) << "after the notice, the same word";
  std::set<uint16_t> asked;
  for (const Learner::Visit& v : chosen) asked.insert(v.word);
  EXPECT_EQ(asked.size(), 169u) << "every word chosen once";
  EXPECT_EQ(chosen.front().gauge_cells, 21);
  EXPECT_EQ(chosen.back().gauge_cells, 42);

  const std::vector<std::string> windows = {"notice", "marking", "congratulation", "picture"};
  EXPECT_EQ(run.learner().windows, windows) << "no errors window after the show";
  EXPECT_EQ(WordsAsked, 337);
  EXPECT_EQ(WrongAnswers, 0);
  EXPECT_EQ(HintsTaken, 0);
  EXPECT_TRUE(ScreenNeedsRebuild);
  EXPECT_FALSE(run.machine().InGraphicsMode());
  EXPECT_EQ(run.machine().VideoMode(), 0x03);
}

// What the errors window shows for a wrong typed answer.
std::string ErrorLine(uint16_t word, const std::string& typed) {
  std::string shown;
  for (char c : typed.substr(0, 10)) shown.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return std::string(" ") + WordList[word].Ukrainian.Utf8() + " - " + shown + " (правильно: " + WordList[word].English.Utf8() + ")";
}

std::string Padded(std::string text, size_t width) {
  size_t length = pc::Utf8ToCp1125(text).size();
  if (length < width) text.append(width - length, ' ');
  return text;
}

TEST(TestMode, WrongTypedAnswersAreListedAsFarAsTheScreenHolds) {
  TestRun run;
  std::vector<std::string> lines;
  run.learner().typing = [&](int, uint16_t word, pc::Machine&) -> Keys {
    if (lines.size() == 12 || word == kStandStill) return RightAnswer(word);
    std::string typed = "Oops" + WordList[word].English.Utf8();
    std::transform(typed.begin() + 4, typed.end(), typed.begin() + 4,
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    lines.push_back(ErrorLine(word, typed));
    return Typing(typed);
  };
  run.learner().marking = [](pc::Machine& m) -> Keys {
    EXPECT_EQ(Cells(m, 13, 17, 39), " Зроблено помилок: 12  ");
    return {pc::Press(Key::Enter)};
  };
  run.learner().errors = [&](pc::Machine& m) -> Keys {
    // The window at (12, 7, 52, 13): text area columns 15..66, rows 9..21,
    // the last of them its bottom border.
    EXPECT_EQ(Cells(m, 9, 15, 66), std::string(52, ' '));
    EXPECT_EQ(lines.size(), 12u);
    for (size_t k = 0; k < 11 && k < lines.size(); ++k) {
      int row = 10 + static_cast<int>(k);
      EXPECT_EQ(Cells(m, row, 15, 66), Padded(lines[k], 52)) << "line " << k + 1;
      EXPECT_EQ(pc::AttributeAt(m, 15, row), 0x30);
    }
    for (int column = 15; column <= 66; ++column) EXPECT_EQ(pc::CharAt(m, column, 21), 0xCD) << "column " << column;
    EXPECT_EQ(pc::AttributeAt(m, 14, 8), 0x3F);
    return {pc::Press(Key::Enter)};
  };
  run.Run();
  const std::vector<std::string> windows = {"marking", "errors"};
  EXPECT_EQ(run.learner().windows, windows);
  EXPECT_EQ(WordsAsked, 337);
  EXPECT_EQ(WrongAnswers, 12);
  EXPECT_FALSE(ScreenNeedsRebuild);
  run.ExpectBackgroundRestored();
}

TEST(TestMode, TheLongestLineFillsItsRowAndAnEmptyLastAnswerIsListed) {
  TestRun run;
  std::vector<std::string> lines;
  int stand_still_visit = 0;
  run.learner().typing = [&](int visit, uint16_t word, pc::Machine&) -> Keys {
    if (visit == 168) {
      lines.push_back(ErrorLine(word, ""));
      return Typing("");  // wrong, and not the end of the test
    }
    if (word == kStandStill) {
      stand_still_visit = visit;
      lines.push_back(ErrorLine(word, "QWERTYUIOPASDF"));
      return Typing("QWERTYUIOPASDF");
    }
    if (lines.size() == 1) {
      lines.push_back(ErrorLine(word, "Nope"));
      return Typing("Nope");
    }
    return RightAnswer(word);
  };
  run.learner().errors = [&](pc::Machine& m) -> Keys {
    EXPECT_GT(stand_still_visit, 0) << "this seed leaves " << WordList[kStandStill].English.Utf8() << " out";
    EXPECT_LT(stand_still_visit, 167);
    if (lines.size() != 3) {
      ADD_FAILURE() << lines.size() << " wrong answers";
      return {pc::Press(Key::Enter)};
    }
    EXPECT_EQ(pc::Utf8ToCp1125(lines[0]).size(), 52u);
    EXPECT_EQ(Cells(m, 10, 15, 66), lines[0]) << "fills the row";
    EXPECT_EQ(Cells(m, 11, 15, 66), std::string(52, ' ')) << "the wrap leaves a row out";
    EXPECT_EQ(Cells(m, 12, 15, 66), Padded(lines[1], 52));
    EXPECT_EQ(Cells(m, 13, 15, 66), Padded(lines[2], 52));
    EXPECT_NE(lines[2].find(" -  (правильно: "), std::string::npos);
    EXPECT_EQ(Cells(m, 14, 15, 66), std::string(52, ' '));
    return {pc::Press(Key::Enter)};
  };
  run.Run();
  const std::vector<std::string> windows = {"marking", "errors"};
  EXPECT_EQ(run.learner().windows, windows);
  EXPECT_EQ(WrongAnswers, 3);
}

TEST(TestGauge, OneCellForEightAnswersInTheColourOfTheWrongAnswers) {
  VirtualPc pc;
  StartConsole();
  InitScreen();
  struct Case {
    int32_t asked, wrong;
    int filled;
    uint8_t filled_attribute;
  };
  // clang-format off
  const Case cases[] = {
    // asked wrong filled attribute
    {    0,    0,     0,  0x00 },
    {    7,    0,     0,  0x00 },
    {    8,    0,     1,  0x00 },  // black with no wrong answer
    {  168,    1,    21,  0x10 },  // blue at the first
    {  168,    2,    21,  0x20 },
    {  200,    7,    25,  0x70 },
    {  336,    8,    42,  0x00 },  // black again at the eighth
    {  336,    9,    42,  0x10 },
    {  300,  250,    37,  0x20 },  // 250 still cycles
    {  336,  251,    42,  0x40 },  // red above 250
    {  337,  337,    42,  0x40 },
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.asked << " asked, " << c.wrong << " wrong");
    WordsAsked = c.asked;
    WrongAnswers = c.wrong;
    for (int column = 8; column <= 51; ++column) TextFramePoke(CellOffset(column, 4), '?');
    SetTextWindow(9, 17, 70, 17);
    CurrentAttribute = 0x30;
    DrawTestGauge();
    for (int column = 9; column <= 50; ++column) {
      bool filled = column < 9 + c.filled;
      EXPECT_EQ(pc::CharAt(*pc.machine, column, 4), filled ? 0x20 : 0xB0) << "column " << column;
      EXPECT_EQ(pc::AttributeAt(*pc.machine, column, 4), filled ? c.filled_attribute : 0x2F) << "column " << column;
    }
    EXPECT_EQ(pc::CharAt(*pc.machine, 8, 4), '?');
    EXPECT_EQ(pc::CharAt(*pc.machine, 51, 4), '?');
    EXPECT_EQ(CurrentAttribute, 0x30);
    EXPECT_EQ(TextWindow.left, 1);
    EXPECT_EQ(TextWindow.top, 1);
    EXPECT_EQ(TextWindow.right, 80);
    EXPECT_EQ(TextWindow.bottom, 25);
  }
}

}  // namespace
