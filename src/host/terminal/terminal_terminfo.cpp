// The terminfo side of the terminal host, apart from everything else:
// <term.h> defines a macro for every capability name.
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "host/terminal/terminal_frame.h"

#include <curses.h>
#include <term.h>

namespace pc {
namespace {

// tigetstr answers null for a capability the entry lacks and (char*)-1 for a name that is no
// string capability; neither may be read as a string.
bool Present(const char* s) { return s && s != reinterpret_cast<const char*>(-1); }

// Padding ("$<5>") is dropped: the strings are written raw, and terminals
// that need padding for them are long gone.
std::string WithoutPadding(const char* capability) {
  std::string out;
  if (!Present(capability)) return out;
  for (const char* p = capability; *p; ++p) {
    // Moving p to the '>' lets the loop's own step pass it: "ab$<5>c" gives "abc". A "$<" that is
    // never closed is not padding and is kept as it stands.
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>')) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string String(const char* name) { return WithoutPadding(tigetstr(const_cast<char*>(name))); }

// tigetflag gives -1 for a name that is no boolean capability, so only a result above 0 counts as
// set.
bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

}  // namespace

std::string ShownName(const std::string& name) {
  constexpr size_t kLongest = 64;
  if (name.size() <= kLongest) return name;
  // A cut that falls on a continuation byte moves back to the character's first byte: with a
  // three-byte character at bytes 63 to 65, name[64] is a continuation byte and 63 bytes are kept.
  size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
  return name.substr(0, cut) + "... (" + std::to_string(name.size()) + " bytes)";
}

bool TakesStringParameter(const std::string& capability) {
  // The bound leaves a byte after every '%' looked at; a lone '%' at the end is passed over.
  for (size_t i = 0; i + 1 < capability.size(); ++i) {
    if (capability[i] != '%') continue;
    size_t k = i + 1;
    // "%%" prints a percent sign. Both bytes are skipped, so that the 's' in "%%s" is not taken
    // for a conversion.
    if (capability[k] == '%') {
      i = k;
      continue;
    }
    if (capability[k] == 'l') return true;  // the length of a string
    // An output conversion: %[[:]flags][width[.precision]]conversion.
    if (capability[k] == ':') ++k;
    while (k < capability.size() && std::strchr("-+# ", capability[k])) ++k;
    while (k < capability.size() && ((capability[k] >= '0' && capability[k] <= '9') || capability[k] == '.')) ++k;
    // In "%:-5s" the colon, the flag and the width have been stepped over by now, and k stands on
    // the 's'.
    if (k < capability.size() && capability[k] == 's') return true;
    // The loop's step brings i to k, so the byte that ended this scan is looked at next; it may
    // itself be a '%'.
    i = k - 1;
  }
  return false;
}

// Two numbers are passed whatever the capability reads. With "\x1b[%i%p1%d;%p2%dH", 4 and 9 give
// "\x1b[5;10H", since %i adds one to both. tiparm's result lies in a buffer its next call reuses,
// so it is returned as a copy. An empty capability expands to nothing.
std::string Expand(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  const char* result = tiparm(capability.c_str(), p1, p2);
  return result ? WithoutPadding(result) : std::string();
}

// Reads one terminfo entry into plain strings and flags. found tells only whether the entry
// exists; whether it can be used is told by usable, which may be false for a known terminal.
TerminalControls LoadTerminalControls(const char* term, int fd, bool* found) {
  TerminalControls c;
  // setupterm works on curses' global cur_term, so the caller's is remembered and set again on
  // both ways out.
  TERMINAL* previous = cur_term;
  int error = 0;
  // Because it is given somewhere to put the error, setupterm returns ERR on failure; with a null
  // pointer it would print a message and exit the program.
  bool known = term && setupterm(const_cast<char*>(term), fd < 0 ? STDOUT_FILENO : fd, &error) == OK;
  if (found) *found = known;
  if (!known) {
    set_curterm(previous);
    return c;
  }
  // String copies each value, which must happen before del_curterm below frees the entry the
  // capability pointers lead into.
  c.cup = String("cup");
  c.cuf = String("cuf");
  c.cub = String("cub");
  c.cuu = String("cuu");
  c.cud = String("cud");
  c.sgr0 = String("sgr0");
  c.bold = String("bold");
  c.rev = String("rev");
  c.smul = String("smul");
  c.setaf = String("setaf");
  c.setab = String("setab");
  c.civis = String("civis");
  c.cnorm = String("cnorm");
  c.clear = String("clear");
  c.ech = String("ech");
  c.smcup = String("smcup");
  c.rmcup = String("rmcup");
  c.bel = String("bel");
  c.rmam = String("rmam");
  c.smam = String("smam");
  c.colours = tigetnum(const_cast<char*>("colors"));
  // An entry may declare RGB as a flag or as a number, so both are asked; tigetnum's answers for
  // an absent or differently typed capability are negative.
  c.direct = Flag("RGB") || tigetnum(const_cast<char*>("RGB")) > 0;
  c.am = Flag("am");
  c.xenl = Flag("xenl");
  c.bce = Flag("bce");
  c.mouse = !String("kmous").empty();
  // hc marks a terminal that prints on paper and gn a generic entry; either rules the terminal out
  // even when it has cup.
  c.usable = !c.cup.empty() && !Flag("hc") && !Flag("gn");
  // Only numbers are ever passed: a string parameter would be read from one.
  const std::pair<const char*, const std::string*> parameterised[] = {
      {"cup", &c.cup}, {"cuf", &c.cuf}, {"cub", &c.cub}, {"cuu", &c.cuu}, {"cud", &c.cud}, {"setaf", &c.setaf}, {"setab", &c.setab}, {"ech", &c.ech}};
  // An absent capability is an empty string and passes. The first one that fails is named in
  // refused, for ChooseTerminal's message.
  for (auto [name, capability] : parameterised) {
    if (TakesStringParameter(*capability)) {
      c.refused = name;
      c.usable = false;
      break;
    }
  }
  del_curterm(cur_term);
  set_curterm(previous);
  return c;
}

bool XtermCompatibleName(const char* term) {
  if (!term) return false;
  std::string_view name = term;
  // Equality is tried first, so a name that gets as far as the '-' test is longer than the family
  // and the index stays inside it.
  for (std::string_view family : {"xterm-kitty", "kitty", "alacritty", "foot", "wezterm", "xterm-ghostty", "ghostty"}) {
    // The family's own name, or one of its variants (foot-extra, alacritty-direct).
    if (name == family || (name.starts_with(family) && name[family.size()] == '-')) return true;
  }
  // The name must have something before the suffix: "foo-256color" matches, "-256color" alone does
  // not.
  for (std::string_view suffix : {"-256color", "-direct"})
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  return false;
}

// Returns the sequence that turns key reporting on and the one that undoes it, or an empty pair
// for terminals not listed. A family matches by its whole name or when followed by '-'.
KeyReporting KeyReportingFor(const char* term, bool inside_tmux) {
  std::string_view name = term ? term : "";
  auto family = [&](std::string_view f) {
    return name == f || (name.starts_with(f) && name.size() > f.size() && name[f.size()] == '-');
  };
  // These must come before the xterm test: "xterm-kitty" is also "xterm" followed by '-', and
  // would get the other protocol.
  for (std::string_view f : {"xterm-kitty", "kitty", "foot", "alacritty", "wezterm", "xterm-ghostty", "ghostty"})
    if (family(f)) return {"\x1b[>1u", "\x1b[<u"};
  if (family("xterm") || (inside_tmux && (family("tmux") || family("screen")))) return {"\x1b[>4;1m", "\x1b[>4m"};
  return {};
}

// An entry terminfo knows decides the matter, even when it turns out unusable; the built-in
// controls are tried only for a name terminfo does not know. A choice with problem set is a
// refusal.
TerminalChoice ChooseTerminal(const char* term, int fd) {
  TerminalChoice choice;
  std::string name = term ? term : "";
  if (name.empty()) {
    choice.problem = "TERM is not set; set it to the name of your terminal (such as xterm-256color)";
    return choice;
  }
  if (name == "dumb") {
    choice.problem = "TERM=dumb names a terminal that cannot move its cursor; set TERM to the name of your terminal";
    return choice;
  }
  bool known = false;
  choice.controls = LoadTerminalControls(term, fd, &known);
  const std::string shown = ShownName(name);
  // Asked before usable, because a refused capability clears usable too and would otherwise be
  // reported as a missing cursor movement.
  if (known && !choice.controls.refused.empty()) {
    choice.problem = "TERM=" + shown + ": its terminfo entry's " + choice.controls.refused +
                     " takes a string parameter, which this program cannot give; set TERM to a terminal whose "
                     "entry takes numbers (such as xterm-256color)";
    return choice;
  }
  if (known) {
    if (!choice.controls.usable)
      choice.problem = "TERM=" + shown + " names a terminal that cannot move its cursor to a cell";
    return choice;
  }
  if (XtermCompatibleName(term)) {
    choice.controls = TerminalControls::Xterm256();
    choice.built_in = true;
    return choice;
  }
  choice.problem = "TERM=" + shown +
                   " names a terminal that terminfo does not know; install its terminfo entry or set TERM to one "
                   "that is known (such as xterm-256color)";
  return choice;
}

}  // namespace pc
