// Reads a printer job back into the dots it prints, as a plain PBM on standard output, so scripts can
// compare what reached a queue with the picture that was printed.
//
//   quorix_job_dots <tspl|zpl|epl|cpcl|zpl-stored> <job file> <picture width>
//
// zpl-stored reads the first graphic a job stores with ~DG, as CUPS's ZPL label driver writes a picture job.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "print_test_support.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <tspl|zpl|epl|cpcl|zpl-stored> <job file> <picture width>\n", argv[0]);
        return 2;
    }
    std::string language = argv[1];
    auto job = print_test::read_file(argv[2]);
    std::optional<print_test::Graphic> graphic;
    if (language == "zpl-stored") {
        auto stored = print_test::zpl_stored_graphics(job);
        if (!stored.empty()) graphic = stored.front();
        language = "zpl";
    } else {
        graphic = print_test::graphic_of(language, job);
    }
    if (!graphic) {
        std::fprintf(stderr, "not a %s job with a graphic\n", language.c_str());
        return 1;
    }
    auto width = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    auto dots = print_test::printed_dots(language, *graphic, width);
    std::printf("P1\n# at %d %d\n%u %zu\n", graphic->x, graphic->y, width, graphic->rows);
    for (std::size_t y = 0; y < graphic->rows; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) std::putchar(dots[y * width + x] ? '1' : '0');
        std::putchar('\n');
    }
    return 0;
}
