// The English words the program says through the platform's voice: which
// words, when, and that a voice changes nothing on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/keys.h"
#include "practice/practice_mode.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/pc_services.h"
#include "screen/screen_setup.h"
#include "support/fixture.h"
#include "words/dictionary_window.h"
#include "words/word_browser.h"
#include "words/word_list.h"

namespace {

using pc::Key;
using pc::KeyEvent;
using Said = std::vector<std::string>;

std::string English(uint16_t word) { return WordList[word].English.Utf8(); }

// The English words of entries first..first+7 as one text, as a page says them.
std::string PageOf(const std::function<std::string(uint16_t)>& english, uint16_t first) {
  std::string text;
  for (uint16_t entry = first; entry < first + 8; ++entry) text += (entry > first ? ", " : "") + english(entry);
  return text;
}

// A fresh virtual PC with a patterned background in SavedScreenA, as the main
// menu leaves it; with a recorded voice or none.
class SpeechRun {
 public:
  explicit SpeechRun(bool with_voice) {
    StartConsole();
    InitScreen();
    ResetFullWindow();
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        TextFramePoke(CellOffset(column, row), static_cast<uint8_t>('a' + (row * 3 + column) % 26));
        TextFramePoke(CellOffset(column, row) + 1, 0x87);
      }
    SaveScreen();
    machine().SeedRandomWith(2024);
    if (with_voice) machine().SetSpeech(&voice);
    host().RecordFrames(true);
  }

  pc::HeadlessHost& host() { return pc_.host; }
  pc::Machine& machine() { return *pc_.machine; }

  // Keys pushed at the next wait for input, after a look at the machine.
  void AtNextWait(std::function<std::vector<KeyEvent>(pc::Machine&)> step) {
    host().Then([step = std::move(step)](pc::Machine& m) {
      for (const KeyEvent& key : step(m)) m.PushKey(key);
    });
  }

  pc::RecordedSpeech voice;

 private:
  VirtualPc pc_;
};

std::vector<KeyEvent> Typing(const std::string& text) {
  std::vector<KeyEvent> keys;
  for (char c : text) keys.push_back(pc::Typed(static_cast<uint8_t>(c)));
  keys.push_back(pc::Press(Key::Enter));
  return keys;
}

const KeyEvent kHint = pc::Press(Key::F1, false, true);
const KeyEvent kSpace = pc::Typed(' ');

// One practice: a right answer, a wrong one, a hint then Enter, the word
// list and the dictionary each with their page said, and the empty answer
// that ends it; the words asked are noted as they come.
void ScriptPractice(SpeechRun& run, std::vector<uint16_t>& asked, std::vector<size_t>& said_before) {
  auto note = [&](pc::Machine&) {
    asked.push_back(CurrentWord);
    said_before.push_back(run.voice.said().size());
  };
  run.AtNextWait([=](pc::Machine& m) mutable {
    note(m);
    return Typing(English(CurrentWord));
  });
  run.AtNextWait([=](pc::Machine& m) mutable {
    note(m);
    return Typing("zz");
  });
  run.AtNextWait([=](pc::Machine& m) mutable {
    note(m);
    return std::vector<KeyEvent>{kHint, pc::Press(Key::Enter)};
  });
  run.AtNextWait([=](pc::Machine& m) mutable {
    note(m);
    // The word list: the first page, then the next one; Esc back.
    return std::vector<KeyEvent>{pc::Press(Key::F3, true), kSpace, pc::Press(Key::PageDown), kSpace,
                                 pc::Press(Key::Escape)};
  });
  run.AtNextWait([](pc::Machine&) {
    // The dictionary: its first page, by Alt+D, whose code is Space's.
    return std::vector<KeyEvent>{pc::Press(Key::F3), pc::AltChar('d'), pc::Press(Key::Escape)};
  });
  run.AtNextWait([](pc::Machine&) { return std::vector<KeyEvent>{pc::Press(Key::Escape)}; });
  run.AtNextWait([](pc::Machine&) { return std::vector<KeyEvent>{kSpace}; });  // the results window
}

TEST(Speech, PracticeSaysTheRightWordAfterEachAnswerAndHintAndTheListsTheirPage) {
  SpeechRun run(true);
  std::vector<uint16_t> asked;
  std::vector<size_t> said_before;
  ScriptPractice(run, asked, said_before);
  RunPractice();
  ASSERT_EQ(run.host().StepsLeft(), 0u);
  ASSERT_EQ(asked.size(), 4u);

  std::vector<std::string> sorted_english;  // the dictionary's first page, by the Ukrainian words
  for (const char* ukrainian : {"автобус", "богато", "брудний", "будинок", "будь-ласка", "білка", "варення", "великий"})
    for (uint16_t word = 1; word <= WordCount; ++word)
      if (WordList[word].Ukrainian.Utf8() == ukrainian) sorted_english.push_back(English(word));
  ASSERT_EQ(sorted_english.size(), 8u);
  std::string dictionary_page;
  for (const std::string& word : sorted_english) dictionary_page += (dictionary_page.empty() ? "" : ", ") + word;

  const Said expected = {
      English(asked[0]),  // typed right
      English(asked[1]),  // typed wrong: its correction
      English(asked[2]),  // the hint
      English(asked[2]),  // and the answer after it
      PageOf(English, 1),
      PageOf(English, 8),
      dictionary_page,
  };
  EXPECT_EQ(run.voice.said(), expected);
  // Each word is said once its answer is given, before the next question
  // waits; the empty answer that ends the practice says nothing.
  EXPECT_EQ(said_before, (std::vector<size_t>{0, 1, 2, 4}));
}

TEST(Speech, AVoiceChangesNothingOnTheScreen) {
  std::vector<std::vector<pc::HeadlessHost::Frame>> frames;
  std::vector<uint64_t> ended_at;
  for (bool with_voice : {false, true}) {
    SpeechRun run(with_voice);
    std::vector<uint16_t> asked;
    std::vector<size_t> said_before;
    ScriptPractice(run, asked, said_before);
    RunPractice();
    ASSERT_EQ(run.host().StepsLeft(), 0u);
    EXPECT_EQ(run.voice.said().empty(), !with_voice);
    frames.push_back(run.host().frames());
    ended_at.push_back(run.host().now_ms());
  }
  EXPECT_EQ(ended_at[0], ended_at[1]) << "the same pace";
  ASSERT_EQ(frames[0].size(), frames[1].size());
  for (size_t i = 0; i < frames[0].size(); ++i) {
    EXPECT_EQ(frames[0][i].time_ms, frames[1][i].time_ms) << "frame " << i;
    EXPECT_TRUE(frames[0][i].text == frames[1][i].text) << "frame " << i;
  }
}

TEST(Speech, TheListKeySaysThePageInViewWithoutRedrawingIt) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;  // before the key that says the page
    uint16_t top_entry;
  };
  const Case cases[] = {
      {"opening", {}, 1},
      {"one line down", {pc::Press(Key::Down)}, 2},
      {"the last page", {pc::Press(Key::End)}, 162},
      {"back to the top", {pc::Press(Key::End), pc::Press(Key::Home)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeechRun run(true);
    std::vector<uint8_t> before(4000), after(4000);
    run.host().Then([&](pc::Machine& m) {
      for (const KeyEvent& key : c.keys) m.PushKey(key);
    });
    run.host().Then([&](pc::Machine& m) {
      m.CopyFromText(0, before.data(), before.size());
      m.PushKey(kSpace);
    });
    run.host().Then([&](pc::Machine& m) {
      m.CopyFromText(0, after.data(), after.size());
      m.PushKey(pc::Press(Key::Escape));
    });
    BrowseWords();
    EXPECT_EQ(run.voice.said(), (Said{PageOf(English, c.top_entry)}));
    EXPECT_EQ(before, after) << "the page stays as it was";
  }
}

}  // namespace
