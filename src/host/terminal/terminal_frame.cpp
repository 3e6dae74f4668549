#include "host/terminal/terminal_frame.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string_view>

namespace pc {
namespace {

// A string of the form CSI parameters m, as ANSI terminals take SGR.
bool IsAnsiSgr(const std::string& s) {
  if (s.size() < 3 || s.compare(0, 2, "\x1b[") != 0 || s.back() != 'm') return false;
  for (size_t i = 2; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (!(c >= '0' && c <= '9') && c != ';' && c != ':') return false;
  }
  return true;
}

std::string SgrParameters(const std::string& s) { return s.substr(2, s.size() - 3); }

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

TerminalControls TerminalControls::Xterm256() {
  TerminalControls c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.cuf = "\x1b[%p1%dC";
  c.sgr0 = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.smul = "\x1b[4m";
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.clear = "\x1b[H\x1b[2J";
  c.smcup = "\x1b[?1049h\x1b[22;0;0t";
  c.rmcup = "\x1b[?1049l\x1b[23;0;0t";
  c.bel.assign(1, '\a');  // not = "\a": GCC 12 warns of a false overlap (-Wrestrict) at -O2
  c.rmam = "\x1b[?7l";
  c.smam = "\x1b[?7h";
  c.colours = 256;
  c.am = c.xenl = c.mouse = c.usable = true;
  return c;
}

ColourDepth PrepareColours(TerminalControls& controls, const char* colorterm) {
  if (controls.setaf.empty() || controls.setab.empty()) return ColourDepth::Mono;
  ColourDepth entry = ChooseColourDepth(controls.colours, controls.direct);
  if (entry == ColourDepth::Direct) return entry;
  std::string_view said = colorterm ? colorterm : "";
  if ((said == "truecolor" || said == "24bit") && controls.colours >= 8) {
    // ISO 8613-6 colours with semicolons, as xterm and its followers take them.
    controls.setaf = "\x1b[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm";
    controls.setab = "\x1b[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm";
    return ColourDepth::Direct;
  }
  return entry;
}

FrameWriter::FrameWriter(const TerminalControls& controls) : controls_(controls) {
  bool colours = !controls_.setaf.empty() && !controls_.setab.empty();
  ansi_ = (!colours || (IsAnsiSgr(Expand(controls_.setaf, 1)) && IsAnsiSgr(Expand(controls_.setab, 1)))) &&
          (controls_.bold.empty() || IsAnsiSgr(controls_.bold)) && (controls_.rev.empty() || IsAnsiSgr(controls_.rev)) &&
          (controls_.smul.empty() || IsAnsiSgr(controls_.smul));
}

void FrameWriter::Resize(int lines, int columns) {
  lines_ = std::max(lines, 0);
  columns_ = std::max(columns, 0);
  size_t cells = static_cast<size_t>(lines_) * static_cast<size_t>(columns_);
  shown_.assign(cells, TermCell{});
  known_.assign(cells, false);
  Forget();
}

void FrameWriter::Forget() {
  content_known_ = false;
  look_known_ = false;
  cursor_row_ = cursor_column_ = -1;
  wrap_row_ = -1;
  cursor_shown_.reset();
}

void FrameWriter::AppendGlyph(char32_t glyph, std::string& out) const {
  if (controls_.utf8) {
    AppendUtf8(glyph, out);
    return;
  }
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(glyph), &state);
  if (n == static_cast<size_t>(-1)) {
    out.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '?');
    return;
  }
  out.append(buffer, n);
}

std::string FrameWriter::ColourParameters(const std::string& capability, uint32_t colour) const {
  return SgrParameters(Expand(capability, static_cast<int>(colour)));
}

void FrameWriter::SetLook(const TermCell& look, std::string& out) {
  if (look_known_ && look_.SameLook(look)) return;
  bool colours = !controls_.setaf.empty() && !controls_.setab.empty();
  bool reset = !look_known_ || (look_.bold && !look.bold) || (look_.reverse && !look.reverse) ||
               (look_.underline && !look.underline);
  if (ansi_) {
    std::string parameters;
    auto add = [&parameters](const std::string& p) {
      if (!parameters.empty()) parameters.push_back(';');
      parameters += p;
    };
    if (reset) add("0");
    if (look.bold && (reset || !look_.bold)) add(SgrParameters(controls_.bold.empty() ? "\x1b[1m" : controls_.bold));
    if (look.reverse && (reset || !look_.reverse)) add(SgrParameters(controls_.rev.empty() ? "\x1b[7m" : controls_.rev));
    if (look.underline && (reset || !look_.underline)) add(SgrParameters(controls_.smul.empty() ? "\x1b[4m" : controls_.smul));
    if (colours && (reset || look.foreground != look_.foreground)) add(ColourParameters(controls_.setaf, look.foreground));
    if (colours && (reset || look.background != look_.background)) add(ColourParameters(controls_.setab, look.background));
    out += "\x1b[";
    out += parameters;
    out += 'm';
  } else {
    if (reset) out += controls_.sgr0;
    if (look.bold && (reset || !look_.bold)) out += controls_.bold;
    if (look.reverse && (reset || !look_.reverse)) out += controls_.rev;
    if (look.underline && (reset || !look_.underline)) out += controls_.smul;
    if (colours && (reset || look.foreground != look_.foreground))
      out += Expand(controls_.setaf, static_cast<int>(look.foreground));
    if (colours && (reset || look.background != look_.background))
      out += Expand(controls_.setab, static_cast<int>(look.background));
  }
  look_ = look;
  look_known_ = true;
}

void FrameWriter::MoveTo(int row, int column, std::string& out) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  // Writing on after the last column goes on at the start of the next row.
  if (wrap_row_ >= 0 && wrap_row_ + 1 == row && column == 0) {
    wrap_row_ = -1;
    cursor_row_ = row;
    cursor_column_ = 0;
    return;
  }
  std::string best = Expand(controls_.cup, row, column);
  if (cursor_row_ == row && cursor_column_ >= 0 && cursor_column_ < column) {
    if (!controls_.cuf.empty()) {
      std::string right = Expand(controls_.cuf, column - cursor_column_);
      if (right.size() < best.size()) best = right;
    }
    // Writing the cells in between again, when they need no change of look.
    std::string again;
    bool possible = look_known_;
    for (int c = cursor_column_; possible && c < column && again.size() < best.size(); ++c) {
      size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
      possible = known_[i] && shown_[i].SameLook(look_);
      if (possible) AppendGlyph(shown_[i].glyph, again);
    }
    if (possible && again.size() < best.size()) best = again;
  }
  out += best;
  cursor_row_ = row;
  cursor_column_ = column;
  wrap_row_ = -1;
}

void FrameWriter::Update(const std::vector<TermCell>& desired, std::optional<std::pair<int, int>> cursor,
                         std::string& out, std::optional<std::pair<int, int>> rest) {
  if (desired.size() != shown_.size()) return;
  if (!content_known_) {
    out += controls_.sgr0;
    out += controls_.clear;
    // After sgr0 the terminal is in its default look, which only a terminal
    // without colours shares with the cells.
    look_known_ = controls_.setaf.empty() || controls_.setab.empty();
    look_ = TermCell{};
    cursor_row_ = cursor_column_ = 0;
    wrap_row_ = -1;
    known_.assign(known_.size(), false);
    content_known_ = true;
  }
  const bool corner_wraps = controls_.am && !controls_.xenl;
  for (int row = 0; row < lines_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
      if (known_[i] && shown_[i] == desired[i]) continue;
      // The bottom-right cell of a terminal that wraps as soon as it is
      // written would scroll the screen: written with the margins off, or
      // not at all.
      bool corner = corner_wraps && row == lines_ - 1 && column == columns_ - 1;
      if (corner && (controls_.rmam.empty() || controls_.smam.empty())) continue;
      MoveTo(row, column, out);
      SetLook(desired[i], out);
      if (corner) out += controls_.rmam;
      AppendGlyph(desired[i].glyph, out);
      if (corner) out += controls_.smam;
      shown_[i] = desired[i];
      known_[i] = true;
      // Past the last column terminals differ in where the cursor is, but
      // with automatic margins the next character goes to the next row.
      if (++cursor_column_ >= columns_) {
        wrap_row_ = controls_.am ? cursor_row_ : -1;
        cursor_row_ = cursor_column_ = -1;
      }
    }
  }
  if (cursor && cursor->first >= 0 && cursor->first < lines_ && cursor->second >= 0 && cursor->second < columns_) {
    MoveTo(cursor->first, cursor->second, out);
    if (cursor_shown_ != true) out += controls_.cnorm;
    cursor_shown_ = true;
  } else {
    if (cursor_shown_ != false) out += controls_.civis;
    cursor_shown_ = false;
    if (rest && rest->first >= 0 && rest->first < lines_ && rest->second >= 0 && rest->second < columns_)
      MoveTo(rest->first, rest->second, out);
  }
}

}  // namespace pc
