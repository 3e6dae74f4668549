/*
 * Turns a command line into one of three jobs: building a picture file from images, tabulating its
 * records, or writing them out as PNG images. RunOvlTool answers help and version requests first,
 * then hands the words after the command to Pack, List or Unpack. The jobs do not return a failure
 * status: they throw UsageError or Error, and RunOvlTool alone turns these into a message and an
 * exit status. Pack takes one image at a time through reading, fitting, quantising and writing,
 * and releases its output only after the last. List and Unpack pull records from a PictureReader
 * until Next returns false, and only then ask it for the short tail.
 */
#include "ovl/ovl_tool.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "ovl/image_files.h"
#include "ovl/png_files.h"
#include "ovl/picture_file.h"
#include "ovl/quantiser.h"
#include "ovl/scaling.h"
#include "ovl/files.h"

namespace ovl {

namespace {

// Printed after each UsageError. The same forms stand under SYNOPSIS in kHelp, so a change to the
// options has to be made in both.
constexpr std::string_view kUsage =
    "usage: tobix-ovl pack [--letterbox | --fill | --stretch] [--dither] OUT.ovl IMAGE...\n"
    "       tobix-ovl list FILE.ovl\n"
    "       tobix-ovl unpack FILE.ovl DIR\n"
    "       tobix-ovl --help | --version\n";

// A raw string, which ends at the first closing parenthesis followed directly by a double quote;
// the text must not contain that pair. Sizes such as 64,768 are typed out here and do not follow
// the constants in picture_file.h.
constexpr std::string_view kHelp = R"(NAME
    tobix-ovl - make, list and unpack Tobix picture files

SYNOPSIS
    tobix-ovl pack [--letterbox | --fill | --stretch] [--dither] OUT.ovl IMAGE...
    tobix-ovl list FILE.ovl
    tobix-ovl unpack FILE.ovl DIR
    tobix-ovl --help | --version

DESCRIPTION
    Tobix rewards a test without a single mistake with a show of pictures
    read from the picture file tobix.ovl. It looks for the file in the
    current directory, beside the program, in ../share/tobix from it, in
    $XDG_DATA_HOME/tobix and each $XDG_DATA_DIRS/tobix, then in the data
    directory it was built for (see tobix(1), FILES).
    A picture file is a plain sequence of records of 64,768 bytes, one per
    picture: a palette of 256 colours, each three VGA DAC levels 0..63
    (red, green, blue), then 320x200 palette indices, top row first.

    pack OUT.ovl IMAGE...
        Writes one picture for each image, in the order given. An image may
        be a PNG or a JPEG image; which it is, is told by its first bytes,
        whatever its name; bash's <(...) and other pipes are read too.
        Images of up to 64 megapixels (67,108,864 pixels) are scaled to
        320x200, averaging pixels in linear light (area averaging when
        shrinking, bilinear when growing); larger ones are refused, and so
        is a progressive JPEG that cannot be decoded within 256 MB. Pixels
        are taken as square. By default the
        aspect is kept and the picture is letterboxed: the whole image,
        centred, with black bars where its shape differs from 320x200. PNG
        images of every colour type and bit depth are read; transparent
        parts are composited on black. JPEG images may be baseline or
        progressive, grey, colour or CMYK; a photograph turned on its side
        by the camera is set upright as its Exif orientation says. An image
        of at most 256 colours (as the DAC shows them) keeps its colours
        exactly; any other gets a palette of 256 colours chosen for it
        (median cut refined by k-means in the Oklab colour space). OUT.ovl
        is written only when every image has been read; an existing file
        is replaced. With - as OUT.ovl the picture file goes to standard
        output, and what is said about each image to standard error.

    list FILE.ovl
        Shows each picture's number, how many palette entries its pixels
        use, how many different colours those are, and its darkest and
        brightest colour in DAC levels. Names a short last record and its
        size; Tobix shows what such a record holds and then ends the show.
        The file is read one picture at a time, so it may be of any size.
        FILE.ovl must be a regular file, or - for standard input, which may
        also be a pipe; the count of pictures then comes after the table,
        as it is known only at the end.

    unpack FILE.ovl DIR
        Writes each picture as a palette PNG image DIR/picture-01.png,
        DIR/picture-02.png, ... in its screen colours: a DAC level L shows
        as L * 255 / 63, rounded (only the low six bits of a level count,
        as in the adapter). The numbers have as many digits as the number
        of pictures, at least two (from a pipe, whose size is not known
        beforehand, at least two and more as needed). DIR is made if it
        does not exist; files of the same names in it are replaced. A short
        last record is not unpacked. FILE.ovl is read as by list.

OPTIONS
    --letterbox
        Keep the aspect and show the whole image, with black bars
        (the default).
    --fill
        Keep the aspect and fill the picture, cutting off what overflows,
        evenly on both sides.
    --stretch
        Stretch the whole image to 320x200; the aspect changes.
    --dither
        Diffuse the error of the 256-colour reduction lightly over the
        neighbouring pixels, which breaks up bands in smooth gradients.
        Images of at most 256 colours are not affected.
    -h, --help
        Show this help.
    --version
        Show the version of tobix-ovl.
    --
        End of options: the words after it are file names.

EXIT STATUS
    0   Success.
    1   A file could not be read or written, or is not what it should be
        (not a PNG or JPEG image, not a picture file, not a regular file,
        too large).
    2   The command line is wrong: no command, an unknown command or
        option, or missing file names.

EXAMPLES
    Make a picture file of three photographs, filling the screen:
        tobix-ovl pack --fill tobix.ovl beach.jpg cat.png mountains.jpg
    See what a picture file holds:
        tobix-ovl list tobix.ovl
    Look at its pictures, change them, and pack them again:
        tobix-ovl unpack tobix.ovl pictures
        tobix-ovl pack tobix.ovl pictures/picture-*.png
    Pack to standard output and list what arrives through the pipe:
        tobix-ovl pack - cat.jpg | tobix-ovl list -
)";

// Derives neither from Error nor from std::exception, so that only its own handler in RunOvlTool
// takes it, the one that adds kUsage and returns kExitUsage. The message comes without the
// "tobix-ovl: " prefix, which that handler puts in front.
struct UsageError {
  std::string message;
};

// Whether the name ends as an image's name does, in any case.
bool HasImageExtension(const std::string& name) {
  std::string lower = name;
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 in a file name would be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Compares the ends of the strings: "Beach.JPG" becomes "beach.jpg" and matches ".jpg". The
  // length is tested first, since for a shorter name the subtraction would wrap round.
  for (std::string_view end : {".png", ".jpg", ".jpeg", ".jpe", ".jfif"})
    if (lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0) return true;
  return false;
}

// List masks levels to 0..63 before they come here, so the text is 8 characters wide and its
// columns line up. Even three levels of 255 take 11 characters and the closing zero, which fits in
// the buffer.
std::string Triple(const std::array<uint8_t, 3>& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%2u %2u %2u", c[0], c[1], c[2]);
  return text;
}

// Options may stand anywhere before "--", also between the names, and of several fit options the
// last one counts. The first name is the output, the rest are images.
int Pack(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  Fit fit = Fit::kLetterbox;
  QuantiseOptions options;
  std::vector<std::string> names;
  bool options_ended = false;
  for (const std::string& w : words) {
    // The length test lets a lone "-" through as a name, meaning standard output. The first "--"
    // is dropped, and whatever follows it is a name, even if it begins with a dash.
    if (!options_ended && w.size() > 1 && w[0] == '-') {
      if (w == "--") options_ended = true;
      else if (w == "--letterbox") fit = Fit::kLetterbox;
      else if (w == "--fill") fit = Fit::kFill;
      else if (w == "--stretch") fit = Fit::kStretch;
      else if (w == "--dither") options.dither = true;
      else throw UsageError{"unknown option '" + w + "' for pack"};
    } else {
      names.push_back(w);
    }
  }
  // Two separate checks, so that the second can quote the one name that was given.
  if (names.empty()) throw UsageError{"pack needs the picture file to write and at least one image"};
  if (names.size() < 2) throw UsageError{"pack needs at least one image after " + Quoted(names[0])};
  // The picture file comes first; an image there is most likely a
  // forgotten OUT.ovl, and writing it would destroy that image.
  const bool to_stdout = names[0] == "-";
  // The extension catches a name whose file need not exist yet; DetectImageKind catches an image
  // that is already there under another name. This has to come before the output is opened.
  if (!to_stdout && (HasImageExtension(names[0]) || DetectImageKind(names[0])))
    throw UsageError{"the first name, " + Quoted(names[0]) + ", is the picture file to write, not an image; " +
                     "name the picture file first (tobix-ovl pack OUT.ovl IMAGE...)"};
  // Standard output carries the picture file itself; the report goes aside.
  std::ostream& report = to_stdout ? err : out;

  // Each picture goes to the file as it is made, so that memory holds one
  // at a time however many there are. Standard output gets the whole file
  // only once every image has been read, from a copy kept aside.
  std::optional<ReplacingFile> file;
  // A file from std::tmpfile is removed when it is closed, so nothing has to be cleaned up when an
  // image fails.
  File spool;
  if (to_stdout) {
    spool.reset(std::tmpfile());
    if (!spool) throw Error(std::string("cannot write standard output: no temporary file: ") + std::strerror(errno));
  } else {
    // Until Commit is called an existing file of this name stays as it was, so any exception
    // thrown in the loop below leaves it untouched.
    file.emplace(names[0]);
  }
  std::FILE* sink = to_stdout ? spool.get() : file->get();
  const std::string sink_name = to_stdout ? "standard output" : Quoted(names[0]);
  std::size_t count = 0;
  // Starts at 1 because names[0] is the output; i is therefore also the picture's number in the
  // report.
  for (std::size_t i = 1; i < names.size(); ++i) {
    int width = 0, height = 0;
    Picture picture;
    // Caught here and not left to RunOvlTool, because only here is it known which image was too
    // large, and the message can name it.
    try {
      picture = QuantiseImage(FitToPicture(ReadImage(names[i], &width, &height), fit), options);
    } catch (const std::bad_alloc&) {
      throw Error(Quoted(names[i]) + ": " + kOutOfMemory);
    }
    // Counts the palette entries that pixels refer to. Two entries with equal levels would count
    // as two here, while List shows entries and distinct colours apart.
    std::array<bool, 256> used{};
    for (uint8_t index : picture.pixels) used[index] = true;
    if (!WritePicture(sink, picture)) throw Error("cannot write " + sink_name + ": " + std::strerror(errno));
    ++count;
    report << "picture " << i << ": " << names[i] << " (" << width << "x" << height << ", "
           << std::count(used.begin(), used.end(), true) << " colours)\n";
  }
  if (to_stdout) {
    // Data still in the buffer may fail to reach the disk only now, and std::rewind returns no
    // result, so the flush is done and checked on its own first.
    if (std::fflush(sink) != 0) throw Error(std::string("cannot write standard output: ") + std::strerror(errno));
    std::rewind(sink);
    // Cleared so that the message below cannot attach the reason of some earlier, unrelated
    // failure; while it is still zero no reason is given.
    errno = 0;
    char buffer[1 << 16];
    // The stream is tested before each read, so copying stops at the first failed write. fread
    // returns 0 at the end and on an error alike, which is why ferror is asked after the loop.
    for (std::size_t n; out && (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;)
      out.write(buffer, static_cast<std::streamsize>(n));
    out.flush();
    if (!out || std::ferror(sink))
      throw Error(std::string("cannot write standard output") +
                  (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
  } else {
    file->Commit();
  }
  // The size is computed from the count: 3 pictures give 3 * 64,768 = "194,304 bytes".
  report << "wrote " << (to_stdout ? "standard output" : names[0]) << ": " << count
         << (count == 1 ? " picture, " : " pictures, ") << GroupedNumber(count * kRecordBytes) << " bytes\n";
  return kExitOk;
}

// "NAME: 3 pictures of 64,768 bytes and a short last record".
std::string Summary(const std::string& name, std::uint64_t pictures, bool short_tail) {
  return (name == "-" ? "standard input" : name) + ": " + std::to_string(pictures) +
         (pictures == 1 ? " picture" : " pictures") + " of " + GroupedNumber(kRecordBytes) + " bytes" +
         (short_tail ? " and a short last record" : "") + "\n";
}

// Prints one row for each whole record while reading, so memory does not grow with the length of
// the file.
int List(const std::vector<std::string>& words, std::ostream& out) {
  if (words.size() != 1) throw UsageError{"list needs exactly one picture file"};
  // The constructor reads the first record and throws if this is no picture file, so in that case
  // no heading has been printed yet.
  PictureReader reader(words[0]);
  // With the size known the summary heads the table; from a pipe it can
  // only follow it.
  if (reader.Size()) out << Summary(words[0], *reader.Size() / kRecordBytes, *reader.Size() % kRecordBytes != 0);
  out << "picture  entries used  colours  darkest   brightest\n";
  std::uint64_t n = 0, high_levels = 0;
  Picture p;
  // Testing the stream first ends the reading early when the output has failed, for instance on a
  // full disk; RunOvlTool then reports it.
  while (out && reader.Next(p)) {
    ++n;
    // Looks at all 768 levels of the palette, including those of entries no pixel uses.
    for (uint8_t level : p.palette) high_levels += level > 63;
    std::array<bool, 256> used{};
    for (uint8_t index : p.pixels) used[index] = true;
    std::size_t entries = 0;
    std::set<std::array<uint8_t, 3>> colours;
    std::array<uint8_t, 3> darkest{}, brightest{};
    // Both start outside the possible sums, 0 to 10 * 63 = 630, so the first used entry sets
    // darkest and brightest alike.
    int dark_sum = 1000, bright_sum = -1;
    for (int index = 0; index < 256; ++index) {
      if (!used[index]) continue;
      ++entries;
      auto c = p.Colour(index);
      // Masked before anything is compared, so colours count as the adapter shows them: a level of
      // 70 becomes 6, and two entries that differ only in the high bits are one colour.
      for (auto& level : c) level &= 63;
      colours.insert(c);
      // Weighted as the eye sees brightness (green most, blue least).
      int sum = 3 * c[0] + 6 * c[1] + c[2];
      // Full green weighs 6 * 63 = 378, full red 189 and full blue 63. The strict comparisons
      // leave the lowest index in place when sums are equal.
      if (sum < dark_sum) dark_sum = sum, darkest = c;
      if (sum > bright_sum) bright_sum = sum, brightest = c;
    }
    char line[96];
    std::snprintf(line, sizeof line, "%7llu  %12zu  %7zu  %s  %s\n", static_cast<unsigned long long>(n), entries,
                  colours.size(), Triple(darkest).c_str(), Triple(brightest).c_str());
    out << line;
  }
  // Has its value only after Next has returned false, so it must be read after the loop.
  std::uint64_t size = reader.ShortTailBytes();
  if (!reader.Size()) out << Summary(words[0], n, size != 0);
  if (size != 0) {
    out << "short last record: " << GroupedNumber(size) << " bytes, ";
    // A tail of 1,000 bytes is reported as a palette and 232 of 64,000 pixel bytes; this test also
    // keeps the subtraction below from wrapping.
    if (size < kPaletteBytes) out << "less than a palette (" << GroupedNumber(kPaletteBytes) << " bytes)\n";
    else
      out << "a palette and " << GroupedNumber(size - kPaletteBytes) << " of " << GroupedNumber(kPixelBytes)
          << " pixel bytes\n";
  }
  if (high_levels > 0)
    out << "note: " << high_levels << " palette levels are above 63; the adapter keeps their low six bits\n";
  return kExitOk;
}

// A short last record is mentioned on the error stream but does not change the exit status: the
// whole pictures have been written.
int Unpack(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() != 2) throw UsageError{"unpack needs a picture file and a directory"};
  // Opened before the directory is made, so that a name which is no picture file leaves no new
  // directory behind.
  PictureReader reader(words[0]);
  std::filesystem::path dir = words[1];
  std::error_code ec;
  // With an error code this call does not throw. Whether there is a directory afterwards is what
  // decides, so one that already exists is fine.
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir))
    throw Error("cannot make the directory " + Quoted(dir) + (ec ? ": " + ec.message() : ": a file has that name"));
  // Numbers as wide as the count, so that the names sort in order; from a
  // pipe the count is not known.
  std::size_t digits = 2;
  // 128 pictures need three digits, so the first is picture-001.png; up to 99 the minimum of two
  // holds.
  if (reader.Size()) digits = std::max(digits, std::to_string(*reader.Size() / kRecordBytes).size());
  Picture picture;
  for (std::uint64_t n = 1; reader.Next(picture); ++n) {
    std::string number = std::to_string(n);
    // From a pipe the number can outgrow the two digits, as picture-100.png does; without the test
    // the subtraction would wrap.
    if (number.size() < digits) number.insert(0, digits - number.size(), '0');
    std::filesystem::path name = dir / ("picture-" + number + ".png");
    WritePicturePng(name, picture);
    out << "wrote " << name.string() << "\n";
  }
  if (reader.ShortTailBytes() != 0)
    err << "tobix-ovl: " << (words[0] == "-" ? "standard input" : words[0]) << ": the short last record ("
        << GroupedNumber(reader.ShortTailBytes()) << " bytes) is not unpacked\n";
  return kExitOk;
}

}  // namespace

int RunOvlTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError{"no command given"};
    const std::string& command = args[0];
    // Help and version are looked for only before "--", so that a file named --help can still be
    // given after it. They are found behind a command too, and win over mistakes in the other
    // words; of several, the first is answered.
    auto options_end = std::find(args.begin(), args.end(), "--");
    auto asked = std::find_if(args.begin(), options_end,
                              [](const std::string& a) { return a == "--help" || a == "-h" || a == "--version"; });
    if (asked != options_end) {
      if (*asked == "--version") out << "tobix-ovl " << TOBIX_VERSION << "\n";
      else out << kHelp;
      return kExitOk;
    }
    // Any "--" is still among these words; Pack takes it out itself.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    int status;
    if (command == "pack") status = Pack(rest, out, err);
    else if (command == "list") status = List(rest, out);
    else if (command == "unpack") status = Unpack(rest, out, err);
    else throw UsageError{"unknown command '" + command + "'"};
    // Flushed before the test, so that a failure to write buffered text shows here and the command
    // does not end with status 0.
    out.flush();
    if (!out) throw Error("cannot write standard output");
    return status;
  } catch (const UsageError& e) {
    err << "tobix-ovl: " << e.message << "\n" << kUsage << "Try 'tobix-ovl --help' for more.\n";
    return kExitUsage;
  } catch (const Error& e) {
    err << "tobix-ovl: " << e.what() << "\n";
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler has to stand before the general
    // one for its own text to be used.
    err << "tobix-ovl: " << kOutOfMemory << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    // Takes what the library throws itself, such as a filesystem error from is_directory in
    // Unpack.
    err << "tobix-ovl: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace ovl
