#include "practice/answer_line.h"

#include <algorithm>

#include "practice/results_window.h"
#include "practice/score_counters.h"
#include "screen/console.h"
#include "screen/input_helpers.h"
#include "screen/pc_services.h"
#include "screen/reading_position.h"
#include "screen/screen_setup.h"
#include "shell/main_program.h"
#include "words/dictionary_window.h"
#include "words/word_browser.h"
#include "words/word_list.h"

uint8_t CanReturnLastWord = 0;
const CountedString ReturnMarker = CountedString::FromBytes("\x07");

namespace {

constexpr uint8_t kEditCapacity = 80;

// The field of the ReadAnswer call in progress. RedrawAnswerField takes no
// arguments, so the state of the call lives here; every call starts it anew.
struct AnswerField {
  CountedString edit_text;   // capacity kEditCapacity
  uint8_t start_column = 1;  // window-relative column where the text begins
  uint8_t field_row = 1;     // window-relative row of the field
  uint8_t edit_column = 1;   // window-relative column of the text cursor
  int text_limit = 0;        // a character is added while the length is at most this
};

AnswerField Field;

// SavedScreenA of the caller, kept while the dictionary window or the word
// list browser fills SavedScreenA with the screen under itself.
ScreenImage CallerScreen{};

// Key codes: the second code of an extended key, and the codes that the
// mouse is turned into.
namespace code {
constexpr uint8_t kExtended = 0x00;
constexpr uint8_t kNoKey = 0x01;  // nothing typed: look at the mouse
constexpr uint8_t kAltX = 0x2D;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDelete = 0x53;
constexpr uint8_t kShiftF3 = 0x56;
constexpr uint8_t kCtrlF1 = 0x5E;
constexpr uint8_t kCtrlF3 = 0x60;
constexpr uint8_t kAltF3 = 0x6A;
constexpr uint8_t kAltF10 = 0x71;
// Characters.
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kCtrlEnter = 0x0A;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kSpace = 0x20;
}  // namespace code

// A left click released on screen rows 1..6 gives up the answer.
constexpr uint8_t kGiveUpRows = 6;

uint8_t TextEndColumn() { return static_cast<uint8_t>(Field.start_column + Field.edit_text.length); }
// 0-based position in edit_text of the character under the cursor.
size_t CursorIndex() { return static_cast<size_t>(Field.edit_column - Field.start_column); }

void InsertCharacter(uint8_t character) {
  CountedString& text = Field.edit_text;
  if (text.length > Field.text_limit || text.length >= kEditCapacity) return;  // dropped silently
  size_t at = CursorIndex();
  for (size_t i = text.length; i > at; --i) text.chars[i] = text.chars[i - 1];
  text.chars[at] = character;
  ++text.length;
  ++Field.edit_column;
  RedrawAnswerField();
}

void RemoveCharacter(size_t at) {
  CountedString& text = Field.edit_text;
  for (size_t i = at; i + 1 < text.length; ++i) text.chars[i] = text.chars[i + 1];
  --text.length;
  text.chars[text.length] = 0;
}

// The English word of the word being asked, in place of whatever was typed.
void TakeHint() {
  const CountedString& word = CurrentWord <= WordCount ? WordList[CurrentWord].English : WordList[0].English;
  Field.edit_text = CutTo(word, kEditCapacity);
  Field.edit_column = TextEndColumn();
  MarkFieldFilled();
  RedrawAnswerField();
  ++HintsTaken;
  SayEnglish(word.Bytes());
}

void ShowResultsSoFar() {
  uint8_t attribute = CurrentAttribute;
  TextWindowRect window = TextWindow;
  HideMouse();
  HideCursor();
  ShowResults(WordsAsked, WrongAnswers);
  HideMouse();
  CurrentAttribute = attribute;
  TextWindow = window;
  ShowCursor();
  ShowMouse();
}

// The dictionary window or the word list browser, nested over the question
// and the field: they are taken down from a SavedScreenA that holds this
// screen, and the caller's SavedScreenA is back when they have closed.
void OpenNestedListWindow(void (*open_window)()) {
  uint8_t attribute = CurrentAttribute;
  TextWindowRect window = TextWindow;
  HideMouse();
  HideCursor();
  CallerScreen = SavedScreenA;
  SaveScreen();
  open_window();
  SavedScreenA = CallerScreen;
  HideMouse();
  CurrentAttribute = attribute;
  TextWindow = window;
  ShowCursor();
  ShowMouse();
}

// Turns a click into a key code: a right click is F1, a left click released
// on the top rows Alt+X; the pointer shape tells which button is held.
uint8_t CodeFromMouse(uint8_t code) {
  PollMouse();
  if (MouseRightDown != 0) {
    SetQuestionPointer();
    while (MouseRightDown != 0) PollMouse();
    SetNormalPointer();
    code = code::kF1;
  }
  if (MouseLeftDown != 0) {
    SetCheckPointer();
    while (MouseLeftDown != 0) PollMouse();
    SetNormalPointer();
    if (MouseRow < kGiveUpRows) code = code::kAltX;
  }
  return code;
}

// Tells the hosts where the line being edited is, until the call returns.
struct ReadingFieldShown {
  ReadingFieldShown() {
    const int column = TextWindow.left + Field.start_column - 1;
    const int row = TextWindow.top + Field.field_row - 1;
    SetReadingField(static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                    static_cast<uint8_t>(std::max(TextWindow.right - column + 1, 0)));
  }
  ~ReadingFieldShown() { SetReadingField(1, 1, 0); }
  ReadingFieldShown(const ReadingFieldShown&) = delete;
  ReadingFieldShown& operator=(const ReadingFieldShown&) = delete;
};

}  // namespace

void ResetAnswerLineState() {
  CanReturnLastWord = 0;
  Field = AnswerField{};
  ClearScreenImage(CallerScreen);
}

void RedrawAnswerField() {
  HideMouse();
  HideCursor();
  MoveCursor(Field.start_column, Field.field_row);
  WriteText(Field.edit_text);
  ClearToLineEnd();
  MoveCursor(Field.edit_column, Field.field_row);
  ShowCursor();
  ShowMouse();
}

CountedString ReadAnswer(const CountedString& initial_text) {
  Field = AnswerField{};
  Field.start_column = CursorColumn();
  Field.field_row = CursorRow();
  Field.edit_text = CutTo(initial_text, kEditCapacity);
  Field.edit_column = TextEndColumn();
  Field.text_limit = TextWindow.right - TextWindow.left - 1;  // the window's width less 2
  const ReadingFieldShown shown;
  ShowCursor();
  ShowMouse();
  RedrawAnswerField();

  for (;;) {
    uint8_t key = code::kNoKey;
    if (KeyWaiting()) key = ReadKeyChar();
    else PollMouse();

    if (key > code::kNoKey) {
      if (key == code::kTab) key = code::kSpace;
      if (key == code::kCtrlEnter) {
        if (!TestRunning) TakeHint();
      } else if (key == code::kEscape) {
        HideMouse();
        return {};
      } else if (key == code::kEnter) {
        return Field.edit_text;
      } else if (key == code::kBackspace) {
        if (Field.edit_column > Field.start_column) {
          RemoveCharacter(CursorIndex() - 1);
          --Field.edit_column;
          RedrawAnswerField();
        }
      } else if (key >= code::kSpace) {
        InsertCharacter(key);
      }
      // Every other control code is ignored.
      continue;
    }

    if (key == code::kExtended) key = ReadKeyChar();
    if (key == code::kNoKey) key = CodeFromMouse(key);

    switch (key) {
      case code::kHome: Field.edit_column = Field.start_column; break;
      case code::kEnd: Field.edit_column = TextEndColumn(); break;
      case code::kLeft:
        if (Field.edit_column > Field.start_column) --Field.edit_column;
        break;
      case code::kAltX: HideMouse(); return {};
      case code::kF1: ShowResultsSoFar(); break;
      case code::kF3:
        if (!TestRunning) OpenNestedListWindow(LookUpWords);
        break;
      case code::kShiftF3:
      case code::kCtrlF3:
      case code::kAltF3:
        if (!TestRunning) OpenNestedListWindow(BrowseWords);
        break;
      case code::kAltF10:
        if (TestRunning && WordsAsked > 0 && CanReturnLastWord != 0) {
          Beep();
          HideMouse();
          return ReturnMarker;
        }
        break;
      case code::kCtrlF1:
        if (!TestRunning) TakeHint();
        break;
      case code::kRight:
        if (Field.edit_column < TextEndColumn()) ++Field.edit_column;
        break;
      case code::kDelete:
        if (Field.edit_column < TextEndColumn()) {
          RemoveCharacter(CursorIndex());
          RedrawAnswerField();
        }
        break;
      default: break;  // no other key does anything here
    }
    MoveCursor(Field.edit_column, Field.field_row);
  }
}
