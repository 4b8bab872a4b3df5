/*
 * Runs the protocol print command from its JSON arguments down to the jobs that reach a fake lp
 * and lpr. A test changes one part of a payload, prints it, then asks FakeSpooler which tool ran,
 * how often, and with which arguments and bytes. Label languages go raw through lp; the system and
 * fallback paths send a PNG through lpr. FakeSpooler works by changing the environment, so it has
 * to exist before a call that may print. The last tests go below the command, to raw submission
 * and temporary job files.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "print/job_file.h"
#include "print/png_codec.h"
#include "print/protocol_printing.h"
#include "print/raw_submission.h"
#include "print_test_support.h"

namespace {

using nlohmann::json;
using namespace quorix_lib;
using namespace quorix_lib::protocol_printing;
using print_test::FakeSpooler;
using print_test::rgba_from_grey;

// Three by two pixels with a dark left column, so that a turn shows. Packed with 1 for a dot, each
// row is 100 and becomes the byte 80; turned, the picture is two by three with a dark top row.
Picture sample() { return rgba_from_grey({{0, 255, 255}, {0, 255, 255}}); }

json payload(const std::string& protocol = "TSPL") {
    return json{{"printerName", "shipping"},
                {"imageData", print_test::data_url(sample())},
                {"width", 60},
                {"height", 40},
                {"offsetX", 2},
                {"offsetY", 5},
                {"copies", 1},
                {"protocol", protocol}};
}

// Runs the whole command, with the record under the key `payload`. read_protocol_print_payload
// takes the record itself, and its errors come without the command's prefix.
Result<void> print(const json& p) {
    args::Payload call = json{{"payload", p}};
    return print_label_protocol(args::Reader("print_label_protocol", call));
}

std::string refusal(const std::string& detail) {
    return "invalid args `payload` for command `print_label_protocol`: " + detail;
}

const std::string copies_rule = "a whole number of copies from 1 to 9999";

TEST(ProtocolPayload, ReadingRules) {
    auto base = payload();
    // The record may also come as an array in field order. Nulls hold the places of optional
    // fields, and they can't be dropped from the end: the case with ten values is refused for its
    // length.
    auto as_array = json::array({"shipping", base["imageData"], 60, 40, 2, 5, 1, nullptr, "TSPL", nullptr, nullptr});
    struct Case {
        const char* name;
        json value;
        std::string expected; // "ok" or the detail
    };
    auto with = [&](const char* key, json v) {
        auto p = base;
        p[key] = std::move(v);
        return p;
    };
    // Several keys can go at once. With protocol and height both gone, the refusal has to name
    // height, which comes first in the record, although protocol is listed first in that case.
    auto without = [&](std::initializer_list<const char*> keys) {
        auto p = base;
        for (auto k : keys) p.erase(k);
        return p;
    };
    const std::vector<Case> cases{
        {"object", base, "ok"},
        {"array of eleven", as_array, "ok"},
        {"unknown keys ignored", with("Copies", "x"), "ok"},
        {"optional nulls", with("dpi", nullptr), "ok"},
        {"array of ten", json::array({"shipping", "x", 60, 40, 2, 5, 1, nullptr, "TSPL", nullptr}),
         "invalid length 10, expected struct ProtocolPrintPayload with 11 elements"},
        {"text", "payload", "invalid type: string \"payload\", expected struct ProtocolPrintPayload"},
        {"null", nullptr, "invalid type: null, expected struct ProtocolPrintPayload"},
        {"missing copies", without({"copies"}), "missing field `copies`"},
        {"first missing in record order", without({"protocol", "height"}), "missing field `height`"},
        // Copies: whole numbers from 1 to 9,999, anything else refused before a job is spooled.
        {"one copy", with("copies", 1), "ok"},
        {"the most copies", with("copies", 9999), "ok"},
        {"no copy", with("copies", 0), "invalid value: integer `0`, expected " + copies_rule},
        {"negative copies", with("copies", -3), "invalid value: integer `-3`, expected " + copies_rule},
        {"copies over the limit", with("copies", 10000), "invalid value: integer `10000`, expected " + copies_rule},
        {"100,000 copies", with("copies", 100000), "invalid value: integer `100000`, expected " + copies_rule},
        {"copies beyond 32 bits", with("copies", 3000000000LL),
         "invalid value: integer `3000000000`, expected " + copies_rule},
        {"fractional copies", with("copies", 2.5), "invalid value: floating point `2.5`, expected " + copies_rule},
        {"exponent copies", with("copies", json::parse("1e2")),
         "invalid value: floating point `100.0`, expected " + copies_rule},
        {"copies as text", with("copies", "3"), "invalid type: string \"3\", expected " + copies_rule},
        {"null copies", with("copies", nullptr), "invalid type: null, expected " + copies_rule},
        {"null required text", with("protocol", nullptr), "invalid type: null, expected a string"},
        {"rotate90 as number", with("rotate90", 1), "invalid type: integer `1`, expected a boolean"},
        {"printDepth fractional", with("printDepth", 7.5), "invalid type: floating point `7.5`, expected i32"},
    };
    for (const auto& c : cases) {
        auto r = read_protocol_print_payload(c.value);
        // One comparison covers both outcomes: a payload that is accepted by mistake shows "ok"
        // against the expected detail.
        EXPECT_EQ(r.ok() ? "ok" : r.error(), c.expected) << c.name;
    }
    // Being accepted doesn't prove that the values landed in their fields. The offsets are 2 and
    // 5, so 5.0 shows that the two were not swapped, and a null place has to become an absent dpi,
    // not a zero.
    auto read = read_protocol_print_payload(as_array);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().printer_name, "shipping");
    EXPECT_EQ(read.value().offset_y, 5.0);
    EXPECT_FALSE(read.value().dpi.has_value());
}

// Repeats the refusals through the whole command on a label language, the system path and the
// fallback, since a check made on one path alone would let the others print.
TEST(ProtocolPayload, RefusalsEndTheCallBeforeAnythingPrints) {
    FakeSpooler spooler;
    for (const json& copies : {json(2.5), json(0), json(-3), json(100000)})
        for (const char* protocol : {"TSPL", "windows_printing", "PDF"}) {
            auto p = payload(protocol);
            p["copies"] = copies;
            auto r = print(p);
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().rfind(refusal("invalid value: "), 0), 0u) << r.error();
            EXPECT_NE(r.error().find(copies_rule), std::string::npos) << r.error();
        }
    args::Payload none = json::object();
    auto missing = print_label_protocol(args::Reader("print_label_protocol", none));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), refusal("command print_label_protocol missing required key payload"));
    // One spooler served all the calls above, so this zero covers the twelve refused copy counts
    // and the missing payload.
    EXPECT_EQ(spooler.calls("lp") + spooler.calls("lpr"), 0);
}

// An unknown name is not an error but takes the fallback path. Spaces are not trimmed, so `tspl `
// is unknown while `TsPl` is the label language.
TEST(ProtocolPath, ChosenByTheWholeNameWithoutLetterCase) {
    const std::vector<std::pair<std::string, PrintPath>> cases{
        {"windows_printing", PrintPath::System},
        {"WINDOWS_PRINTING", PrintPath::System},
        {"macos_printing", PrintPath::System},
        {"TSPL", PrintPath::Tspl},
        {"tspl", PrintPath::Tspl},
        {"TsPl", PrintPath::Tspl},
        {"ZPL", PrintPath::Zpl},
        {"epl", PrintPath::Epl},
        {"Cpcl", PrintPath::Cpcl},
        {"PDF", PrintPath::Fallback},
        {"", PrintPath::Fallback},
        {" tspl", PrintPath::Fallback},
        {"tspl ", PrintPath::Fallback},
        {"linux_printing", PrintPath::Fallback},
    };
    for (const auto& [protocol, path] : cases) EXPECT_EQ(choose_print_path(protocol), path) << protocol;
}

// Copies are separate submissions of the same bytes: three CPCL copies are three lp calls, each
// with `-n 1`. The expected starts also pin the default resolution: at 203 dpi, 60 mm are 60 /
// 25.4 * 203 = 479.5, so 480 dots in ^PW, and 40 mm are 319.7, so 320 in the EPL and CPCL heads.
TEST(ProtocolPrinting, EachLanguageIsSubmittedRawOncePerCopy) {
    struct Case {
        const char* protocol;
        int copies;
        int jobs;
        const char* starts;
    };
    for (const auto& c :
         {Case{"TSPL", 1, 1, "SIZE 60.00 mm,40.00 mm\r\n"}, Case{"zpl", 2, 2, "^XA\r\n^MD5\r\n^PW480\r\n"},
          Case{"EPL", 1, 1, "N\r\nQ320,16\r\nD2\r\n"}, Case{"CPCL", 3, 3, "! 0 200 200 320 1\r\n"}}) {
        SCOPED_TRACE(c.protocol);
        FakeSpooler spooler;
        auto p = payload(c.protocol);
        p["copies"] = c.copies;
        ASSERT_TRUE(print(p).ok());
        ASSERT_EQ(spooler.calls("lp"), c.jobs);
        EXPECT_EQ(spooler.calls("lpr"), 0);
        for (int i = 1; i <= c.jobs; ++i) {
            auto argv = spooler.args("lp", i);
            // The seventh argument is the path of the job file, which is new for each call, so
            // only the first six are compared with fixed text.
            ASSERT_EQ(argv.size(), 7u);
            EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 6),
                      (std::vector<std::string>{"-d", "shipping", "-o", "raw", "-n", "1"}));
            EXPECT_EQ(spooler.job("lp", i).rfind(c.starts, 0), 0u);
            EXPECT_EQ(spooler.job("lp", i), spooler.job("lp", 1));
        }
    }
}

// Follows dpi, printDepth and rotate90 into the ZPL text. At 300 dpi, 60 mm are 708.7 and so 709
// dots, 40 mm are 472, and offsets of 2 and 5 mm become 24 and 59. For the depths given, ^MD is
// the depth less 7: 15 gives 8 and 7 gives 0. In the graphics, 8080 is two rows with the left dot
// set, and C00000 is a row with two dots above two blank rows.
TEST(ProtocolPrinting, DefaultsAndRotationReachTheBuilder) {
    struct Case {
        json dpi, depth, rotate90;
        std::string expected_head; // the ZPL job up to the graphic
        std::string expected_graphic;
    };
    const std::vector<Case> cases{
        {nullptr, nullptr, nullptr, "^XA\r\n^MD5\r\n^PW480\r\n^LL320\r\n^FO16,40\r\n", "^GFA,2,2,1,8080"},
        {300, 15, false, "^XA\r\n^MD8\r\n^PW709\r\n^LL472\r\n^FO24,59\r\n", "^GFA,2,2,1,8080"},
        // Turned: 40 x 60 mm, offsets swapped, the dark column is now the top row of a 2 x 3 picture.
        {nullptr, 7, true, "^XA\r\n^MD0\r\n^PW320\r\n^LL480\r\n^FO40,16\r\n", "^GFA,3,3,1,C00000"},
    };
    for (const auto& c : cases) {
        FakeSpooler spooler;
        auto p = payload("ZPL");
        p["dpi"] = c.dpi;
        p["printDepth"] = c.depth;
        p["rotate90"] = c.rotate90;
        ASSERT_TRUE(print(p).ok());
        auto job = spooler.job("lp", 1);
        EXPECT_EQ(job.substr(0, c.expected_head.size()), c.expected_head);
        // The ^FS right after the digits checks the length of the graphic too, as extra data would
        // stand between them.
        EXPECT_NE(job.find(c.expected_graphic + "^FS\r\n"), std::string::npos) << job;
    }
}

// A turned label swaps its sides: 40 mm are 40 / 25.4 * 72 = 113.39 points and 60 mm are 170.08,
// so the media is 113.39 wide. The second copy's job is the one decoded, which shows that the turn
// holds beyond the first.
TEST(ProtocolPrinting, SystemPathHandsTheDataUrlToTheSpoolerBody) {
    FakeSpooler spooler;
    auto p = payload("Windows_Printing");
    p["rotate90"] = true;
    p["copies"] = 2;
    ASSERT_TRUE(print(p).ok());
    ASSERT_EQ(spooler.calls("lpr"), 2);
    EXPECT_EQ(spooler.calls("lp"), 0);
    EXPECT_EQ(spooler.args("lpr", 1)[3], "media=Custom.113.39x170.08pt");
    auto bytes = spooler.job("lpr", 2);
    auto turned = decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(turned.ok());
    // The default resolution is the picture's: 203 dpi, 7993 pixels per metre.
    EXPECT_EQ(print_test::png_resolution(bytes), (print_test::PngResolution{7993, 7993, true}));
    // The turned dots in black and white.
    EXPECT_EQ(turned.value().layout, PixelLayout::Grey);
    EXPECT_TRUE(std::vector<std::uint8_t>(turned.value().samples.begin(), turned.value().samples.end()) ==
                (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255}));
}

TEST(ProtocolPrinting, FallbackPathPrintsTheTurnedPictureThroughTheSpooler) {
    for (bool rotate : {true, false}) {
        FakeSpooler spooler;
        auto p = payload("PDF");
        p["rotate90"] = rotate;
        ASSERT_TRUE(print(p).ok());
        ASSERT_EQ(spooler.calls("lpr"), 1);
        EXPECT_EQ(spooler.calls("lp"), 0);
        EXPECT_EQ(spooler.args("lpr", 1)[3], rotate ? "media=Custom.113.39x170.08pt" : "media=Custom.170.08x113.39pt");
        auto bytes = spooler.job("lpr", 1);
        auto printed = decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(printed.ok());
        // Samples run row by row: turned, there are two to a row with the dark row first;
        // unturned, three to a row, each starting dark.
        auto expected = rotate ? std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255}
                               : std::vector<std::uint8_t>{0, 255, 255, 0, 255, 255};
        EXPECT_TRUE(std::vector<std::uint8_t>(printed.value().samples.begin(), printed.value().samples.end()) ==
                    expected);
    }
}

// The base64 text is what follows the comma of a data URL, so bare base64 is refused with the same
// words on all three paths, before lp or lpr starts.
TEST(ProtocolPrinting, AnImageWithoutACommaFailsOnEveryPath) {
    for (const char* protocol : {"windows_printing", "TSPL", "PDF"}) {
        FakeSpooler spooler;
        auto p = payload(protocol);
        p["imageData"] = "iVBORw0KGgo=";
        auto r = print(p);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Invalid base64 image data") << protocol;
        EXPECT_EQ(spooler.calls("lp") + spooler.calls("lpr"), 0);
    }
}

// lp is set to write its complaint on each call, yet the first copy counts as printed because its
// exit status is 0. The second exits with 1, so the third is never submitted and the count stays
// at 2.
TEST(ProtocolPrinting, TheFirstFailingCopyEndsTheCall) {
    FakeSpooler spooler;
    spooler.answer("lp", "request id is shipping-1 (1 file(s))\n", "lp: Unable to print\n", 0);
    spooler.exit_on_call("lp", 2, 1);
    auto p = payload("EPL");
    p["copies"] = 3;
    auto r = print(p);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Print command failed: lp: Unable to print\n");
    EXPECT_EQ(spooler.calls("lp"), 2);
}

TEST(RawSubmission, EachJobGetsAnOwnerOnlyFileThatIsAlwaysRemoved) {
    // The length is given because the job holds a NUL: built from the literal alone, the string
    // would end after ^XA. The other bytes would show if the job were handled as text on its way.
    const std::string job = std::string("^XA\0\x0A\xFF\r\n", 8);
    struct Case {
        const char* name;
        std::function<void(FakeSpooler&)> arrange;
        std::string error_start; // empty: success
    };
    const std::vector<Case> cases{
        {"accepted", [](FakeSpooler&) {}, ""},
        {"refused", [](FakeSpooler& s) { s.answer("lp", "", "lp: The printer or class does not exist.\n", 1); },
         "Print command failed: lp: The printer or class does not exist.\n"},
        {"scheduler stopped",
         [](FakeSpooler& s) {
             // lp's own words blame the printer, but lpstat says that the scheduler is down, and
             // the error has to give that cause in place of lp's text.
             s.answer("lp", "", "lp: Error - The printer or class does not exist.\n", 1);
             s.answer("lpstat-r", "scheduler is not running\n");
         },
         "Print command failed: the CUPS scheduler is not running"},
        {"lp missing", [](FakeSpooler& s) { s.remove_tool("lp"); },
         "Failed to execute print command: No such file or directory"},
        {"lp not executable", [](FakeSpooler& s) { s.make_unexecutable("lp"); },
         "Failed to execute print command: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpooler spooler;
        c.arrange(spooler);
        auto r = send_raw_to_printer_cross_platform("shipping", job);
        if (c.error_start.empty()) {
            ASSERT_TRUE(r.ok()) << r.error();
            auto argv = spooler.args("lp", 1);
            const std::string prefix = (spooler.tmpdir() / ("raw_print_" + std::to_string(::getpid()) + "_")).string();
            EXPECT_EQ(argv.back().rfind(prefix, 0), 0u) << argv.back();
            EXPECT_EQ(argv.back().substr(argv.back().size() - 4), ".dat");
            // The job file is gone by now, so its bytes and mode come from what the fake lp
            // recorded while it ran.
            EXPECT_EQ(spooler.job("lp", 1), job);
            EXPECT_EQ(spooler.mode("lp", 1), "600");
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().rfind(c.error_start, 0), 0u) << r.error();
        }
        // Reached after success and failure alike. The directory belongs to this case's spooler,
        // so a leftover can only be this job's.
        EXPECT_TRUE(std::filesystem::is_empty(spooler.tmpdir()));
    }
}

TEST(RawSubmission, TemporaryDirectoryAndNamesAsGiven) {
    FakeSpooler spooler;
    {
        // A trailing slash on TMPDIR makes no difference; an empty job is an empty file.
        print_test::ScopedEnv tmp("TMPDIR", spooler.tmpdir().string() + "/");
        ASSERT_TRUE(send_raw_to_printer_cross_platform("", "").ok());
        auto argv = spooler.args("lp", 1);
        EXPECT_EQ(argv[1], "");
        EXPECT_EQ(std::filesystem::path(argv.back()).parent_path(), spooler.tmpdir());
        EXPECT_EQ(spooler.job("lp", 1), "");
    }
    // TMPDIR is the spooler's own again, as the block has ended. These names look like options or
    // hold quotes and a line break; each must arrive unchanged as the single argument after -d.
    for (const std::string name : {"Front Desk", "it's \"quoted\"", "-d", "--help", "a\nb"}) {
        ASSERT_TRUE(send_raw_to_printer_cross_platform(name, "x").ok());
        auto argv = spooler.args("lp", spooler.calls("lp"));
        ASSERT_EQ(argv.size(), 7u);
        EXPECT_EQ(argv[1], name);
    }
    // A NUL byte would cut the name short on the command line, and so print on another queue.
    auto nul = send_raw_to_printer_cross_platform(std::string("office\0annex", 12), "x");
    // The length of 12 counts the NUL and the five letters after it. Without it the name would end
    // at office and the case would test nothing.
    ASSERT_FALSE(nul.ok());
    EXPECT_EQ(nul.error(),
              "Failed to execute print command: an argument holds a NUL byte, which a command line cannot carry");
    EXPECT_TRUE(std::filesystem::is_empty(spooler.tmpdir()));

    // This directory was never made, so the job file can't be created and the error speaks of the
    // file, not of lp. Declared after the spooler, this override is undone first; the spooler then
    // restores the TMPDIR from before the test.
    print_test::ScopedEnv missing("TMPDIR", (spooler.tmpdir() / "gone").string());
    auto r = send_raw_to_printer_cross_platform("shipping", "x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Failed to write temporary file: No such file or directory (os error 2)");
}

// Both files have the same directory, prefix, suffix and process, so only the unique part of the
// name keeps them apart.
TEST(JobFiles, TwoJobsAtOnceNeverShareAFile) {
    print_test::ScratchDir dir;
    auto a = print_jobs::JobFile::create(dir.path(), "raw_print_", ".dat");
    auto b = print_jobs::JobFile::create(dir.path(), "raw_print_", ".dat");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a.value().path(), b.value().path());
    std::vector<std::uint8_t> one{'1'}, two{'2'};
    ASSERT_TRUE(a.value().write_all(one).ok());
    ASSERT_TRUE(b.value().write_all(two).ok());
    // Kept for reading b's file once a's owner has gone at the end of the next block. Destroying
    // one JobFile removes its own file and must leave the other, so exactly one is counted at the
    // end.
    auto b_path = b.value().path();
    { auto gone = std::move(a).value(); }
    EXPECT_EQ(print_test::read_file(b_path), "2");
    EXPECT_EQ(print_test::files_with_prefix(dir.path(), "raw_print_").size(), 1u);
}

} // namespace
