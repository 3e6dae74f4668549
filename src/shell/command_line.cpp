/*
 * Acts on the program's own options and writes its text through DosWriteChar, so a listing needs
 * no window. ParseCommandLine either sets screen flags and returns, or hands over to a listing or
 * usage text after which the program ends. With "/cga /i10" both flags are set and the start-up
 * goes on.
 */
#include "shell/command_line.h"

#include "screen/console.h"
#include "screen/pc_services.h"
#include "words/word_list.h"

namespace {

constexpr uint8_t kListSeparator = 0xC4;  // the single horizontal line

// Only the argument is lowered, so the option must be passed in lower case.
bool EitherArgumentIs(const CountedString& option) {
  return LowerCase(ProgramArgument(1)) == option || LowerCase(ProgramArgument(2)) == option;
}

}  // namespace

void ConsoleWriteLine(const CountedString& text) {
  for (size_t i = 0; i < text.length; ++i) DosWriteChar(text.chars[i]);
  DosWriteChar(0x0D);
  DosWriteChar(0x0A);
}

void WriteUsageText() {
  ConsoleWriteLine("Tobix v"_cp + ProgramVersion + " - an English vocabulary tutor"_cp);
  ConsoleWriteLine({});
  ConsoleWriteLine("Command-line: Tobix [/cga] [/i10] [/dic]"_cp);
  ConsoleWriteLine({});
  // The e of "еnable" is the Cyrillic letter.
  ConsoleWriteLine(" /cga - еnable \"snow-checking\""_cp);
  ConsoleWriteLine(" /i10 - screen output via BIOS"_cp);
  ConsoleWriteLine(" /dic - show dictionary only"_cp);
  ConsoleWriteLine({});
}

void ListDictionary() {
  // The separator is a raw character code, wrapped as a string of length 1 so that + can join it.
  CountedString separator;
  separator.chars[0] = kListSeparator;
  separator.length = 1;
  for (uint16_t i = 1; i <= WordCount; ++i) ConsoleWriteLine(WordList[i].English + separator + WordList[i].Ukrainian);
  EndProgram(0);
}

void ParseCommandLine() {
  if (EitherArgumentIs("/cga"_cp)) SnowCheck = true;
  // "/i10" is the name the usage text gives this option; both are accepted.
  if (EitherArgumentIs("/i16"_cp) || EitherArgumentIs("/i10"_cp)) DirectVideoWrites = false;
  // This call does not return, so "/dic /?" gives the list and no usage text.
  if (EitherArgumentIs("/dic"_cp)) ListDictionary();
  if (ProgramArgument(1) == "/?"_cp || ProgramArgument(2) == "/?"_cp || ProgramArgument(1) == "-?"_cp) {
    WriteUsageText();
    EndProgram(0);
  }
}
