/*
 * Supports the print tests from both ends: it makes the pictures and the environment that go in,
 * and reads back the jobs that come out. FakeSpooler points PATH at its own lp, lpr and lpstat;
 * their prepared answers and the records of their calls pass through files in one state directory.
 * The parsers at the end take label-language jobs apart into a position and packed rows, which
 * printed_dots turns into dots that can be compared across languages. Environment changes affect
 * the whole process, so objects that make them must be destroyed in reverse order.
 */
#include "print_test_support.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <png.h>

#include "common/base64.h"
#include "print/png_codec.h"

namespace print_test {

ScratchDir::ScratchDir() {
    // mkdtemp writes over the X's in place, so it needs a string it may change. The base directory
    // follows TMPDIR: a ScratchDir made while a FakeSpooler lives lands in that spooler's tmp
    // directory, which is then no longer empty.
    std::string tmpl = (fs::temp_directory_path() / "quorix-print-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// A file that can't be opened reads as an empty string, without an error. calls() relies on this
// for a tool that never ran; job() likewise gives an empty string for a call that never happened.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

Picture make_picture(std::uint32_t w, std::uint32_t h, PixelLayout layout, std::uint8_t depth,
                     std::vector<std::uint8_t> samples) {
    Picture p;
    p.width = w;
    p.height = h;
    p.layout = layout;
    p.bit_depth = depth;
    p.samples.assign(samples.begin(), samples.end());
    return p;
}

// The width is that of the first row, so all rows must be equally long. {{0, 255, 255}, {0, 255,
// 255}} becomes 3 x 2 opaque pixels, 24 bytes; no rows give a 0 x 0 picture.
Picture rgba_from_grey(const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> s;
    for (const auto& row : rows)
        for (auto g : row) s.insert(s.end(), {g, g, g, 255});
    auto w = rows.empty() ? 0u : static_cast<std::uint32_t>(rows[0].size());
    return make_picture(w, static_cast<std::uint32_t>(rows.size()), PixelLayout::Rgba, 8, std::move(s));
}

std::vector<std::uint8_t> png_bytes(const Picture& p) {
    auto png = quorix_lib::protocol_printing::encode_png(p);
    EXPECT_TRUE(png.ok()) << (png.ok() ? "" : png.error());
    return png.ok() ? png.value() : std::vector<std::uint8_t>{};
}

namespace {

void append_png_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

} // namespace

// Rows come packed, the leftmost pixel in the high bit and a set bit for white. libpng reads width
// / 8 bytes, rounded up, from each row, so 9 pixels need 2 bytes.
std::vector<std::uint8_t> one_bit_png(std::uint32_t width, const std::vector<std::vector<std::uint8_t>>& rows,
                                      bool interlaced, bool transparency) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it has to be set before the
    // writing calls.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the 1-bit picture";
        return {};
    }
    png_set_write_fn(png, &out, append_png_bytes, nullptr);
    png_set_IHDR(png, info, width, static_cast<png_uint_32>(rows.size()), 1, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_16 black{};
    if (transparency) png_set_tRNS(png, info, nullptr, 0, &black);
    png_write_info(png, info);
    // Adam7 takes seven passes, and each is given all the rows; libpng picks out the pixels that
    // belong to the pass.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::optional<PngResolution> png_resolution(const std::string& png) {
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{static_cast<std::uint8_t>(png[at])} << 24 |
               std::uint32_t{static_cast<std::uint8_t>(png[at + 1])} << 16 |
               std::uint32_t{static_cast<std::uint8_t>(png[at + 2])} << 8 | static_cast<std::uint8_t>(png[at + 3]);
    };
    // Starts after the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the data and 4
    // of checksum, so an IHDR with 13 bytes of data moves the walk from 8 to 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = be32(at);
        if (png.compare(at + 4, 4, "pHYs") == 0 && length == 9 && at + 17 <= png.size())
            return PngResolution{be32(at + 8), be32(at + 12), png[at + 16] == 1};
        if (png.compare(at + 4, 4, "IDAT") == 0) break; // pHYs comes before the pixels or not at all
        at += 12 + std::size_t{length};
    }
    return std::nullopt;
}

std::string data_url_of_bytes(const std::vector<std::uint8_t>& bytes) {
    return "data:image/png;base64," + quorix_lib::base64::encode(bytes);
}

std::string data_url(const Picture& p) { return data_url_of_bytes(png_bytes(p)); }

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
    // Copied before the change, since setenv may invalidate what getenv returned. old_ stays empty
    // for a variable that was not set, and the destructor then unsets it again.
    if (const char* old = std::getenv(name.c_str())) old_ = old;
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

namespace {
fs::path sub(const ScratchDir& root, const char* name) {
    fs::create_directories(root.path() / name);
    return root.path() / name;
}
} // namespace

// Members are built in the order of their declaration, so root_ must be declared before the
// directories, and these before the variables that point to them. The new HOME and CUPS_SERVERROOT
// keep a user's own CUPS settings out of the test; LPDEST and PRINTER are cleared because they can
// name a default queue.
PrivateCupsClient::PrivateCupsClient(const fs::path& server_dir)
    : home_(sub(root_, "home")), config_(sub(root_, "cups")),
      server_("CUPS_SERVER", (server_dir / "run" / "cups.sock").string()), home_env_("HOME", home_.string()),
      config_env_("CUPS_SERVERROOT", config_.string()), lpdest_("LPDEST", std::nullopt),
      printer_("PRINTER", std::nullopt) {}

// PATH holds only the spooler's own bin, so a lookup there can't reach the real lp, and a removed
// tool is truly not found. The tools are copied for each spooler because remove_tool and
// make_unexecutable alter them.
FakeSpooler::FakeSpooler()
    : bin_(sub(root_, "bin")), state_(sub(root_, "state")), tmp_(sub(root_, "tmp")), path_("PATH", bin_.string()),
      state_env_("FAKE_SPOOLER_DIR", state_.string()), tmp_env_("TMPDIR", tmp_.string()) {
    for (const char* tool : {"lp", "lpr", "lpstat"}) {
        fs::copy_file(fs::path(QUORIX_FAKE_SPOOLER_DIR) / "fake-tool", bin_ / tool);
        fs::permissions(bin_ / tool, fs::perms(0755));
    }
}

void FakeSpooler::answer(const std::string& key, const std::string& out, const std::string& err, int exit) {
    write_file(state_ / (key + ".stdout"), out);
    write_file(state_ / (key + ".stderr"), err);
    write_file(state_ / (key + ".exit"), std::to_string(exit));
}

// Uses a file of its own, such as lp.exit.2 for the second call of lp, so it may be set before or
// after answer().
void FakeSpooler::exit_on_call(const std::string& key, int call, int exit) {
    write_file(state_ / (key + ".exit." + std::to_string(call)), std::to_string(exit));
}

void FakeSpooler::end_by_signal(const std::string& key, int signal) {
    write_file(state_ / (key + ".signal"), std::to_string(signal));
}

void FakeSpooler::remove_tool(const std::string& tool) { fs::remove(bin_ / tool); }

// The file stays in place without its execute bits, so starting it fails for lack of permission
// and not because it is missing.
void FakeSpooler::make_unexecutable(const std::string& tool) { fs::permissions(bin_ / tool, fs::perms(0644)); }

int FakeSpooler::calls(const std::string& tool) const {
    auto text = read_file(state_ / (tool + ".count"));
    return text.empty() ? 0 : std::stoi(text);
}

// Each recorded argument ends with a NUL, so empty ones and those with line breaks come back
// whole: `-d` followed by two NULs gives "-d" and "". Calls count from 1.
std::vector<std::string> FakeSpooler::args(const std::string& tool, int call) const {
    auto text = read_file(state_ / (tool + "." + std::to_string(call) + ".args"));
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string FakeSpooler::job(const std::string& tool, int call) const {
    return read_file(state_ / (tool + "." + std::to_string(call) + ".job"));
}

std::string FakeSpooler::mode(const std::string& tool, int call) const {
    auto m = read_file(state_ / (tool + "." + std::to_string(call) + ".mode"));
    while (!m.empty() && m.back() == '\n') m.pop_back();
    return m;
}

std::vector<fs::path> files_with_prefix(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    return found;
}

namespace {

// Reads "n<sep>" at `at`, moving past the separator.
bool number(const std::string& s, std::size_t& at, char sep, long& out) {
    // For `16,40` with at on 0, out becomes 16 and at moves to 3, where the next number starts.
    // Without a separator both stay as they were.
    auto end = s.find(sep, at);
    if (end == std::string::npos) return false;
    out = std::stol(s.substr(at, end - at));
    at = end + 1;
    return true;
}

// A job that is cut short gives false before anything is read. at is a copy, so the caller steps
// over the digits itself; bytes are added to those in out, which joins ZPL bands into one picture.
bool hex_bytes(const std::string& s, std::size_t at, std::size_t count, std::vector<std::uint8_t>& out) {
    if (at + 2 * count > s.size()) return false;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(at + 2 * i, 2), nullptr, 16)));
    return true;
}

} // namespace

std::optional<Graphic> graphic_of(const std::string& language, const std::string& job) {
    Graphic g;
    long x = 0, y = 0, b = 0, r = 0, t = 0;
    std::size_t at;
    bool ok = false;
    if (language == "tspl" && (at = job.find("BITMAP ")) != std::string::npos) {
        // After x, y, bytes per row, rows and mode, the raw data starts right behind the comma.
        // Its length has to come from bytes times rows, because the data may hold any byte value.
        at += 7;
        long mode = 0;
        ok = number(job, at, ',', x) && number(job, at, ',', y) && number(job, at, ',', b) && number(job, at, ',', r) &&
             number(job, at, ',', mode) && at + b * r <= job.size();
        if (ok) g.data.assign(job.begin() + at, job.begin() + at + b * r);
    } else if (language == "epl" && (at = job.find("GW")) != std::string::npos) {
        at += 2;
        ok = number(job, at, ',', x) && number(job, at, ',', y) && number(job, at, ',', b) && number(job, at, ',', r) &&
             at + b * r <= job.size();
        if (ok) g.data.assign(job.begin() + at, job.begin() + at + b * r);
    } else if (language == "zpl" && job.find("^FO") != std::string::npos) {
        // The picture may come in bands, one field each, every band below the one before: read back whole.
        ok = true;
        std::size_t fields = 0;
        // `^FO16,40`, a line break and `^GFA,2,2,1,8080^FS` give x 16, y 40, one byte a row and
        // two rows. After a field, at rests on its digits, which can't be mistaken for the next
        // ^FO.
        for (at = job.find("^FO"); ok && at != std::string::npos; at = job.find("^FO", at)) {
            at += 3;
            long fx = 0, fy = 0, t2 = 0, fb = 0;
            ok = number(job, at, ',', fx) && number(job, at, '\r', fy) && job.compare(at, 6, "\n^GFA,") == 0;
            if (!ok) break;
            at += 6;
            ok = number(job, at, ',', t) && number(job, at, ',', t2) && number(job, at, ',', fb) && fb > 0 && t == t2 &&
                 t % fb == 0 && hex_bytes(job, at, t, g.data) && job.compare(at + 2 * t, 5, "^FS\r\n") == 0;
            if (ok && fields == 0) {
                x = fx;
                y = fy;
                b = fb;
            }
            // r counts the rows read so far: a band of 2 rows at y 40 must be followed by one at
            // 42 with the same x and width, so a gap or an overlap fails.
            ok = ok && fx == x && fy == y + r && fb == b;
            EXPECT_TRUE(ok) << "ZPL field " << fields + 1 << " does not continue the picture";
            r += b ? t / b : 0;
            ++fields;
        }
        ok = ok && fields > 0;
    } else if (language == "cpcl" && (at = job.find("\nEG ")) != std::string::npos) {
        // CPCL gives bytes per row and rows before x and y, with spaces between them, and the data
        // as hexadecimal digits.
        at += 4;
        ok = number(job, at, ' ', b) && number(job, at, ' ', r) && number(job, at, ' ', x) && number(job, at, ' ', y) &&
             hex_bytes(job, at, b * r, g.data);
    }
    EXPECT_TRUE(ok) << "no readable " << language << " graphic in the job";
    if (!ok) return std::nullopt;
    g.bytes_per_row = b;
    g.rows = r;
    g.x = x;
    g.y = y;
    return g;
}

// One row of a stored ZPL graphic in the compressed form: hexadecimal digits, each after an optional repeat
// count (G to Y for 1 to 19, g to z for 20 to 400 in twenties); "," ends the row with 0s, "!" with Fs, and ":"
// alone repeats the row before.
bool zpl_row(const std::string& s, std::size_t& at, std::size_t digits, const std::string& previous, std::string& row) {
    row.clear();
    while (row.size() < digits) {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
        if (at >= s.size()) return false;
        char c = s[at++];
        if (c == ':' && row.empty()) {
            row = previous;
            return true;
        }
        std::size_t count = 0;
        for (; (c >= 'G' && c <= 'Y') || (c >= 'g' && c <= 'z'); c = at < s.size() ? s[at++] : '\0')
            count += c <= 'Y' ? std::size_t(c - 'F') : std::size_t(c - 'f') * 20;
        if (c == ',' || c == '!') {
            row.append(digits - row.size(), c == ',' ? '0' : 'F');
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            // No count means one digit. The cap keeps a repeat inside the row, so that each row
            // has the exact length the next one may copy.
            row.append(std::min(std::max<std::size_t>(count, 1), digits - row.size()), c);
        } else {
            return false;
        }
    }
    return true;
}

std::vector<Graphic> zpl_stored_graphics(const std::string& job) {
    std::vector<Graphic> graphics;
    for (std::size_t at = job.find("~DG"); at != std::string::npos; at = job.find("~DG", at)) {
        at = job.find(',', at) + 1; // past the graphic's name
        long total = 0, per_row = 0;
        if (!number(job, at, ',', total) || !number(job, at, ',', per_row) || per_row <= 0) break;
        Graphic g;
        g.bytes_per_row = static_cast<std::size_t>(per_row);
        g.rows = static_cast<std::size_t>(total / per_row);
        // All zeros, so a colon in the first row gives a blank row. Its size, two digits a byte,
        // is also the length that zpl_row must fill.
        std::string previous(2 * g.bytes_per_row, '0'), row;
        for (std::size_t y = 0; y < g.rows; ++y) {
            if (!zpl_row(job, at, previous.size(), previous, row) || !hex_bytes(row, 0, g.bytes_per_row, g.data)) {
                ADD_FAILURE() << "graphic " << graphics.size() + 1 << " breaks off in row " << y;
                return graphics;
            }
            previous = row;
        }
        graphics.push_back(std::move(g));
    }
    return graphics;
}

// A 1 prints in ZPL and CPCL, a 0 in TSPL and EPL; the result is true for a printed dot in each.
// width leaves out the padding bits and must not exceed 8 * bytes_per_row: at width 3, the byte 80
// in ZPL and 7F in TSPL both give true, false, false.
std::vector<bool> printed_dots(const std::string& language, const print_test::Graphic& g, std::uint32_t width) {
    const bool ones_print = language == "zpl" || language == "cpcl";
    std::vector<bool> dots;
    for (std::size_t y = 0; y < g.rows; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            bool bit = g.data[y * g.bytes_per_row + x / 8] & (0x80 >> (x % 8));
            dots.push_back(bit == ones_print);
        }
    return dots;
}

} // namespace print_test
