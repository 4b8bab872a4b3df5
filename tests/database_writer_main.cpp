// Child process for the multi-process store tests.
//
//   quorix_store_test_writer DIR PREFIX COUNT
//
// Saves COUNT designs into the library in DIR with keys PREFIX followed by a zero-padded counter (ten
// characters in all) and writes "ID KEY" on standard output, flushed, after each save has answered. Exit
// status 0 when every save succeeded; on the first failure its text goes to standard error and the status
// is 1.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/database.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR PREFIX COUNT\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string prefix = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    if (prefix.size() >= 10) return 2;

    quorix_lib::SaveLabelArgs args;
    args.description = "written by a test process";
    args.width = 60;
    args.height = 30;
    args.shape_type = "rectangle";
    // Big enough that a save spans several pages, so a kill can land in the middle of writing one.
    args.content = std::string(20000, 'c');
    args.thumbnail = "data:image/png;base64," + std::string(15000, 'A');

    for (long i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        if (prefix.size() + number.size() > 10) return 2;
        args.key = prefix + std::string(10 - prefix.size() - number.size(), '0') + number;
        args.name = "design " + args.key;
        auto id = quorix_lib::database::save_label(std::filesystem::path(dir), args);
        if (!id.ok()) {
            std::fprintf(stderr, "%s\n", id.error().c_str());
            return 1;
        }
        std::printf("%lld %s\n", static_cast<long long>(id.value()), args.key.c_str());
        std::fflush(stdout);
    }
    return 0;
}
