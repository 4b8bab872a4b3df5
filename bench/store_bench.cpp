// Times the label-store commands on a library of many large designs.
//
//   quorix_store_bench [--dir DIR] [--rows N] [--reps N] [--json]
//
// Seeds DIR/data.db with N designs (content ~20 KB, thumbnail ~15 KB) unless it already holds exactly
// those, then prints the median time of each command. bench/store_bench.py runs this and times the same
// statements in the sqlite3 shell on the same file.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/sqlite.h"

namespace {

namespace fs = std::filesystem;
namespace db = quorix_lib::database;
using Clock = std::chrono::steady_clock;

// What the command line can change. main checks the two counts before run sees them, so the code
// below may rely on at least 16 rows and at least one repetition.
struct Options {
    fs::path dir = fs::temp_directory_path() / "quorix-store-bench";
    long rows = 10000;
    int reps = 101;
    bool json = false;
};

constexpr std::size_t kContentBytes = 20 * 1024;
constexpr std::size_t kThumbnailBytes = 15 * 1024;
// A keyword that hits one design in nine or so (lot7, lot70 ... lot79).
constexpr const char* kKeyword = "lot7";

// The key of design i, padded to nine digits: 42 gives B000000042. seed stores it and the
// get_label_by_key timing builds it again from a row number, so both must go through here. The
// leading B keeps these keys apart from the N keys that the save_label timing adds.
std::string key_of(long i) {
    char k[32];
    std::snprintf(k, sizeof k, "B%09ld", i);
    return k;
}

// Design content shaped like the front end's stage JSON, varied per design so pages do not repeat.
std::string content_of(long i, std::mt19937& rng) {
    std::string s =
        R"({"attrs":{"width":226,"height":113},"className":"Stage","children":[{"className":"Layer","children":[)";
    // Shapes are added until 200 bytes or fewer are left. One shape takes roughly 140 bytes, so
    // the finished text, closing brackets included, ends a little under kContentBytes.
    std::uniform_int_distribution<int> coord(0, 400);
    int n = 0;
    while (s.size() < kContentBytes - 200) {
        char shape[512];
        std::snprintf(
            shape, sizeof shape,
            R"(%s{"attrs":{"id":"shape-%ld-%d","x":%d,"y":%d,"width":%d,"height":%d,"text":"Item %d","fontSize":14,"fill":"#000000"},"className":"Text"})",
            n ? "," : "", i, n, coord(rng), coord(rng), coord(rng), coord(rng), coord(rng));
        s += shape;
        ++n;
    }
    // Closes, in this order, the layer's children, the layer, the stage's children and the stage
    // opened above.
    s += "]}]}";
    return s;
}

// Random characters after a data URL's opening, filled up to exactly kThumbnailBytes. Only the
// size and the lack of repetition matter here; the text is no real picture.
std::string thumbnail_of(std::mt19937& rng) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s = "data:image/png;base64,iVBORw0KGgo";
    std::uniform_int_distribution<int> pick(0, 63);
    while (s.size() < kThumbnailBytes) s += alphabet[pick(rng)];
    return s;
}

quorix_lib::SaveLabelArgs design(long i, std::mt19937& rng) {
    quorix_lib::SaveLabelArgs a;
    a.name = "Design " + std::to_string(i);
    // The lot number is what the keyword search hits: design 172 gets lot72, which contains lot7,
    // while design 180 gets lot80 and is passed over.
    a.description = "product sku" + std::to_string(i) + " lot" + std::to_string(i % 100) + " batch fragile";
    a.key = key_of(i);
    a.width = 60;
    a.height = 30;
    a.shape_type = i % 5 ? "rectangle" : "circle";
    a.margin = 1.5;
    a.content = content_of(i, rng);
    a.thumbnail = thumbnail_of(rng);
    return a;
}

// Returns false whatever the message, so that a caller can report and give up in one statement.
bool fail(const std::string& what) {
    std::fprintf(stderr, "store_bench: %s\n", what.c_str());
    return false;
}

// One transaction for the whole library, so seeding takes seconds, not one fsync per design.
bool seed(const Options& o) {
    const fs::path file = o.dir / "data.db";
    {
        // The inner block closes this connection before the file is removed below. A file that
        // does not open, or has no labels table, is no error here: it falls through to seeding.
        auto conn = quorix_lib::sqlite::Connection::open(file);
        if (conn.ok()) {
            auto st = conn.value().prepare("SELECT count(*), max(id) FROM labels");
            if (st.ok() && st.value().step().ok()) {
                auto count = st.value().column_int64(0), max = st.value().column_int64(1);
                // Both figures must match, because the timings pick ids from 1 to rows. A count
                // alone would accept a library where one design was deleted and another added,
                // with 10,000 rows but a highest id of 10,001.
                if (count.ok() && max.ok() && count.value() == o.rows && max.value() == o.rows) return true;
            }
        }
    }
    std::fprintf(stderr, "store_bench: seeding %ld designs into %s\n", o.rows, file.c_str());
    std::error_code ec;
    fs::remove(file, ec);
    // Called for its effect on the file: it sets up the labels table that the INSERT below needs.
    if (auto r = db::open_database(o.dir); !r.ok()) return fail(r.error());
    auto conn = quorix_lib::sqlite::Connection::open(file);
    if (!conn.ok()) return fail(conn.error());
    auto& c = conn.value();
    // A return before COMMIT leaves none of the designs stored, so the next run does not mistake a
    // partial library for a full one.
    if (auto r = c.execute("BEGIN"); !r.ok()) return fail(r.error());
    std::mt19937 rng(42);
    for (long i = 1; i <= o.rows; ++i) {
        auto a = design(i, rng);
        auto st = c.prepare("INSERT INTO labels (name, description, key, width, height, shape_type, margin, content, "
                            "thumbnail, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)");
        if (!st.ok()) return fail(st.error());
        auto& s = st.value();
        // One design a minute, newest last, with a fraction like the real clock's.
        char stamp[48];
        // Seconds since the start of 1 January. Design 1500 gives 90,000, so day 2, 01:00, and the
        // fraction .878500; the default 10,000 designs end on 7 January.
        const long t = i * 60;
        std::snprintf(stamp, sizeof stamp, "2024-01-%02ldT%02ld:%02ld:00.%06ld+00:00", 1 + t / 86400, t / 3600 % 24,
                      t / 60 % 60, (i * 7919) % 1000000);
        // The chain stops at the first bind that fails, and the connection's message then tells
        // why. Parameter 10 fills both created_at and updated_at.
        bool ok = s.bind(1, std::string_view(a.name)).ok() && s.bind(2, std::string_view(a.description)).ok() &&
                  s.bind(3, std::string_view(a.key)).ok() && s.bind(4, a.width).ok() && s.bind(5, a.height).ok() &&
                  s.bind(6, std::string_view(a.shape_type)).ok() && s.bind(7, a.margin).ok() &&
                  s.bind(8, std::string_view(a.content)).ok() && s.bind(9, std::string_view(a.thumbnail)).ok() &&
                  s.bind(10, std::string_view(stamp)).ok();
        if (!ok) return fail(c.error_message());
        if (auto r = s.step(); !r.ok()) return fail(r.error());
    }
    if (auto r = c.execute("COMMIT"); !r.ok()) return fail(r.error());
    return true;
}

// One line of the result. The name is not owned; the callers pass string literals.
struct Figure {
    const char* name;
    double median_us;
    int reps;
};

// Median of `reps` calls of `call`, each timed alone; a failing call ends the run.
bool time_it(const char* name, int reps, const std::function<bool(int)>& call, std::vector<Figure>& out) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(reps));
    for (int r = 0; r < reps; ++r) {
        const auto t0 = Clock::now();
        if (!call(r)) return false;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    // Only the middle element has to be in its place, so a full sort is not needed. With 101
    // timings it is index 50; with an even number, such as 20, it is the upper of the two middle
    // ones, index 10.
    std::nth_element(us.begin(), us.begin() + reps / 2, us.end());
    out.push_back({name, us[static_cast<std::size_t>(reps / 2)], reps});
    return true;
}

bool run(const Options& o) {
    if (!seed(o)) return false;
    std::vector<Figure> figures;
    // A fixed seed, so that runs with the same options pick the same designs. The lookup and the
    // update timings share these picks, which may contain a design twice.
    std::mt19937 rng(7);
    std::uniform_int_distribution<long> any_row(1, o.rows);
    std::vector<long> picks(static_cast<std::size_t>(o.reps));
    for (auto& p : picks) p = any_row(rng);

    // Warm the operating system's cache once, as the shell's runs will find it.
    if (auto r = db::list_labels(o.dir, {std::nullopt, 0, 16}); !r.ok()) return fail(r.error());

    // Listings are repeated a fifth as often, but at least 5 times: 101 gives 20, and 10 gives 5.
    const int list_reps = std::max(5, o.reps / 5);
    auto list = [&](std::optional<std::string> keyword) {
        // The keyword is captured by copy, since the parameter is gone by the time time_it makes
        // the calls.
        return [&o, keyword](int) {
            quorix_lib::ListLabelsArgs a;
            a.keyword = keyword;
            a.limit = 16;
            a.offset = 0;
            auto r = db::list_labels(o.dir, a);
            // A page of fewer than 16 rows counts as a failure, so a listing that finds too little
            // cannot pass for a fast one.
            return r.ok() && r.value().rows.size() == 16 ? true : fail(r.ok() ? "short page" : r.error());
        };
    };
    bool ok = time_it("list_labels", list_reps, list(std::nullopt), figures) &&
              time_it("list_labels_keyword", list_reps, list(std::string(kKeyword)), figures) &&
              time_it(
                  "get_label_by_key", o.reps,
                  [&](int r) {
                      auto got = db::get_label_by_key(o.dir, key_of(picks[static_cast<std::size_t>(r)]));
                      return got.ok() ? true : fail(got.error());
                  },
                  figures);
    if (!ok) return false;

    std::mt19937 content_rng(99);
    // Built once, outside the timed calls, so that generating the text does not weigh on the
    // figures. Number 0 lies outside the seeded 1 to rows.
    const auto fresh = design(0, content_rng);
    std::vector<std::int64_t> saved;
    ok = time_it(
             "save_label", o.reps,
             [&](int r) {
                 auto a = fresh;
                 char k[32];
                 std::snprintf(k, sizeof k, "N%09d", r);
                 a.key = k;
                 auto id = db::save_label(o.dir, a);
                 if (!id.ok()) return fail(id.error());
                 // Remembered for the deletion below, which brings the row count back to what seed
                 // expects.
                 saved.push_back(id.value());
                 return true;
             },
             figures) &&
         time_it(
             "update_label", o.reps,
             [&](int r) {
                 quorix_lib::UpdateLabelArgs u;
                 u.id = picks[static_cast<std::size_t>(r)];
                 u.name = fresh.name;
                 // Worded as seed wrote it for this id, so the keyword still hits the same designs
                 // after the updates.
                 u.description =
                     "product sku" + std::to_string(u.id) + " lot" + std::to_string(u.id % 100) + " batch fragile";
                 u.width = 60;
                 u.height = 30;
                 u.shape_type = "rectangle";
                 u.margin = 1.5;
                 u.content = fresh.content;
                 u.thumbnail = fresh.thumbnail;
                 auto done = db::update_label(o.dir, u);
                 return done.ok() ? true : fail(done.error());
             },
             figures);
    // Leave the library as seeded, so the next run and the shell's runs see the same file.
    for (auto id : saved) (void)db::delete_label(o.dir, id);
    // Checked only after the deletions, so the added designs are removed even when a timing failed
    // halfway.
    if (!ok) return false;

    // The schema step alone, which every command runs before its own statement.
    if (!time_it(
            "open_database", o.reps, [&](int) { return db::open_database(o.dir).ok(); }, figures))
        return false;

    if (o.json) {
        // The whole result is one line on stdout; the seeding notice and errors go to stderr and
        // do not mix with it.
        std::printf("{\"file\": \"%s\", \"rows\": %ld, \"keyword\": \"%s\", \"figures\": {",
                    (o.dir / "data.db").c_str(), o.rows, kKeyword);
        for (std::size_t i = 0; i < figures.size(); ++i)
            std::printf("%s\"%s\": {\"median_us\": %.1f, \"reps\": %d}", i ? ", " : "", figures[i].name,
                        figures[i].median_us, figures[i].reps);
        std::printf("}}\n");
    } else {
        std::printf("%ld designs in %s\n", o.rows, (o.dir / "data.db").c_str());
        for (const auto& f : figures) std::printf("  %-22s %12.1f us  (median of %d)\n", f.name, f.median_us, f.reps);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value, so the loop does not read it as an option. A last option without
        // a value yields an empty text, which atol and atoi turn into 0.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--dir")
            o.dir = value();
        else if (arg == "--rows")
            o.rows = std::atol(value());
        else if (arg == "--reps")
            o.reps = std::atoi(value());
        else if (arg == "--json")
            o.json = true;
        else {
            std::fprintf(stderr, "usage: %s [--dir DIR] [--rows N] [--reps N] [--json]\n", argv[0]);
            return 2;
        }
    }
    // 16 rows are the least that can fill the page the list timing asks for, and a median needs
    // one timing. A count that is not a number reads as 0 and is refused here too.
    if (o.rows < 16 || o.reps < 1) return 2;
    // The exit status is 1 for a failed run, against 2 for unusable arguments.
    return run(o) ? 0 : 1;
}
