/*
 * Checks how printers are found, classified and filtered while a scripted FakeSpooler plays
 * lpstat. A test first arranges what the fake answers for lpstat -d (the default), -e (the names)
 * or -r (the scheduler state), then calls into printers and compares the returned records or the
 * error. Discovery asks for the default before it asks for the list. Its failures come back as an
 * error and are also written to stderr, which the tests capture around the call. Classification
 * and name filtering run on plain strings and need no spooler.
 */
#include <gtest/gtest.h>

#include "print/printers.h"
#include "print_test_support.h"

namespace {

namespace printers = quorix_lib::printers;
using print_test::FakeSpooler;

// Parallel vectors: index i in both belongs to the same discovered printer, in the order lpstat
// listed it.
struct Seen {
    std::vector<std::string> names;
    std::vector<bool> defaults;
};

// Only the default query can be given a failing exit code here. If discovery itself fails, the
// expectation records the error and the caller gets an empty Seen, so its later comparisons still
// run.
Seen discover_with(FakeSpooler& spooler, const std::string& d_out, const std::string& e_out, int d_exit = 0) {
    spooler.answer("lpstat-d", d_out, "", d_exit);
    spooler.answer("lpstat-e", e_out);
    auto r = printers::get_printer_details_command();
    EXPECT_TRUE(r.ok()) << r.error();
    Seen seen;
    if (r.ok())
        for (const auto& p : r.value()) {
            seen.names.push_back(p.name);
            seen.defaults.push_back(p.is_default);
        }
    return seen;
}

TEST(Discovery, ReadsTheDefaultAndTheDestinationLines) {
    // The default is the trimmed piece between the first and second colon: "a: b: c" gives "b".
    // List names are not trimmed, so " P1" keeps its blank and cannot equal the default "P1". A CR
    // goes only together with a following LF, which is why a final "P2\r" keeps it.
    struct Case {
        const char* name;
        std::string d_out, e_out;
        // A non-zero exit of the default query is not an error: the list is still returned, with
        // no printer marked as default.
        int d_exit;
        std::vector<std::string> names;
        std::vector<bool> defaults;
    };
    const std::vector<Case> cases{
        {"default after the first colon",
         "system default destination: Office_Laser\n",
         "Zebra\nOffice_Laser\n",
         0,
         {"Zebra", "Office_Laser"},
         {false, true}},
        {"no colon means no default", "no system default destination\n", "Zebra\n", 0, {"Zebra"}, {false}},
        {"second piece only", "a: b: c", "a\nb\nc\n", 0, {"a", "b", "c"}, {false, true, false}},
        {"failed default query", "", "Zebra\n", 1, {"Zebra"}, {false}},
        {"CRLF endings and blank lines", "x: P2\n", "P1\r\n\r\n   \nP2\r\n", 0, {"P1", "P2"}, {false, true}},
        {"a last line without LF keeps its CR", "x: P1\n", "P1\nP2\r", 0, {"P1", "P2\r"}, {true, false}},
        {"leading blank kept and never default", "x:  P1\n", " P1\nP1", 0, {" P1", "P1"}, {false, true}},
        {"duplicates stay", "", "Dup\nDup\n", 0, {"Dup", "Dup"}, {false, false}},
        {"empty list from a running scheduler", "x: P1\n", "", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpooler spooler;
        // gtest allows one stderr capture at a time, so each one must be ended by
        // GetCapturedStderr before the next case starts.
        testing::internal::CaptureStderr();
        auto seen = discover_with(spooler, c.d_out, c.e_out, c.d_exit);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(seen.names, c.names);
        EXPECT_EQ(seen.defaults, c.defaults);
        // Calls are numbered from 1, so these two lines also fix the order: default first, list
        // second.
        EXPECT_EQ(spooler.args("lpstat", 1), std::vector<std::string>{"-d"});
        EXPECT_EQ(spooler.args("lpstat", 2), std::vector<std::string>{"-e"});
    }
}

TEST(Discovery, RecordsCarryTheFixedValues) {
    FakeSpooler spooler;
    spooler.answer("lpstat-d", "system default destination: HP_LaserJet_Pro_M404\n");
    spooler.answer("lpstat-e", "HP_LaserJet_Pro_M404\nTSC_TE210\n");
    auto r = printers::get_printer_details_command();
    ASSERT_TRUE(r.ok());
    // Stops the test here if the count is off, because the lines below index records 0 and 1.
    ASSERT_EQ(r.value().size(), 2u);
    const auto& p = r.value()[0];
    EXPECT_EQ(p.driver_name, "Unknown");
    EXPECT_EQ(p.port_name, "Unknown");
    EXPECT_EQ(p.printer_type, "office");
    EXPECT_TRUE(p.is_default);
    EXPECT_EQ(p.status, "Idle");
    EXPECT_EQ(p.shared, false);
    EXPECT_EQ(p.local, true);
    EXPECT_EQ(p.network, false);
    // No keyword matches TSC_TE210, so the type stays empty instead of falling back to some
    // default type.
    EXPECT_EQ(r.value()[1].printer_type, std::nullopt);
}

// Runs each failure through all three public entry points, which must report the same text.
// Comparing the whole of stderr with the error plus one newline proves that nested calls do not
// log it a second time.
TEST(Discovery, FailuresAreAnsweredAsErrorsAndWrittenOnce) {
    struct Case {
        const char* name;
        std::function<void(FakeSpooler&)> arrange;
        std::string expected_start; // after "Failed to get printers on Linux: "
    };
    const std::vector<Case> cases{
        {"lpstat missing", [](FakeSpooler& s) { s.remove_tool("lpstat"); }, "No such file or directory"},
        {"lpstat not executable", [](FakeSpooler& s) { s.make_unexecutable("lpstat"); }, "Permission denied"},
        {"list query fails",
         [](FakeSpooler& s) {
             s.answer("lpstat-d", "");
             // The tool's own stderr text, newline included, becomes part of the error message.
             s.answer("lpstat-e", "", "lpstat: Unable to connect to server\n", 1);
         },
         "lpstat failed: lpstat: Unable to connect to server\n"},
        {"list query killed",
         [](FakeSpooler& s) {
             // The output is complete and valid, yet the signal below must still turn the whole
             // query into a failure.
             s.answer("lpstat-e", "P1\n");
             s.end_by_signal("lpstat-e", 9);
         },
         "lpstat failed: "},
        {"list is not UTF-8", [](FakeSpooler& s) { s.answer("lpstat-e", "ok\nbad\xFF\n"); },
         "invalid utf-8 sequence of 1 bytes from index 6"},
        {"empty list from a scheduler that is not running",
         [](FakeSpooler& s) {
             s.answer("lpstat-d", "no system default destination\n");
             // An empty list alone is a valid result. Only the scheduler state answered on the
             // next line makes it an error.
             s.answer("lpstat-e", "");
             s.answer("lpstat-r", "scheduler is not running\n");
         },
         "the CUPS scheduler is not running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpooler spooler;
        c.arrange(spooler);
        const std::string prefix = "Failed to get printers on Linux: " + c.expected_start;
        auto expect_failure = [&](const std::string& error) {
            // rfind with position 0 can match only at the start, so this is a prefix test. In the
            // UTF-8 case the index counts from the start of the whole output: "ok", LF and "bad"
            // take bytes 0 to 5, so the bad byte is 6.
            EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
            EXPECT_EQ(testing::internal::GetCapturedStderr(), error + "\n");
        };
        testing::internal::CaptureStderr();
        auto names = printers::list_printers();
        ASSERT_FALSE(names.ok());
        expect_failure(names.error());
        testing::internal::CaptureStderr();
        auto details = printers::get_printer_details_command();
        ASSERT_FALSE(details.ok());
        expect_failure(details.error());
        testing::internal::CaptureStderr();
        auto filtered = printers::filter_printers("label");
        ASSERT_FALSE(filtered.ok());
        expect_failure(filtered.error());
    }
}

TEST(Discovery, MissingDefaultToolStopsBeforeTheListQuery) {
    FakeSpooler spooler;
    spooler.remove_tool("lpstat");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(printers::discover_printers().ok());
    // Called just to end the capture; the text is dropped.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(spooler.calls("lpstat"), 0);
}

// The order of the groups decides when several match: Thermal_Label_Printer is receipt, not label.
// Matching ignores case beyond ASCII too, since the Kelvin sign in the last name lower-cases to a
// plain k. That literal is split because the E of "ET" would otherwise be read as another hex
// digit.
TEST(Classification, KeywordGroupsInOrder) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"Zebra_ZD421", "receipt"},
        {"EPSON_ET_2850", "receipt"},
        {"Poster_Plotter", "receipt"},
        {"Brother_HL_L2350DW", "label"},
        {"DYMO_LabelWriter_450", "label"},
        {"Thermal_Label_Printer", "receipt"},
        {"HP_LaserJet_Pro_M404", "office"},
        {"Canon_PIXMA_TS3350", "office"},
        {"Generic_PDF_Printer", std::nullopt},
        {"TSC_TE210", std::nullopt},
        {"Epson TM T20", "receipt"},
        {"QL-800", "label"},
        {"Big MFP", "office"},
        {"tm t88", "receipt"},
        {"TIC\xE2\x84\xAA"
         "ET",
         "receipt"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(printers::classify_printer(name), type) << name;
}

// Filtering does not go through classify_printer: Zebra_ZD421 classifies as receipt, yet "label"
// keeps it and "receipt" drops it. A type without a keyword list, the empty one included, returns
// every name in its original order.
TEST(Filtering, KeywordListsByLowerCasedType) {
    const std::vector<std::string> names{"Zebra_ZD421",          "EPSON_ET_2850", "USB_Thing",
                                         "DYMO_LabelWriter_450", "Argox_OS214",   "HP_LaserJet"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"usb", {"USB_Thing"}},
        {"USB", {"USB_Thing"}},
        {"uSb", {"USB_Thing"}},
        {"label", {"Zebra_ZD421", "DYMO_LabelWriter_450"}},
        {"thermal", {"EPSON_ET_2850"}},
        {"RECEIPT", {"EPSON_ET_2850"}},
        {"office", names},
        {"", names},
        {"laser", names},
    };
    for (const auto& [type, kept] : cases) EXPECT_EQ(printers::filter_names(names, type), kept) << type;
}

TEST(Filtering, CommandFiltersTheDiscoveredNames) {
    FakeSpooler spooler;
    spooler.answer("lpstat-d", "");
    spooler.answer("lpstat-e", "Zebra_ZD421\nEPSON_ET_2850\n");
    auto label = printers::filter_printers("Label");
    ASSERT_TRUE(label.ok());
    EXPECT_EQ(label.value(), std::vector<std::string>{"Zebra_ZD421"});
    auto all = printers::list_printers();
    ASSERT_TRUE(all.ok());
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(all.value(), (std::vector<std::string>{"Zebra_ZD421", "EPSON_ET_2850"}));
}

} // namespace
