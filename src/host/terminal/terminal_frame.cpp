#include "host/terminal/terminal_frame.h"

#include <algorithm>
#include <charconv>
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

namespace {

size_t Digits(int n) {
  size_t digits = 1;
  for (unsigned v = static_cast<unsigned>(n < 0 ? 0 : n); v >= 10; v /= 10) ++digits;
  return digits;
}

void AppendNumber(int n, std::string& out) {
  char buffer[16];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, n);
  (void)error;
  out.append(buffer, end);
}

}  // namespace

ParameterString::ParameterString(const std::string& capability, int parameters)
    : capability_(capability), parameters_(parameters) {
  if (capability_.empty()) return;
  if (ReadPlainForm()) return;
  // Found from one expansion and then checked against others.
  const int a = 123, b = 4567;
  const std::string sample = Expand(capability_, a, b);
  for (int offset : {0, 1}) {
    const std::string first = std::to_string(a + offset), second = std::to_string(b + offset);
    size_t at = sample.find(first);
    if (at == std::string::npos) continue;
    prefix_ = sample.substr(0, at);
    size_t rest = at + first.size();
    if (parameters_ == 2) {
      size_t at2 = sample.find(second, rest);
      if (at2 == std::string::npos) continue;
      separator_ = sample.substr(rest, at2 - rest);
      rest = at2 + second.size();
    }
    suffix_ = sample.substr(rest);
    offset_ = offset;
    plain_ = true;
    for (auto [p1, p2] : {std::pair{0, 0}, {9, 99}, {1, 0}, {0, 1}, {65534, 65534}, {77, 5}}) {
      std::string mine;
      Append(p1, p2, mine);
      if (mine != Expand(capability_, p1, p2)) plain_ = false;
    }
    if (plain_) return;
  }
}

// The form read off the string itself, where it is literal text around
// %p1%d (and %p2%d), with %i before them at most: tiparm would give just
// that, so no expansion is needed to find it (dozens of them at start).
bool ParameterString::ReadPlainForm() {
  std::string text;
  int next = 1;  // the parameter to come
  int offset = 0;
  std::string prefix, separator;
  for (size_t i = 0; i < capability_.size(); ++i) {
    if (capability_[i] != '%') {
      if (capability_[i] == '$' && i + 1 < capability_.size() && capability_[i + 1] == '<') return false;  // padding
      text.push_back(capability_[i]);
      continue;
    }
    if (capability_.compare(i, 2, "%i") == 0 && next == 1 && offset == 0) {
      offset = 1;
      i += 1;
    } else if (capability_.compare(i, 5, "%p1%d") == 0 && next == 1) {
      prefix = std::move(text);
      text.clear();
      next = 2;
      i += 4;
    } else if (capability_.compare(i, 5, "%p2%d") == 0 && next == 2 && parameters_ == 2) {
      separator = std::move(text);
      text.clear();
      next = 3;
      i += 4;
    } else {
      return false;
    }
  }
  if (next != parameters_ + 1) return false;
  prefix_ = std::move(prefix);
  separator_ = std::move(separator);
  suffix_ = std::move(text);
  offset_ = offset;
  plain_ = true;
  return true;
}

void ParameterString::Append(int p1, int p2, std::string& out) const {
  if (!plain_) {
    out += Expand(capability_, p1, p2);
    return;
  }
  out += prefix_;
  AppendNumber(p1 + offset_, out);
  if (parameters_ == 2) {
    out += separator_;
    AppendNumber(p2 + offset_, out);
  }
  out += suffix_;
}

size_t ParameterString::Length(int p1, int p2) const {
  if (!plain_) return Expand(capability_, p1, p2).size();
  return prefix_.size() + Digits(p1 + offset_) + (parameters_ == 2 ? separator_.size() + Digits(p2 + offset_) : 0) +
         suffix_.size();
}

TerminalControls TerminalControls::Xterm256() {
  TerminalControls c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.cuf = "\x1b[%p1%dC";
  c.cub = "\x1b[%p1%dD";
  c.cuu = "\x1b[%p1%dA";
  c.cud = "\x1b[%p1%dB";
  c.sgr0 = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.smul = "\x1b[4m";
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.clear = "\x1b[H\x1b[2J";
  c.ech = "\x1b[%p1%dX";
  c.smcup = "\x1b[?1049h\x1b[22;0;0t";
  c.rmcup = "\x1b[?1049l\x1b[23;0;0t";
  c.bel.assign(1, '\a');  // not = "\a": GCC 12 warns of a false overlap (-Wrestrict) at -O2
  c.rmam = "\x1b[?7l";
  c.smam = "\x1b[?7h";
  c.colours = 256;
  c.bce = c.am = c.xenl = c.mouse = c.usable = true;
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

FrameWriter::FrameWriter(const TerminalControls& controls)
    : controls_(controls),
      cup_(controls.cup, 2),
      cuf_(controls.cuf, 1),
      cub_(controls.cub, 1),
      cuu_(controls.cuu, 1),
      cud_(controls.cud, 1),
      ech_(controls.ech, 1) {
  bool colours = !controls_.setaf.empty() && !controls_.setab.empty();
  ansi_ = (!colours || (IsAnsiSgr(Expand(controls_.setaf, 1)) && IsAnsiSgr(Expand(controls_.setab, 1)))) &&
          (controls_.bold.empty() || IsAnsiSgr(controls_.bold)) &&
          (controls_.rev.empty() || IsAnsiSgr(controls_.rev)) && (controls_.smul.empty() || IsAnsiSgr(controls_.smul));
}

void FrameWriter::Resize(int lines, int columns) {
  lines_ = std::max(lines, 0);
  columns_ = std::max(columns, 0);
  area_ = CellArea{};
  shown_.clear();
  known_.clear();
  Forget();
}

void FrameWriter::SetBlank(const TermCell& blank) {
  if (blank_ == blank) return;
  blank_ = blank;
  Forget();
}

void FrameWriter::Forget() {
  content_known_ = false;
  look_known_ = false;
  cursor_row_ = cursor_column_ = -1;
  wrap_row_ = -1;
  wrap_pending_ = false;
  cursor_shown_.reset();
}

void FrameWriter::AppendWideGlyph(char32_t glyph, std::string& out) const {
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

size_t FrameWriter::LocaleGlyphLength(char32_t glyph) const {
  std::string bytes;
  AppendGlyph(glyph, bytes);
  return bytes.size();
}

const std::string& FrameWriter::ColourParameters(bool background, uint32_t colour) {
  const std::string& capability = background ? controls_.setab : controls_.setaf;
  if (colour >= 256) return direct_parameters_ = SgrParameters(Expand(capability, static_cast<int>(colour)));
  std::vector<std::string>& made = colour_parameters_[background ? 1 : 0];
  uint16_t& slot = colour_slot_[background ? 1 : 0][colour];
  if (slot == 0) {
    made.push_back(SgrParameters(Expand(capability, static_cast<int>(colour))));
    slot = static_cast<uint16_t>(made.size());
  }
  return made[slot - 1u];
}

void FrameWriter::SetLook(const TermCell& look, std::string& out) {
  if (look_known_ && look_.SameLook(look)) return;
  bool colours = !controls_.setaf.empty() && !controls_.setab.empty();
  bool reset = !look_known_ || (look_.bold && !look.bold) || (look_.reverse && !look.reverse) ||
               (look_.underline && !look.underline);
  if (ansi_) {
    out += "\x1b[";
    const size_t start = out.size();
    auto add = [&out, start](const std::string& p) {
      if (out.size() != start) out.push_back(';');
      out += p;
    };
    if (reset) add("0");
    if (look.bold && (reset || !look_.bold)) add(SgrParameters(controls_.bold.empty() ? "\x1b[1m" : controls_.bold));
    if (look.reverse && (reset || !look_.reverse))
      add(SgrParameters(controls_.rev.empty() ? "\x1b[7m" : controls_.rev));
    if (look.underline && (reset || !look_.underline))
      add(SgrParameters(controls_.smul.empty() ? "\x1b[4m" : controls_.smul));
    if (colours && (reset || look.foreground != look_.foreground)) add(ColourParameters(false, look.foreground));
    if (colours && (reset || look.background != look_.background)) add(ColourParameters(true, look.background));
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

// The whole terminal erased. Where the erase fills with the blank look the
// area's blank cells are drawn by it.
void FrameWriter::Clear(std::string& out) {
  const bool colours = !controls_.setaf.empty() && !controls_.setab.empty();
  const bool plain_blank = blank_ && !blank_->bold && !blank_->reverse && !blank_->underline;
  out += controls_.sgr0;
  // After sgr0 the terminal is in its default look, which only a terminal
  // without colours shares with the cells.
  look_known_ = !colours;
  look_ = TermCell{};
  bool erased_blank = false;
  if (plain_blank && colours && controls_.bce) {
    SetLook(*blank_, out);
    erased_blank = true;
  } else if (plain_blank && !colours) {
    erased_blank = blank_->SameLook(look_);
  }
  out += controls_.clear;
  cursor_row_ = cursor_column_ = 0;
  wrap_row_ = -1;
  wrap_pending_ = false;
  if (erased_blank) {
    TermCell blank = *blank_;
    blank.glyph = U' ';
    shown_.assign(area_.cells(), blank);
    known_.assign(area_.cells(), true);
  } else {
    shown_.assign(area_.cells(), TermCell{});
    known_.assign(area_.cells(), false);
  }
  content_known_ = true;
}

void FrameWriter::MoveTo(int row, int column, std::string& out) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  // Writing on after the last column goes on at the start of the next row.
  if (wrap_row_ >= 0 && wrap_row_ + 1 == row && column == 0) {
    wrap_row_ = -1;
    cursor_row_ = row;
    cursor_column_ = 0;
    wrap_pending_ = true;
    return;
  }
  wrap_pending_ = false;
  // The shortest of a cursor address, a move to the right, and writing the
  // cells in between again when they need no change of look.
  enum class Way { Address, Right, Again, Left, Return, Up, Down } way = Way::Address;
  size_t best = cup_.Length(row, column);
  auto consider = [&](Way w, size_t length) {
    if (length < best) {
      best = length;
      way = w;
    }
  };
  const bool known = cursor_row_ >= 0 && cursor_column_ >= 0 && !wrap_pending_;
  if (known && cursor_row_ == row && cursor_column_ > column) {
    if (!cub_.empty()) consider(Way::Left, cub_.Length(cursor_column_ - column, 0));
    if (column == 0) consider(Way::Return, 1);
    else if (!cuf_.empty()) consider(Way::Return, 1 + cuf_.Length(column, 0));
  }
  if (known && cursor_column_ == column && cursor_row_ != row) {
    if (cursor_row_ > row && !cuu_.empty()) consider(Way::Up, cuu_.Length(cursor_row_ - row, 0));
    if (cursor_row_ < row && !cud_.empty()) consider(Way::Down, cud_.Length(row - cursor_row_, 0));
  }
  if (cursor_row_ == row && cursor_column_ >= 0 && cursor_column_ < column) {
    const int gap = column - cursor_column_;
    if (!cuf_.empty() && cuf_.Length(gap, 0) < best) {
      best = cuf_.Length(gap, 0);
      way = Way::Right;
    }
    bool possible = look_known_ && row >= area_.top && row < area_.top + area_.rows && cursor_column_ >= area_.left;
    size_t again = 0;
    for (int c = cursor_column_; possible && c < column && again < best; ++c) {
      size_t i = static_cast<size_t>(row - area_.top) * static_cast<size_t>(area_.columns) +
                 static_cast<size_t>(c - area_.left);
      possible = Known(i) && Shown(i).SameLook(look_);
      if (possible) again += GlyphLength(Shown(i).glyph);
    }
    if (possible && again < best) way = Way::Again;
  }
  switch (way) {
    case Way::Address: cup_.Append(row, column, out); break;
    case Way::Right: cuf_.Append(column - cursor_column_, 0, out); break;
    case Way::Left: cub_.Append(cursor_column_ - column, 0, out); break;
    case Way::Return:
      out += '\r';
      if (column > 0) cuf_.Append(column, 0, out);
      break;
    case Way::Up: cuu_.Append(cursor_row_ - row, 0, out); break;
    case Way::Down: cud_.Append(row - cursor_row_, 0, out); break;
    case Way::Again:
      for (int c = cursor_column_; c < column; ++c)
        AppendGlyph(Shown(static_cast<size_t>(row - area_.top) * static_cast<size_t>(area_.columns) +
                          static_cast<size_t>(c - area_.left))
                        .glyph,
                    out);
      break;
  }
  cursor_row_ = row;
  cursor_column_ = column;
  wrap_row_ = -1;
}

// A span of cells in one look from cell (r, c) of the area on, erased in one
// go and then only its non-blank cells written, where that is shorter than
// writing the cells that changed: returns the cells it covers, or 0. Erasing
// fills with the current background colour only where the terminal says
// so, and never shows underline or reverse.
FrameWriter::SpanChoice FrameWriter::ChooseSpan(int r, int c, const std::vector<TermCell>& desired) const {
  const size_t row_start = static_cast<size_t>(r) * static_cast<size_t>(area_.columns);
  SpanChoice choice{row_start + static_cast<size_t>(c), 0, c + 1};
  const bool colours = !controls_.setaf.empty() && !controls_.setab.empty();
  if (ech_.empty() || (colours && !controls_.bce)) {
    choice.span_end = area_.columns;
    return choice;
  }
  auto at = [&](int k) { return row_start + static_cast<size_t>(k); };
  auto unchanged = [&](int k) { return Unchanged(at(k)); };
  const TermCell& first = desired[at(c)];
  int end = c, look_end = c, blanks = 0;
  for (int k = c; k < area_.columns && desired[at(k)].SameLook(first); ++k) {
    look_end = k + 1;
    if (!unchanged(k)) end = k + 1;  // the span ends where the changes do
  }
  choice.span_end = look_end;
  if (first.reverse || first.underline) return choice;
  // A terminal that wraps on writing its last cell gets that cell from Update.
  if (controls_.am && !controls_.xenl && area_.top + r == lines_ - 1 && area_.left + end == columns_) --end;
  for (int k = c; k < end; ++k) blanks += desired[at(k)].glyph == U' ';
  const size_t erase_length = ech_.Length(end - c, 0);
  if (end <= c || static_cast<size_t>(blanks) <= erase_length) return choice;
  auto skip_cost = [&](int gap) {
    return gap == 0 ? size_t{0} : std::min(static_cast<size_t>(gap), cuf_.empty() ? SIZE_MAX : cuf_.Length(gap, 0));
  };
  // Writing what changed, skipping what did not, as Update would.
  size_t plain = 0;
  for (int k = c, pos = c; k < end; ++k) {
    if (unchanged(k)) continue;
    plain += skip_cost(k - pos) + GlyphLength(desired[at(k)].glyph);
    pos = k + 1;
  }
  // Erasing the span, then writing its non-blank cells.
  size_t erased = erase_length;
  for (int k = c, pos = c; k < end && erased < plain; ++k) {
    if (desired[at(k)].glyph == U' ') continue;
    erased += skip_cost(k - pos) + GlyphLength(desired[at(k)].glyph);
    pos = k + 1;
  }
  if (erased >= plain) return choice;
  choice.end = end;
  choice.span_end = end;
  return choice;
}

int FrameWriter::EraseSpan(int r, int c, const std::vector<TermCell>& desired, std::string& out, int& span_end) {
  const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(area_.columns) + static_cast<size_t>(c);
  SpanChoice choice;
  auto noted = std::lower_bound(span_choices_.begin(), span_choices_.end(), cell,
                                [](const SpanChoice& s, size_t i) { return s.cell < i; });
  if (noted != span_choices_.end() && noted->cell == cell) {
    choice = *noted;
  } else {
    choice = ChooseSpan(r, c, desired);
    if (span_choices_.empty() || span_choices_.back().cell < cell) span_choices_.push_back(choice);
  }
  span_end = choice.span_end;
  if (choice.end == 0) return 0;
  const int end = choice.end;
  const size_t row_start = cell - static_cast<size_t>(c);
  auto at = [&](int k) { return row_start + static_cast<size_t>(k); };
  // The terminal's cursor is still past the end of the row above, where only
  // a character goes on to this row: an erase needs it moved here.
  if (wrap_pending_) cup_.Append(cursor_row_, cursor_column_, out);
  wrap_pending_ = false;
  ech_.Append(end - c, 0, out);
  // Each cell of the span now shows its desired cell: a blank one in the
  // span's look by the erase, the others written below.
  for (int k = c; k < end; ++k) MarkWritten(at(k));
  const int row = area_.top + r;
  for (int k = c; k < end; ++k) {
    if (desired[at(k)].glyph == U' ') continue;
    MoveTo(row, area_.left + k, out);
    AppendGlyph(desired[at(k)].glyph, out);
    wrap_pending_ = false;
    if (++cursor_column_ >= columns_) {
      wrap_row_ = controls_.am ? cursor_row_ : -1;
      cursor_row_ = cursor_column_ = -1;
    }
  }
  span_end = end;
  return end - c;
}

FrameWriter::Pen FrameWriter::SavePen() const {
  return Pen{look_known_, look_, cursor_row_, cursor_column_, wrap_row_, wrap_pending_};
}

void FrameWriter::LoadPen(const Pen& pen) {
  look_known_ = pen.look_known;
  look_ = pen.look;
  cursor_row_ = pen.cursor_row;
  cursor_column_ = pen.cursor_column;
  wrap_row_ = pen.wrap_row;
  wrap_pending_ = pen.wrap_pending;
}

void FrameWriter::Keep(uint8_t try_bit) {
  const size_t columns = static_cast<size_t>(area_.columns);
  for (size_t r = 0; r < row_looks_.size(); ++r) {
    if (!(row_looks_[r] & kRowChanged)) continue;  // no try wrote there
    for (size_t i = r * columns; i < (r + 1) * columns; ++i) {
      if (written_[i] & try_bit) {
        shown_[i] = (*desired_)[i];
        known_[i] = true;
      }
      written_[i] = 0;
    }
  }
}

void FrameWriter::WriteRow(int r, const std::vector<TermCell>& desired, int only, std::string& out) {
  const uint32_t looks = row_looks_[static_cast<size_t>(r)];
  if (!(looks & kRowChanged) || (only >= 0 && !(looks >> only & 1u))) return;
  const bool corner_wraps = controls_.am && !controls_.xenl;
  const int row = area_.top + r;
  int no_erase_before = 0;  // a span that erasing would not shorten ends here
  for (int c = 0; c < area_.columns; ++c) {
    const int column = area_.left + c;
    size_t i = static_cast<size_t>(r) * static_cast<size_t>(area_.columns) + static_cast<size_t>(c);
    if (only >= 0 && look_of_[i] != only) continue;
    if (Unchanged(i)) continue;
    // The bottom-right cell of a terminal that wraps as soon as it is
    // written would scroll the screen: written with the margins off, or
    // not at all.
    bool corner = corner_wraps && row == lines_ - 1 && column == columns_ - 1;
    if (corner && (controls_.rmam.empty() || controls_.smam.empty())) continue;
    // Most cells follow the one written before in its look: no call needed.
    if (cursor_row_ != row || cursor_column_ != column) MoveTo(row, column, out);
    if (!look_known_ || !look_.SameLook(desired[i])) SetLook(desired[i], out);
    if (c >= no_erase_before) {
      if (int erased = EraseSpan(r, c, desired, out, no_erase_before)) {
        c += erased - 1;
        continue;
      }
    }
    if (corner) out += controls_.rmam;
    AppendGlyph(desired[i].glyph, out);
    wrap_pending_ = false;
    if (corner) out += controls_.smam;
    MarkWritten(i);
    // Past the last column terminals differ in where the cursor is, but
    // with automatic margins the next character goes to the next row.
    if (++cursor_column_ >= columns_) {
      wrap_row_ = controls_.am ? cursor_row_ : -1;
      cursor_row_ = cursor_column_ = -1;
    }
  }
}

void FrameWriter::Update(const std::vector<TermCell>& desired, const CellArea& area,
                         std::optional<std::pair<int, int>> cursor, std::string& out,
                         std::optional<std::pair<int, int>> rest) {
  if (desired.size() != area.cells() || area.top < 0 || area.left < 0 || area.top + area.rows > lines_ ||
      area.left + area.columns > columns_)
    return;
  if (area != area_) {
    area_ = area;
    content_known_ = false;
  }
  if (!content_known_) Clear(out);
  // Row by row, and look by look (the current one first, then in the order
  // they appear), and the shorter of the two: a screen of windows on a
  // patterned background changes look several times a row, which costs
  // more than moving the cursor over the cells of the other looks.
  // Each changed cell's look is noted (its place in looks_), and each row's
  // looks, so that writing look by look passes over the rest at once.
  looks_.clear();
  if (look_known_) looks_.push_back(look_);
  look_of_.assign(desired.size(), kNoLook);
  row_looks_.assign(static_cast<size_t>(area_.rows), 0);
  const size_t columns = static_cast<size_t>(area_.columns);
  // Row by row (no division a cell), the look of the cell before tried
  // first: the looks are distinct, so it is the one the search would find.
  size_t k = 0;
  for (size_t r = 0, i = 0; r < row_looks_.size(); ++r) {
    uint32_t& row_looks = row_looks_[r];
    for (const size_t end = i + columns; i < end; ++i) {
      if (known_[i] && shown_[i] == desired[i]) continue;
      row_looks |= kRowChanged;
      if (looks_.size() > kMostLooksGrouped) continue;  // too many to group: only the rows are noted
      if (k >= looks_.size() || !looks_[k].SameLook(desired[i])) {
        auto look =
            std::find_if(looks_.begin(), looks_.end(), [&](const TermCell& l) { return l.SameLook(desired[i]); });
        if (look == looks_.end()) look = looks_.insert(looks_.end(), desired[i]);
        k = static_cast<size_t>(look - looks_.begin());
      }
      if (k >= kMostLooksGrouped) continue;  // too many to group: noted for nothing
      look_of_[i] = static_cast<uint8_t>(k);
      row_looks |= 1u << k;
    }
  }
  const bool group = looks_.size() > 1 && looks_.size() <= kMostLooksGrouped;
  // Where the cursor goes at the end: shown where wanted, or hidden where it
  // rests; the move counts with the order that leads to it.
  std::optional<std::pair<int, int>> at = cursor ? cursor : rest;
  if (at && !(at->first >= 0 && at->first < lines_ && at->second >= 0 && at->second < columns_)) at.reset();
  if (cursor && !at) cursor.reset();
  auto finish = [&](std::string& move) {
    if (at) MoveTo(at->first, at->second, move);
  };
  constexpr uint8_t kByRows = 1, kByLooks = 2;
  if (written_.size() != shown_.size()) written_.assign(shown_.size(), 0);
  desired_ = &desired;
  const Pen before = SavePen();
  std::string& by_rows = tries_[0];
  std::string& rows_move = tries_[1];
  std::string& by_looks = tries_[2];
  std::string& looks_move = tries_[3];
  for (std::string& tried : tries_) tried.clear();
  span_choices_.clear();
  trying_ = kByRows;
  for (int r = 0; r < area_.rows; ++r) WriteRow(r, desired, -1, by_rows);
  finish(rows_move);
  std::string* cells = &by_rows;
  std::string* move = &rows_move;
  uint8_t kept = kByRows;
  if (group) {
    const Pen after_rows = SavePen();
    LoadPen(before);
    trying_ = kByLooks;
    for (int look = 0; look < static_cast<int>(looks_.size()); ++look)
      for (int r = 0; r < area_.rows; ++r) WriteRow(r, desired, look, by_looks);
    finish(looks_move);
    if (by_looks.size() + looks_move.size() < by_rows.size() + rows_move.size()) {
      cells = &by_looks;
      move = &looks_move;
      kept = kByLooks;
    } else {
      LoadPen(after_rows);
    }
  }
  trying_ = 0;
  Keep(kept);
  desired_ = nullptr;
  // The one place where the terminal's cursor is put, shown or hidden.
  out += *cells;
  if (cursor) {
    out += *move;
    if (cursor_shown_ != true) out += controls_.cnorm;
    cursor_shown_ = true;
  } else {
    if (cursor_shown_ != false) out += controls_.civis;
    cursor_shown_ = false;
    out += *move;
  }
}

}  // namespace pc
