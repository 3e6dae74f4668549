/*
 * Writes coloured character cells into the text frame inside a movable window, reads files in
 * blocks, and passes keyboard, delay, random number and argument requests on to the machine.
 * Output starts at the cursor, which the machine holds, takes its colours from CurrentAttribute,
 * and wraps and scrolls inside TextWindow through AdvanceRow. StartConsole fits the window to the
 * real screen, so it belongs before the first output. The file functions report failure only
 * through one shared code, which LastIOError hands over and clears.
 */
#include "screen/console.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/machine.h"
#include "screen/pc_services.h"

uint8_t CurrentAttribute = 0x07;
TextWindowRect TextWindow{};
bool DirectVideoWrites = true;
bool SnowCheck = false;
bool BreakCheck = true;

namespace {

uint8_t StartAttribute = 0x07;
// Survives later successful reads: only a successful open, LastIOError or ResetConsoleState sets
// it back to 0.
int PendingIOError = 0;

constexpr uint8_t kBlank = 0x20;

// A machine that reports 0 columns is taken to have 80.
uint8_t ScreenColumns() { return pc::Current().VideoColumns() ? pc::Current().VideoColumns() : 80; }
uint8_t ScreenRowCount() { return static_cast<uint8_t>(pc::Current().TextRows()); }

// The cursor lives in the video BIOS, as absolute 0-based row and column.
int AbsoluteColumn() { return pc::Current().CursorColumn() + 1; }
int AbsoluteRow() { return pc::Current().CursorRow() + 1; }
void PlaceCursor(int column, int row) {
  pc::Current().SetCursorPosition(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void PutCell(int column, int row, uint8_t character, uint8_t attribute) {
  size_t offset = CellOffset(column, row);
  TextFramePoke(offset, character);
  TextFramePoke(offset + 1, attribute);
}

// Blanks in the attribute from column left to right of a row, in one copy.
void BlankCells(int row, int left, int right, uint8_t attribute) {
  // Without this an inverted range would turn into a huge size_t below.
  if (right < left) return;
  uint8_t cells[2 * 256];
  const size_t n = std::min(static_cast<size_t>(right - left + 1), sizeof cells / 2);
  for (size_t i = 0; i < n; ++i) {
    cells[2 * i] = kBlank;
    cells[2 * i + 1] = attribute;
  }
  TextFrameCopyIn(CellOffset(left, row), cells, 2 * n);
}

// Moves the window's rows below its top up one row, each row of bytes.
void ScrollRowsUp(size_t bytes);

// Scrolls the window up one row; the new bottom row is blank.
void ScrollWindowUp() {
  // Keeps the width from going negative before it is cast to size_t.
  if (TextWindow.right < TextWindow.left) return;
  size_t bytes = static_cast<size_t>(TextWindow.right - TextWindow.left + 1) * 2;
  // A window as wide as the screen has its rows one after another: moved
  // in one go (the caption behind the main menu scrolls some thirty times).
  uint8_t block[50 * 160];
  // A one-row window has nothing to move, so scrolling it only blanks that row.
  const size_t rows = TextWindow.bottom > TextWindow.top ? static_cast<size_t>(TextWindow.bottom - TextWindow.top) : 0;
  // 160 bytes are 80 cells of character and attribute; a 25-row window moves 24 rows, 3840 bytes,
  // which fits the block.
  if (TextWindow.left == 1 && bytes == 160 && rows * 160 <= sizeof block) {
    TextFrameCopyOut(CellOffset(1, TextWindow.top + 1), block, rows * 160);
    TextFrameCopyIn(CellOffset(1, TextWindow.top), block, rows * 160);
  } else {
    ScrollRowsUp(bytes);
  }
  BlankCells(TextWindow.bottom, TextWindow.left, TextWindow.right, CurrentAttribute);
}

void ScrollRowsUp(size_t bytes) {
  uint8_t row_cells[2 * 256];
  // Goes from the top down, so that each row is copied up before the next step overwrites it.
  for (int row = TextWindow.top; row < TextWindow.bottom; ++row) {
    TextFrameCopyOut(CellOffset(TextWindow.left, row + 1), row_cells, bytes);
    TextFrameCopyIn(CellOffset(TextWindow.left, row), row_cells, bytes);
  }
}

void AdvanceRow() {
  int row = AbsoluteRow() + 1;
  // On the bottom row the contents move instead of the cursor: in a window with bottom 19, row 20
  // becomes 19 again after the scroll.
  if (row > TextWindow.bottom) {
    ScrollWindowUp();
    row = TextWindow.bottom;
  }
  PlaceCursor(TextWindow.left, row);
}

// Folds errno into the codes of the header; whatever has no case of its own counts as access
// denied.
int IOErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kIoPathNotFound;
    case EMFILE:
    case ENFILE: return kIoTooManyOpenFiles;
    default: return kIoAccessDenied;
  }
}

}  // namespace

void ResetConsoleState() {
  CurrentAttribute = 0x07;
  TextWindow = TextWindowRect{};
  DirectVideoWrites = true;
  SnowCheck = false;
  BreakCheck = true;
  StartAttribute = 0x07;
  PendingIOError = 0;
}

void StartConsole() {
  DirectVideoWrites = true;
  TextWindow = TextWindowRect{1, 1, ScreenColumns(), ScreenRowCount()};
  size_t under_cursor = CellOffset(AbsoluteColumn(), AbsoluteRow()) + 1;
  // The attribute is the second byte of the cell. Its top bit is dropped, so 0x87 is remembered as
  // 0x07.
  StartAttribute = TextFramePeek(under_cursor) & 0x7F;
  CurrentAttribute = StartAttribute;
}

void SetTextWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // A refused call leaves both the old window and the cursor as they were.
  if (x1 < 1 || x1 > x2 || x2 > ScreenColumns() || y1 < 1 || y1 > y2 || y2 > ScreenRowCount()) return;
  TextWindow = TextWindowRect{x1, y1, x2, y2};
  PlaceCursor(x1, y1);
}

void ClearWindow() {
  // The counter is an int, because a uint8_t could never pass a bottom of 255.
  for (int row = TextWindow.top; row <= TextWindow.bottom; ++row)
    BlankCells(row, TextWindow.left, TextWindow.right, CurrentAttribute);
  PlaceCursor(TextWindow.left, TextWindow.top);
}

// The cursor stays put; if it is already past the right edge, nothing is blanked.
void ClearToLineEnd() { BlankCells(AbsoluteRow(), AbsoluteColumn(), TextWindow.right, CurrentAttribute); }

void MoveCursor(uint8_t x, uint8_t y) {
  int column = TextWindow.left + x - 1;
  int row = TextWindow.top + y - 1;
  if (x < 1 || y < 1 || column > TextWindow.right || row > TextWindow.bottom) return;
  PlaceCursor(column, row);
}

// Assigning TextWindow does not move the cursor, so it may lie left of the window; the result then
// wraps: column 5 with left 9 gives 253, not -3.
uint8_t CursorColumn() { return static_cast<uint8_t>(AbsoluteColumn() - TextWindow.left + 1); }
uint8_t CursorRow() { return static_cast<uint8_t>(AbsoluteRow() - TextWindow.top + 1); }

void SetForeground(uint8_t color) {
  uint8_t bright_background = color > 15 ? 0x80 : 0x00;
  // Keeps the three background bits and replaces the rest, so the old top bit is lost unless the
  // colour is above 15. On 0x70, colour 9 gives 0x79.
  CurrentAttribute = static_cast<uint8_t>((CurrentAttribute & 0x70) | (color & 0x0F) | bright_background);
}

void SetBackground(uint8_t color) {
  // Keeps the foreground and the top bit: background 3 turns 0x1B into 0x3B.
  CurrentAttribute = static_cast<uint8_t>((CurrentAttribute & 0x8F) | ((color & 0x07) << 4));
}

void RestoreStartAttribute() { CurrentAttribute = StartAttribute; }

void WriteChar(uint8_t character) {
  PutCell(AbsoluteColumn(), AbsoluteRow(), character, CurrentAttribute);
  int column = AbsoluteColumn() + 1;
  // The wrap happens right after the last column is filled, so a character in the bottom right
  // corner scrolls the window at once.
  if (column > TextWindow.right) AdvanceRow();
  else PlaceCursor(column, AbsoluteRow());
}

namespace {

// Characters as WriteChar writes them one after another, but the part of a
// row up to the window's right edge in one copy: the background behind the
// main menu is 4494 characters.
void WriteRun(const uint8_t* characters, size_t count) {
  uint8_t cells[2 * 256];
  while (count > 0) {
    const int column = AbsoluteColumn(), row = AbsoluteRow();
    // A cursor past the right edge still gets its character, then the next row.
    const size_t room = column <= TextWindow.right ? static_cast<size_t>(TextWindow.right - column + 1) : 1;
    // From column 71 of a window spanning 1 to 80, 100 characters go out as runs of 10, 80 and 10.
    const size_t n = std::min({count, room, sizeof cells / 2});
    for (size_t i = 0; i < n; ++i) {
      cells[2 * i] = characters[i];
      cells[2 * i + 1] = CurrentAttribute;
    }
    TextFrameCopyIn(CellOffset(column, row), cells, 2 * n);
    characters += n;
    count -= n;
    const int next = column + static_cast<int>(n);
    if (next > TextWindow.right) AdvanceRow();
    else PlaceCursor(next, row);
  }
}

}  // namespace

void WriteText(const CountedString& text, uint8_t width) {
  // Pads on the left, so the text is right-aligned: 3 characters in width 5 get 2 blanks. Longer
  // text is written whole.
  for (int pad = width - text.length; pad > 0; --pad) WriteChar(kBlank);
  WriteRun(text.chars.data(), text.length);
}

void WriteNumber(int32_t number) {
  // Digits of the magnitude, built from the low end; INT32_MIN included.
  uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  // Ten digits hold the largest magnitude, 2147483648.
  uint8_t digits[10];
  int count = 0;
  // The body runs at least once, so that 0 still yields a digit. 407 is stored as 7, 0, 4 and
  // written backwards.
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) WriteChar('-');
  while (count > 0) WriteChar(digits[--count]);
}

void NewLine() { AdvanceRow(); }

bool KeyWaiting() { return pc::Current().KeyWaiting(); }
uint8_t ReadKeyChar() { return pc::Current().ReadKeyChar(); }
void DelayMs(uint16_t ms) { pc::Current().DelayMs(ms); }
void SeedRandom() { pc::Current().SeedRandom(); }
uint16_t RandomBelow(uint16_t n) { return static_cast<uint16_t>(pc::Current().RandomBelow(n)); }

uint16_t ArgumentCount() { return static_cast<uint16_t>(pc::Current().ArgumentCount()); }
CountedString ProgramArgument(uint16_t n) { return CountedString::FromBytes(pc::Current().ProgramArgument(n)); }

void OpenForReading(BlockFile& file, const std::string& name) {
  // Any descriptor held here is dropped without being closed, so CloseFile must come first when a
  // file is reused. After a failed open fd stays -1, which ReadBlock and AtEndOfFile treat as not
  // open.
  file = BlockFile{};
  // Non-blocking, so that a FIFO or a device cannot hold the program up;
  // only a regular file is accepted.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    PendingIOError = IOErrorFromErrno(errno);
    return;
  }
  struct stat info {};
  // Checks the opened descriptor rather than the name, so the answer concerns the very file that
  // will be read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    PendingIOError = kIoAccessDenied;
    return;
  }
  int flags = ::fcntl(fd, F_GETFL);
  // Non-blocking mode was needed only for the open; reads use the ordinary mode.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.fd = fd;
  // The size is fixed here; AtEndOfFile compares against it even if the file grows later.
  file.size = static_cast<uint64_t>(info.st_size);
  PendingIOError = 0;
}

void ReadBlock(BlockFile& file, uint8_t* destination, uint32_t count) {
  if (file.fd < 0) {
    PendingIOError = kIoFileNotOpen;
    return;
  }
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file.fd, destination + done, count - done);
    // A read interrupted by a signal before any data arrived is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  // Counts the bytes of a short read too, so position matches what was delivered.
  file.position += done;
  if (done < count) PendingIOError = kIoReadError;
}

bool AtEndOfFile(const BlockFile& file) { return file.fd < 0 || file.position >= file.size; }

void CloseFile(BlockFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  // Back to fd -1, so closing twice does no harm.
  file = BlockFile{};
}

int LastIOError() {
  int error = PendingIOError;
  PendingIOError = 0;
  return error;
}

void EndProgram(int code) { pc::Current().EndProgram(code); }
