#pragma once

// Helpers shared by the print engine's tests: scratch folders, small pictures, and the fake spooler tools.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "print/picture.h"

namespace print_test {

namespace fs = std::filesystem;
using quorix_lib::protocol_printing::Picture;
using quorix_lib::protocol_printing::PixelLayout;

// A fresh folder, removed with everything in it at the end.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string read_file(const fs::path& p);
void write_file(const fs::path& p, const std::string& bytes);

// An 8-bit picture from rows of grey levels, stored as RGBA (what the print dialog's canvas gives).
Picture rgba_from_grey(const std::vector<std::vector<std::uint8_t>>& rows);
Picture make_picture(std::uint32_t w, std::uint32_t h, PixelLayout layout, std::uint8_t depth,
                     std::vector<std::uint8_t> samples);

std::vector<std::uint8_t> png_bytes(const Picture& p);

// A 1-bit grey PNG, as the print dialog sends its picture: `rows` packed eight pixels a byte, the leftmost
// in the top bit, a 1 bit for white, (width + 7) / 8 bytes a row, padding bits as given. Optionally
// interlaced, and with a transparency chunk that makes black transparent.
std::vector<std::uint8_t> one_bit_png(std::uint32_t width, const std::vector<std::vector<std::uint8_t>>& rows,
                                      bool interlaced = false, bool transparency = false);

// What a PNG file's pHYs chunk says: pixels per metre across and down, and whether the unit is the metre.
struct PngResolution {
    std::uint32_t x = 0, y = 0;
    bool metre = false;
    bool operator==(const PngResolution&) const = default;
};
std::optional<PngResolution> png_resolution(const std::string& png);
std::string data_url(const Picture& p);
std::string data_url_of_bytes(const std::vector<std::uint8_t>& bytes);

// Replaces the environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// The spooler tools as the printing tests run them against the private server in `server_dir`
// (scripts/cups-test-server.sh): that server, a home and a configuration folder of the test's own, and no
// destination named in the environment. A user's ~/.cups/lpoptions or client.conf, the root user's
// /etc/cups/lpoptions, LPDEST, PRINTER and CUPS_SERVER all change what the tools answer; the program honours
// them as `lpstat -d` does, so only the tests set them aside.
class PrivateCupsClient {
  public:
    explicit PrivateCupsClient(const fs::path& server_dir);
    const fs::path& home() const { return home_; }          // holds .cups/lpoptions when a test writes one
    const fs::path& server_root() const { return config_; } // the tools' own lpoptions and client.conf

  private:
    ScratchDir root_;
    fs::path home_, config_;
    ScopedEnv server_, home_env_, config_env_, lpdest_, printer_;
};

// lp, lpr and lpstat replaced by tests/fake-spooler/fake-tool, on a PATH that holds nothing else; TMPDIR points
// at a folder of its own so leftover job files show.
class FakeSpooler {
  public:
    FakeSpooler();

    // What the tool answers (KEY as the fake tool names it: "lp", "lpr", "lpstat-d", "lpstat-e").
    void answer(const std::string& key, const std::string& out, const std::string& err = "", int exit = 0);
    void exit_on_call(const std::string& key, int call, int exit);
    void end_by_signal(const std::string& key, int signal);
    void remove_tool(const std::string& tool);
    void make_unexecutable(const std::string& tool);

    int calls(const std::string& tool) const;
    std::vector<std::string> args(const std::string& tool, int call) const;
    std::string job(const std::string& tool, int call) const;  // the job file's bytes as the tool saw them
    std::string mode(const std::string& tool, int call) const; // its permission bits, octal
    const fs::path& tmpdir() const { return tmp_; }

  private:
    ScratchDir root_;
    fs::path bin_, state_, tmp_;
    ScopedEnv path_, state_env_, tmp_env_;
};

// The files in a folder whose names start with `prefix`.
std::vector<fs::path> files_with_prefix(const fs::path& dir, const std::string& prefix);

// The graphic of a job read back: the packed rows as the printer gets them, and where they go.
struct Graphic {
    std::size_t bytes_per_row = 0;
    std::size_t rows = 0;
    int x = 0, y = 0;
    std::vector<std::uint8_t> data;
};
// language: "tspl", "zpl", "epl" or "cpcl". Fails the test (and answers nothing) on a job it cannot read.
std::optional<Graphic> graphic_of(const std::string& language, const std::string& job);

// The graphics stored with ~DG in a job as CUPS's ZPL label driver writes it, one for each page it prints.
std::vector<Graphic> zpl_stored_graphics(const std::string& job);

// Which dots print, as the language reads its graphic: ZPL and CPCL print their 1 bits, TSPL and EPL their 0 bits.
std::vector<bool> printed_dots(const std::string& language, const Graphic& g, std::uint32_t width);

} // namespace print_test
