/*
 * Sends commands to dispatch_command in hand-built messages and checks the exact text of each
 * recorded answer, with a fake application, fake printing tools and a data folder under the
 * temporary directory. A hand-written table gives each command's mode, valid arguments and
 * argument kinds; one test compares it with the real table, another spoils its arguments one by
 * one. The helpers call and call_with drain the runtime, then the main loop, before returning;
 * send only dispatches, so its user must drain both before reading a late answer. The refusal
 * tests rely on traces(), which stays empty as long as no command body has acted.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "framework/app_core.h"
#include "shell/recovery_store.h"
#include "shell/splash.h"
#include "support/fake_app.h"

using nlohmann::json;
using quorix_lib::RunMode;
using quorix_test::Answer;
namespace fs = std::filesystem;

namespace {

// The closed table: every name, how it runs, and the arguments a well-formed call carries.
struct CommandRow {
    const char* name;
    RunMode mode;
    // Only a pointer is kept, so the text must outlive the row: either a literal or one of the
    // static strings in table().
    const char* valid_args;
    // Argument keys with their kind: s string, i integer, n number, b bool, oi optional i32, ob optional bool,
    // r record.
    std::vector<std::pair<const char*, const char*>> keys;
};

// The bare record, to be wrapped under "args" by whoever sends it. Width, height and margin are
// written as integers on purpose: the store tests expect them back as 60.0, 40.0 and 2.0.
const char* kSave =
    R"({"name":"Box","description":"box","key":"ABCDEFGHIJ","width":60,"height":40,"shape_type":"rectangle","margin":2,"content":"{}","thumbnail":""})";

// Builds new rows on each call, while the longer argument texts are static because the rows hold
// only their c_str() pointers, which are still read after the function has returned.
std::vector<CommandRow> table() {
    const std::string save = std::string(R"({"args":)") + kSave + "}";
    static const std::string update =
        R"({"args":{"id":1,"name":"Box","description":"box","width":60,"height":40,"shape_type":"rectangle","margin":2,"content":"{}","thumbnail":""}})";
    // Copied from the local string on the first call; a row pointing into the local itself would
    // dangle on return.
    static const std::string save_args = save;
    // Leaves out dpi and rotate90, which are optional, so the refusal test has to add them itself
    // before spoiling them.
    static const std::string print =
        R"({"printerName":"Zebra","imageBase64":"data:image/png;base64,AAAA","labelWidthMm":60,"labelHeightMm":40,"offsetXMm":0,"offsetYMm":0})";
    // The record counts as a single argument of kind r: the refusal test removes or replaces
    // `payload` as a whole and leaves its inner fields alone.
    static const std::string payload =
        R"({"payload":{"printerName":"Zebra","imageData":"data:image/png;base64,AAAA","width":60,"height":40,"offsetX":0,"offsetY":0,"copies":1,"dpi":203,"printDepth":12,"protocol":"ZPL","rotate90":false}})";
    const auto once = RunMode::at_once;
    const auto spawned = RunMode::spawned;
    const auto in_order = RunMode::in_order;
    // Laid out by hand: one command a line.
    // clang-format off
    return {
        {"set_complete", spawned, R"({"task":"frontend"})", {{"task", "s"}}},
        {"set_page_state", once, R"({"unsaved":true,"atWork":false})", {{"unsaved", "b"}, {"atWork", "b"}}},
        {"list_system_fonts", once, "{}", {}},
        {"hide_app", once, "{}", {}},
        {"show_all", once, "{}", {}},
        {"hide_others", once, "{}", {}},
        {"show_about_window", once, "{}", {}},
        {"show_preferences", once, "{}", {}},
        {"close_window", once, "{}", {}},
        {"minimize_window", once, "{}", {}},
        {"toggle_maximize_window", once, "{}", {}},
        {"get_platform_info", once, "{}", {}},
        {"open_url_in_browser", spawned, R"({"url":"https://example.org"})", {{"url", "s"}}},
        {"open_external_url", spawned, R"({"url":"https://example.org"})", {{"url", "s"}}},
        {"open_website_url", once, R"({"url":"https://example.org"})", {{"url", "s"}}},
        {"open_resource_file", spawned, R"({"filename":"README.html"})", {{"filename", "s"}}},
        {"save_label", once, save_args.c_str(), {{"args", "r"}}},
        {"list_labels", once, R"({"args":{"offset":0,"limit":16}})", {{"args", "r"}}},
        {"get_label", once, R"({"id":1})", {{"id", "i"}}},
        {"update_label", once, update.c_str(), {{"args", "r"}}},
        {"get_label_by_key", once, R"({"key":"ABCDEFGHIJ"})", {{"key", "s"}}},
        {"delete_label", once, R"({"id":1})", {{"id", "i"}}},
        {"list_printers", spawned, "{}", {}},
        {"get_printer_details_command", spawned, "{}", {}},
        {"filter_printers", spawned, R"({"printerType":"label"})", {{"printerType", "s"}}},
        {"get_printer_dpi", once, R"({"printerName":"Zebra"})", {{"printerName", "s"}}},
        {"describe_print_queue", spawned, R"({"printerName":"Zebra"})", {{"printerName", "s"}}},
        {"print_raw_image", spawned, print.c_str(),
         {{"printerName", "s"}, {"imageBase64", "s"}, {"labelWidthMm", "n"}, {"labelHeightMm", "n"},
          {"offsetXMm", "n"}, {"offsetYMm", "n"}, {"dpi", "oi"}}},
        {"print_raw_image_cross_platform", spawned, print.c_str(),
         {{"printerName", "s"}, {"imageBase64", "s"}, {"labelWidthMm", "n"}, {"labelHeightMm", "n"},
          {"offsetXMm", "n"}, {"offsetYMm", "n"}, {"dpi", "oi"}, {"rotate90", "ob"}}},
        {"print_label_protocol", spawned, payload.c_str(), {{"payload", "r"}}},
        {"debug_wmi", once, "{}", {}},
        {"keep_recovery_copy", in_order, "{}", {}},
        {"drop_recovery_copy", in_order, "{}", {}},
        {"take_recovery_copy", in_order, "{}", {}},
    };
    // clang-format on
}

// A fresh home, spooler and application for each test; nothing outside a temporary folder is touched.
struct Dispatch : testing::Test {
    fs::path root;
    quorix_test::FakeApp app;
    // PATH as it was before SetUp, put back by TearDown so that later tests do not look for tools
    // in a removed folder.
    std::string saved_path;

    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("quorix-dispatch-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would make create_symlink throw
        // and would show up in traces().
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "spool");
        // The data folder is named but not created, because traces() takes its mere existence as
        // the sign that a command opened the library.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("FAKE_SPOOLER_DIR", (root / "spool").c_str(), 1);
        // One program stands behind all three tool names, linked under each of them.
        for (const char* tool : {"lpstat", "lp", "lpr"})
            fs::create_symlink(fs::path(QUORIX_FAKE_SPOOLER) / "fake-tool", root / "bin" / tool);
        saved_path = std::getenv("PATH");
        // The folder of links comes first, so lpstat, lp and lpr resolve to the fake ones even
        // where real ones are installed; the system folders stay for everything else.
        setenv("PATH", ((root / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        // Canned spooler replies: Zebra_Label is the default queue, and the space in "Office
        // Laser" checks that a whole line is read as one name.
        spool("lpstat-d.stdout", "system default destination: Zebra_Label\n");
        spool("lpstat-e.stdout", "Zebra_Label\nOffice Laser\n");
        // The window that call and send speak for unless a test names another.
        app.windows->add("main", true);
        // The recovery store is not managed here; the recovery test first checks the answer given
        // without one, then adds it.
        app.core->state().manage<quorix_lib::SetupState>(
            std::make_shared<quorix_lib::SetupState>(quorix_lib::MonotonicClock::now()));
    }
    void TearDown() override {
        // Workers must finish before PATH changes and the folder goes, or one still running could
        // look for a tool or write a file in the middle of the removal.
        app.core->runtime().drain();
        setenv("PATH", saved_path.c_str(), 1);
        fs::remove_all(root);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before any command can read it. An existing file of that name is replaced.
    void spool(const std::string& name, const std::string& text) { std::ofstream(root / "spool" / name) << text; }

    Answer call_with(const std::string& name, const quorix_lib::args::Payload& payload,
                     const std::string& window = "main") {
        // Shared with the reply, which may be used from a worker or the main loop after
        // dispatch_command has returned.
        auto answer = std::make_shared<Answer>();
        quorix_lib::framework::CommandMessage m;
        m.name = name;
        m.payload = payload;
        m.window_label = window;
        m.app = app.handle;
        m.reply = quorix_test::recording_reply(answer);
        bool handled = quorix_lib::dispatch_command(m);
        // A false result means nobody has used the reply, so the test rejects it in the router's
        // place; without this the count below would be 0.
        if (!handled) m.reply.reject("Command " + name + " not found"); // what the router does
        // The order matters: spawned work finishes first, so whatever it has posted to the main
        // loop is there when the pending work is run.
        app.core->runtime().drain();
        app.loop->run_pending();
        // Catches both a command that never answers and one that answers twice.
        EXPECT_EQ(answer->count, 1) << name;
        return *answer;
    }
    Answer call(const std::string& name, const std::string& args_json) {
        // Parsing throws on malformed text, so only valid JSON can be sent this way; raw bytes go
        // through call_with.
        return call_with(name, json::parse(args_json));
    }
    // Dispatched as the bridge does, without waiting for the runtime or the main loop.
    std::shared_ptr<Answer> send(const std::string& name, const quorix_lib::args::Payload& payload) {
        // Handed back at once, possibly with a count still at 0; it may be filled in later, when
        // the runtime and the main loop are run.
        auto answer = std::make_shared<Answer>();
        quorix_lib::framework::CommandMessage m;
        m.name = name;
        m.payload = payload;
        m.window_label = "main";
        m.app = app.handle;
        m.reply = quorix_test::recording_reply(answer);
        // Nothing rejects on behalf of an unknown name here, so a wrong name has to fail at this
        // point rather than as a missing answer later.
        EXPECT_TRUE(quorix_lib::dispatch_command(m)) << name;
        return answer;
    }

    // Whatever a command body would leave behind: a database, a spooler call, a window operation.
    std::string traces() {
        std::string t;
        // The folder alone is enough, so even a library that was only begun counts as a trace.
        if (fs::exists(root / "data")) t += "database ";
        // A file lp.count, for example, adds "lp ". Directory order is unspecified, so the result
        // is fit for comparing with the empty string but not with a longer list.
        for (const auto& e : fs::directory_iterator(root / "spool"))
            if (e.path().extension() == ".count") t += e.path().stem().string() + " ";
        for (const auto& c : app.windows->calls_copy()) t += c + " ";
        return t;
    }
};

TEST_F(Dispatch, TheTableIsClosedAndEachNameRunsInItsMode) {
    std::map<std::string, RunMode> expected;
    for (const auto& row : table()) expected[row.name] = row.mode;
    std::map<std::string, RunMode> actual;
    for (const auto& spec : quorix_lib::command_table()) actual[spec.name] = spec.mode;
    // Comparing whole maps makes a missing name, an extra name and a changed mode all fail.
    EXPECT_EQ(actual, expected);
    // Pins the number by hand: a command added to both tables still fails here until this is
    // changed too.
    EXPECT_EQ(actual.size(), 34u);
}

TEST_F(Dispatch, NamesOutsideTheTableAreNotHandled) {
    // Near misses in case, trailing blank, prefix and newline show that names are matched exactly,
    // with no trimming.
    for (const char* name : {"Save_label", "save_label ", "save", "", "plugin:window|close", "list_labels\n"}) {
        auto a = call(name, "{}");
        EXPECT_FALSE(a.ok);
        // This text is produced by call_with, so what it proves is that dispatch_command returned
        // false and left the reply alone.
        EXPECT_EQ(a.text, std::string("Command ") + name + " not found");
    }
    EXPECT_EQ(traces(), "");
}

// Every argument of every command, refused in every way a caller can get it wrong; no body runs.
TEST_F(Dispatch, EveryBadArgumentIsRefusedBeforeTheBodyRuns) {
    // One way to spoil an argument: `applies` tells for which kinds the change is an error, and
    // `make` edits an otherwise valid argument object in place.
    struct Variant {
        const char* what;
        std::function<bool(const std::string& kind)> applies;
        std::function<void(json& args, const std::string& key)> make;
    };
    // The optional kinds oi and ob are left out, since leaving such an argument out or sending
    // null is not an error.
    auto required = [](const std::string& k) { return k == "s" || k == "i" || k == "n" || k == "b" || k == "r"; };
    // Kind n is spared 7.5, 1e3 and 2^63, which are all proper numbers. For an integer they are
    // not: the parser reads 1e3 as floating point although its value is whole, and
    // 9223372036854775808 is one more than a signed 64-bit integer can hold.
    std::vector<Variant> variants = {
        {"missing", required, [](json& a, const std::string& k) { a.erase(k); }},
        {"null", required, [](json& a, const std::string& k) { a[k] = nullptr; }},
        {"wrong type", [](const std::string&) { return true; },
         [](json& a, const std::string& k) { a[k] = json::array({1}); }},
        {"7.5", [](const std::string& k) { return k != "n"; }, [](json& a, const std::string& k) { a[k] = 7.5; }},
        {"1e3", [](const std::string& k) { return k != "n"; },
         [](json& a, const std::string& k) { a[k] = json::parse("1e3"); }},
        {"2^63", [](const std::string& k) { return k != "n"; },
         [](json& a, const std::string& k) { a[k] = json::parse("9223372036854775808"); }},
        {"other case", required,
         [](json& a, const std::string& k) {
             // The value is moved unchanged to another key, so the refusal can only be due to the
             // key's spelling: printerName becomes PrinterName.
             auto v = a[k];
             a.erase(k);
             std::string upper = k;
             upper[0] = static_cast<char>(std::toupper(upper[0]));
             a[upper] = v;
         }},
        {"trailing blank", required,
         [](json& a, const std::string& k) {
             // Same move with a blank added, so "id" becomes "id "; keys are not trimmed.
             auto v = a[k];
             a.erase(k);
             a[k + " "] = v;
         }},
    };
    // Counts the spoiled calls, so that the test cannot pass by looping over nothing.
    int checked = 0;
    for (const auto& row : table()) {
        // Commands without arguments skip this loop, raw bytes included: some ignore their
        // payload, and for keep_recovery_copy bytes are the proper form.
        for (const auto& [key, kind] : row.keys) {
            for (const auto& v : variants) {
                if (!v.applies(kind)) continue;
                json args = json::parse(row.valid_args);
                // The placeholder never reaches the command: each variant that applies to an
                // optional kind overwrites it.
                if (!args.contains(key)) args[key] = json(1); // optional keys start absent
                v.make(args, key);
                auto a = call_with(row.name, args);
                // For get_label and its id this gives "invalid args `id` for command `get_label`:
                // ".
                std::string prefix = std::string("invalid args `") + key + "` for command `" + row.name + "`: ";
                EXPECT_FALSE(a.ok) << row.name << " " << key << " " << v.what;
                EXPECT_EQ(a.text.substr(0, prefix.size()), prefix)
                    << row.name << " " << key << " " << v.what << ": " << a.text;
                // These three all amount to an absent key, so they must share one message, with no
                // hint at the near match. For the others only the prefix is compared, as the
                // detail depends on kind and value.
                if (std::string(v.what) == "missing" || std::string(v.what) == "other case" ||
                    std::string(v.what) == "trailing blank") {
                    EXPECT_EQ(a.text, prefix + "command " + row.name + " missing required key " + key);
                }
                ++checked;
            }
            // Raw bytes instead of JSON.
            auto bytes = call_with(row.name, quorix_lib::args::Payload(quorix_lib::args::Bytes{0x7b, 0x7d}));
            // Only the start is checked: with several arguments, the one reported need not be the
            // key of this round.
            EXPECT_EQ(bytes.text.find("invalid args `"), 0u) << row.name;
        }
        // Stops at the first offender, because traces add up: once one body has run, the check
        // would fail for every later command as well.
        ASSERT_EQ(traces(), "") << "a refused call of " << row.name << " ran its body";
    }
    EXPECT_GT(checked, 0);
}

TEST_F(Dispatch, ExtraKeysAndArgumentsAreIgnored) {
    // A successful answer is recorded as JSON text, hence the quotes inside the string; a refusal
    // is plain text without them.
    EXPECT_EQ(call("get_platform_info", R"({"label":"splashscreen","x":1})").text, "\"linux\"");
    // A command that takes no arguments does not look at its payload, so bytes that are not JSON
    // do no harm.
    EXPECT_EQ(call_with("debug_wmi", quorix_lib::args::Payload(quorix_lib::args::Bytes{1, 2})).text, "null");
    // An empty printer name passes the argument check and is answered with null, not with an
    // error.
    EXPECT_EQ(call("get_printer_dpi", R"({"printerName":"","extra":true})").text, "null");
    auto printers = call_with("list_printers", quorix_lib::args::Payload(quorix_lib::args::Bytes{9}));
    EXPECT_EQ(printers.text, R"(["Zebra_Label","Office Laser"])");
}

// The steps build on each other: label 1 is saved, listed, read, updated and deleted, and the key
// is then used again. Moving a step changes the ids and totals expected after it.
TEST_F(Dispatch, TheLabelStoreAnswersInItsExactForms) {
    // "unused" sits beside the record rather than in it, and is ignored like any extra argument.
    auto id = call("save_label", std::string(R"({"args":)") + kSave + R"(,"unused":1})");
    ASSERT_TRUE(id.ok) << id.text;
    EXPECT_EQ(id.text, "1");
    // The library is the one in $XDG_DATA_HOME/quorix.
    EXPECT_TRUE(fs::is_regular_file(root / "data" / "quorix" / "data.db"));

    // The blanks around the keyword are trimmed before the search, or "  box " would match
    // nothing.
    auto list = call("list_labels", R"({"args":{"keyword":"  box ","offset":0,"limit":16}})");
    ASSERT_TRUE(list.ok) << list.text;
    auto page = json::parse(list.text);
    // A page is a pair: the rows first, then the total number of matches.
    EXPECT_EQ(page[1], 1);
    // Rows are arrays, not objects. The searched text breaks off just inside the string after the
    // thumbnail, whose value is not pinned.
    EXPECT_NE(list.text.find(R"([1,"Box","box","ABCDEFGHIJ",60.0,40.0,"",")"), std::string::npos) << list.text;

    // A record may also come as an array in field order, here keyword, offset and limit, where a
    // null keyword means no filter. "[[[1" opens the page, the rows and the first row, which
    // begins with its id.
    EXPECT_EQ(call("list_labels", R"({"args":[null,0,16]})").text.substr(0, 4), "[[[1");
    // The total counts what the keyword matches, so it is 0 here although one label is stored.
    EXPECT_EQ(call("list_labels", R"({"args":{"keyword":"nothing","offset":0,"limit":16}})").text, "[[],0]");
    // An offset past the end empties the rows but leaves the total at 1.
    EXPECT_EQ(call("list_labels", R"({"args":{"offset":5,"limit":16}})").text, "[[],1]");

    EXPECT_EQ(call("get_label", R"({"id":1})").text, R"(["Box","box","ABCDEFGHIJ",60.0,40.0,"{}"])");
    // A negative id is a valid integer, so it passes the argument check and fails in the lookup,
    // with a plain text that lacks the "invalid args" prefix.
    auto missing = call("get_label", R"({"id":-1})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "Label not found");

    auto stored = call("get_label_by_key", R"({"key":"ABCDEFGHIJ"})");
    ASSERT_TRUE(stored.ok) << stored.text;
    // The ordered parser keeps members as they appear in the text; the ordinary one sorts them and
    // would hide a change of order.
    auto object = nlohmann::ordered_json::parse(stored.text);
    std::vector<std::string> members;
    for (auto it = object.begin(); it != object.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"id", "name", "description", "key", "width", "height", "shape_type",
                                                 "margin", "content", "thumbnail", "created_at", "updated_at"}));
    EXPECT_NE(stored.text.find(R"("margin":2.0)"), std::string::npos);

    // The key inside the record is ignored: the next check finds the new name, Crate, under the
    // old key ABCDEFGHIJ.
    EXPECT_EQ(
        call(
            "update_label",
            R"({"args":{"id":1,"key":"IGNOREDKEY","name":"Crate","description":"crate","width":50.5,"height":40,"shape_type":"circle","margin":0,"content":"{}","thumbnail":""}})")
            .text,
        "null");
    EXPECT_NE(call("get_label_by_key", R"({"key":"ABCDEFGHIJ"})").text.find(R"("name":"Crate")"), std::string::npos);
    EXPECT_EQ(call("delete_label", R"({"id":1})").text, "null");
    EXPECT_EQ(call("get_label_by_key", R"({"key":"ABCDEFGHIJ"})").text, "Label not found");

    // The key is free again once its design is deleted, and taken once more after a save.
    EXPECT_TRUE(call("save_label", std::string(R"({"args":)") + kSave + "}").ok);
    auto duplicate = call("save_label", std::string(R"({"args":)") + kSave + "}");
    EXPECT_FALSE(duplicate.ok);
    // Finding the text at position 0 means the answer starts with it; what follows is not pinned.
    EXPECT_EQ(duplicate.text.rfind("DB insert error: ", 0), 0u) << duplicate.text;
}

// A fault inside a record is reported against `args` as a whole, and the detail names the field or
// type. The first missing field is the one named: with only `name` given it is `description`. A
// missing keyword is no fault, so `{}` for list_labels complains about `offset`. 12.0 is refused
// as an id although its value is whole.
TEST_F(Dispatch, RecordsAreReadByTheirOwnRules) {
    struct Case {
        const char* command;
        const char* args;
        const char* detail;
    } cases[] = {
        {"save_label", R"({"args":{"name":"a"}})", "missing field `description`"},
        {"save_label", R"({"args":5})", "invalid type: integer `5`, expected struct SaveLabelArgs"},
        {"save_label", R"({"args":["a","b"]})", "invalid length 2, expected struct SaveLabelArgs with 9 elements"},
        {"save_label",
         R"({"args":{"name":"a","description":null,"key":"ABCDEFGHIJ","width":1,"height":1,"shape_type":"r","margin":0,"content":"","thumbnail":""}})",
         "invalid type: null, expected a string"},
        {"update_label",
         R"({"args":{"id":12.0,"name":"a","description":"","width":1,"height":1,"shape_type":"r","margin":0,"content":"","thumbnail":""}})",
         "invalid type: floating point `12.0`, expected i64"},
        {"list_labels", R"({"args":{"limit":16}})", "missing field `offset`"},
        {"list_labels", R"({"args":{}})", "missing field `offset`"},
        {"list_labels", R"({"args":[null,0,16,1]})", "invalid length 4, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        auto a = call(c.command, c.args);
        EXPECT_EQ(a.text, std::string("invalid args `args` for command `") + c.command + "`: " + c.detail);
    }
    EXPECT_EQ(traces(), "");
}

TEST_F(Dispatch, PrinterCommandsAnswerTheServicesValues) {
    auto details = call("get_printer_details_command", "{}");
    ASSERT_TRUE(details.ok) << details.text;
    auto list = json::parse(details.text);
    // Has to stop the test when it fails, as list[0] is read next.
    ASSERT_EQ(list.size(), 2u);
    // Dumping a parsed object sorts its members by name, so this pins the values but not the order
    // in which they were sent.
    EXPECT_EQ(
        list[0].dump(),
        R"({"driver_name":"Unknown","is_default":true,"local":true,"name":"Zebra_Label","network":false,"port_name":"Unknown","printer_type":"receipt","shared":false,"status":"Idle"})");
    // The type is matched without regard to case. It is not compared with the printer_type above,
    // which says receipt for this same queue.
    EXPECT_EQ(call("filter_printers", R"({"printerType":"LABEL"})").text, R"(["Zebra_Label"])");
}

// The spooler is asked on a worker: while `lpstat` has not answered, the caller goes on and other commands
// are answered; the list follows once it has.
TEST_F(Dispatch, PrinterDiscoveryHeldBackHoldsNothingElseUp) {
    // The fake lpstat -e holds its answer until this file exists, which lets the test choose the
    // moment.
    const fs::path gate = root / "lpstat-may-answer";
    spool("lpstat-e.wait", gate.string());
    // Dispatched as the bridge does, without waiting for the runtime.
    auto send = [&](const char* command) {
        // One payload serves all the commands sent here: filter_printers needs printerType and the
        // others ignore it.
        auto answer = std::make_shared<Answer>();
        quorix_lib::framework::CommandMessage m;
        m.name = command;
        m.payload = json::parse(R"({"printerType":"label"})");
        m.window_label = "main";
        m.app = app.handle;
        m.reply = quorix_test::recording_reply(answer);
        EXPECT_TRUE(quorix_lib::dispatch_command(m)) << command;
        return answer;
    };
    for (const char* command : {"list_printers", "get_printer_details_command", "filter_printers"}) {
        auto answer = send(command);
        EXPECT_EQ(answer->count, 0) << command << " answered before the spooler did";
        auto platform = send("get_platform_info");
        // This command runs at once, so its answer is there as soon as dispatch returns, with
        // nothing drained and lpstat still waiting.
        EXPECT_EQ(platform->count, 1);
        EXPECT_EQ(platform->text, "\"linux\"");
        // The gate must open before the drain, which would otherwise wait for a spooler that is
        // itself waiting for the gate.
        std::ofstream(gate).put('\n');
        app.core->runtime().drain();
        app.loop->run_pending();
        EXPECT_EQ(answer->count, 1) << command;
        EXPECT_TRUE(answer->ok) << command << ": " << answer->text;
        EXPECT_NE(answer->text.find("Zebra_Label"), std::string::npos) << command << ": " << answer->text;
        // Closes the gate for the next command, whose lpstat would otherwise answer straight away.
        fs::remove(gate);
    }
}

TEST_F(Dispatch, WindowCommandsActOnTheCallingWindowAndMain) {
    EXPECT_EQ(call("toggle_maximize_window", "{}").text, "null");
    EXPECT_TRUE(app.windows->is_maximized("main"));
    EXPECT_EQ(call("toggle_maximize_window", "{}").text, "null");
    EXPECT_FALSE(app.windows->is_maximized("main"));
    EXPECT_EQ(call("minimize_window", "{}").text, "null");
    EXPECT_EQ(call("hide_app", "{}").text, "null");
    EXPECT_EQ(call("show_all", "{}").text, "null");
    // What a page holds is said of its own window.
    EXPECT_EQ(call_with("set_page_state", json::parse(R"({"unsaved":true,"atWork":false})")).text, "null");
    // No window called second was added to the fake, yet the state is still noted under the
    // caller's label.
    EXPECT_EQ(call_with("set_page_state", json::parse(R"({"unsaved":false,"atWork":true})"), "second").text, "null");

    std::vector<std::string> events;
    // Collects deliveries in place of a real page; it captures the local list by reference, so it
    // is meant for this test alone.
    app.core->events().set_delivery(
        [&](const std::string& label, const std::string& record, auto) { events.push_back(label + " " + record); });
    app.core->events().listen("main", "show-about");
    app.core->events().listen("splashscreen", "show-about");
    EXPECT_EQ(call("show_about_window", "{}").text, "null");
    // Both listening windows are told, not only the one that asked.
    EXPECT_EQ(events.size(), 2u);

    EXPECT_EQ(call("close_window", "{}").text, "null");
    EXPECT_FALSE(app.windows->exists("main"));
    // Without a main window the commands still answer.
    EXPECT_EQ(call("hide_app", "{}").text, "null");
    EXPECT_EQ(call("hide_app", "{}").text, "null");
    // The whole log in order. Of the two minimize entries, one is from minimize_window and one
    // from hide_app; show_all gives both show and focus. The two hide_app calls after the close
    // add nothing, so the log ends with the close.
    EXPECT_EQ(
        app.windows->calls_copy(),
        (std::vector<std::string>{"maximize main", "unmaximize main", "minimize main", "minimize main", "show main",
                                  "focus main", "holds main unsaved", "holds second at-work", "close main"}));
}

TEST_F(Dispatch, RecoveryCopiesAreKeptTakenAndDroppedInTheOrderAskedAndTheWindowIsTold) {
    // Without a managed store the call is refused, and the window is told nothing about a copy.
    EXPECT_EQ(call("take_recovery_copy", "{}").text, "Recovery copies are not available");
    const fs::path folder = root / "state" / "quorix";
    auto store = std::make_shared<quorix_lib::recovery::RecoveryStore>(folder);
    app.core->state().manage<quorix_lib::recovery::RecoveryStore>(store);
    auto copies = [&] {
        int n = 0;
        std::error_code ec;
        // The error-code form yields an empty range when the folder does not exist, so the count
        // is 0 instead of an exception.
        for (const auto& e : fs::directory_iterator(folder, ec)) n += e.path().extension() == ".json";
        return n;
    };

    // Wraps text as raw bytes, the only form in which keep_recovery_copy accepts a copy.
    auto bytes = [](const std::string& text) {
        return quorix_lib::args::Payload(quorix_lib::args::Bytes(text.begin(), text.end()));
    };
    EXPECT_EQ(call("take_recovery_copy", "{}").text, "null");
    EXPECT_EQ(call_with("keep_recovery_copy", bytes(R"({"name":"Shelf"})")).text, "null");
    // The copy comes back as one JSON string, not as an object, which is why its own quotes are
    // escaped.
    EXPECT_EQ(call("take_recovery_copy", "{}").text, R"("{\"name\":\"Shelf\"}")");
    EXPECT_EQ(call("drop_recovery_copy", "{}").text, "null");
    EXPECT_EQ(copies(), 0);
    // Empty bytes are a proper payload, so it is the body that refuses them, with its own message.
    EXPECT_EQ(call_with("keep_recovery_copy", bytes("")).text, "Failed to keep a recovery copy: the copy is empty");
    // The copy travels as its text only: a JSON value is refused before anything is written.
    EXPECT_EQ(
        call("keep_recovery_copy", R"({"copy":"{}"})").text.rfind("invalid args for command `keep_recovery_copy`", 0),
        0u);
    EXPECT_EQ(copies(), 0);

    // Calls sent one after another while none has run yet take effect in that order: a removal is never
    // overtaken by a write sent before it, nor a write by a removal sent before it.
    for (const char* last : {"drop", "keep"}) {
        std::vector<std::shared_ptr<Answer>> answers;
        // Forty writes are queued with nothing drained in between, so any reordering has a chance
        // to show in the final state.
        for (int i = 0; i < 40; ++i)
            answers.push_back(send("keep_recovery_copy", bytes(R"({"n":)" + std::to_string(i) + "}")));
        // The removal is sent last, so any copy found afterwards must come from a write that
        // slipped behind it.
        if (std::string(last) == "drop") answers.push_back(send("drop_recovery_copy", json::object()));
        app.core->runtime().drain();
        app.loop->run_pending();
        for (const auto& a : answers) EXPECT_EQ(a->text, "null");
        if (std::string(last) == "drop") {
            EXPECT_EQ(copies(), 0);
            // The store's own view has to agree with the folder.
            EXPECT_FALSE(store->kept("main"));
        } else {
            // Of the copies 0 to 39, the last one sent must be the one that remains.
            EXPECT_EQ(call("take_recovery_copy", "{}").text, R"("{\"n\":39}")");
        }
    }
    // The window hears after each call whether a copy is on disk.
    std::vector<std::string> told;
    for (const auto& c : app.windows->calls_copy())
        if (c.find("recovery copy") != std::string::npos) told.push_back(c);
    // Guards the range below, which would run past the end of a shorter list.
    ASSERT_GE(told.size(), 6u);
    // In order: a take that found nothing, a keep, a take, a drop and the refused empty keep. The
    // third entry shows that taking a copy leaves it on disk.
    EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + 5),
              (std::vector<std::string>{"no recovery copy main", "recovery copy kept main", "recovery copy kept main",
                                        "no recovery copy main", "no recovery copy main"}));
    // The last round ends with a keep and a take, so a copy is still there.
    EXPECT_EQ(told.back(), "recovery copy kept main");
}

TEST_F(Dispatch, SpawnedCommandsAnswerFromTheirTask) {
    EXPECT_EQ(call("set_complete", R"({"task":"frontend"})").text, "null");
    // The task name is an ordinary string to the argument check; the command itself refuses one it
    // does not know.
    EXPECT_EQ(call("set_complete", R"({"task":"nope"})").text, "Invalid task: nope");
    auto refused = call("open_url_in_browser", R"({"url":"file:///etc/passwd"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Refused to open file:///etc/passwd: only http, https and mailto addresses are opened");
    // Unlike its neighbours, this command runs at once. A text that looks like a command-line
    // option is refused as not being a URL.
    auto option = call("open_website_url", R"({"url":"--help"})");
    EXPECT_EQ(option.text, "Invalid URL: --help");
}

} // namespace
