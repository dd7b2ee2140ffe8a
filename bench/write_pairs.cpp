// The write of one fill file against the bare system calls, side by side:
// FileService.WriteTextFile and a bare open, write, fdatasync and close of the
// same bytes, in pairs whose order flips every pair, each on a new file of the
// given folder's volume after an idle of about 100 ms, as in a run. Prints
// one line per pair: the size and the pair's ratio (bare time / ours).
//   write_pairs FOLDER PAIRS SIZE...
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "bench/pairs.h"
#include "platform/error.h"
#include "support/file_service.h"

namespace {

void bareWrite(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) std::exit(2);
    for (std::size_t done = 0; done < text.size();) {
        ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0) std::exit(2);
        done += static_cast<std::size_t>(written);
    }
    if (fdatasync(fd) != 0 || close(fd) != 0) std::exit(2);
}

void ourWrite(const std::string& path, const std::string& text) {
    try {
        support::fileService().WriteTextFile(path, text, platform::kTrue);
    } catch (const platform::Failure&) {
        std::exit(2);
    }
}

// One timed write to a new file, after the run's idle; the unlink is untimed.
double timedWrite(void (*write)(const std::string&, const std::string&), const std::string& folder,
                  const std::string& text) {
    static int serial = 0;
    std::string path = folder + "/pair " + std::to_string(serial++) + ".EAT";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double ms = bench::millisecondsOf([&] { write(path, text); });
    unlink(path.c_str());
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return std::fputs("usage: write_pairs FOLDER PAIRS SIZE...\n", stderr), 2;
    std::string folder = argv[1];
    int pairs = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::string text(std::strtoull(argv[i], nullptr, 10), 'F');
        bench::timePairs(
            pairs, [&] { return timedWrite(ourWrite, folder, text); },
            [&] { return timedWrite(bareWrite, folder, text); },
            [&](double ours, double bare) { std::printf("%s %.4f\n", argv[i], bare / ours); });
    }
    return 0;
}
