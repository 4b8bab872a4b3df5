#include <csignal>

#include "shell/lib.h"

int main() {
    // A write to a closed pipe must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    return quorix_lib::run();
}
