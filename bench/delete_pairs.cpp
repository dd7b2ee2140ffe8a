// The deletion of the fill files at the final OK against find -delete, side
// by side: the folder is filled with COUNT empty "*.EAT" files (untimed), then
// emptied once by the program's own deletion (platform::Kill, which
// DeleteFillFiles calls) and once by find FOLDER -maxdepth 1 -name '*.EAT'
// -delete, in pairs whose order flips every pair. Prints one line per pair:
// the count and the pair's ratio (ours / find's).
//   delete_pairs FOLDER PAIRS COUNT...
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/pairs.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace {

void fill(const std::string& folder, long count) {
    char name[64];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "/Big File [20261219120000] %08ld.EAT", i);
        int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || close(fd) != 0) std::exit(2);
    }
}

void ourDeletion(const std::string& folder) {
    try {
        platform::Kill(folder + "/*.EAT");
    } catch (const platform::Failure&) {
        std::exit(2);
    }
}

void findDeletion(const std::string& folder) {
    pid_t child = fork();
    if (child == 0) {
        execlp("find", "find", folder.c_str(), "-maxdepth", "1", "-name", "*.EAT", "-delete",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0) std::exit(2);
}

double timedDeletion(void (*deletion)(const std::string&), const std::string& folder, long count) {
    fill(folder, count);
    sync();  // what the fill left to write back does not fall into the timing
    return bench::millisecondsOf([&] { deletion(folder); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return std::fputs("usage: delete_pairs FOLDER PAIRS COUNT...\n", stderr), 2;
    std::string folder = argv[1];
    int pairs = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        long count = std::atol(argv[i]);
        bench::timePairs(
            pairs, [&] { return timedDeletion(ourDeletion, folder, count); },
            [&] { return timedDeletion(findDeletion, folder, count); },
            [&](double ours, double find) {
                std::printf("%ld %.4f\n", count, ours / find);
                std::fflush(stdout);
            });
    }
    return 0;
}
