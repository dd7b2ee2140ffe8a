// Benchmarks of the fill run against the limits the volume sets. Run through
// scripts/bench, as root, so that a scratch tmpfs can be mounted in a private
// mount namespace; figures only, nothing here asserts a time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/fill_run.h"
#include "engine/run_state.h"
#include "platform/application.h"
#include "platform/prompts.h"
#include "platform/qt/application_internal.h"
#include "platform/runtime.h"
#include "support/file_service.h"
#include "support/support_library.h"
#include "ui/frmCancel.h"

namespace {

std::string scratch;  // the scratch volume: a tmpfs of 640 MiB, or an ext4 image of 700 MiB

// Answers every box with OK, so that a run ends and deletes its files.
class AnswerOk : public platform::Prompts {
  public:
    std::int32_t messageBox(const std::string&, int, const std::string&) override { return 1; }
    std::optional<std::string> pickFolder(platform::Handle, const std::string&,
                                          const std::string&) override {
        return std::nullopt;
    }
    void about(platform::Handle, const std::string&, const std::string&) override {}
};

void bareWrite(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written <= 0) break;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    fdatasync(fd);
    close(fd);
}

void BM_WriteTextFile(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)) << 20, '\xA5');
    const std::string path = scratch + "/bench.EAT";
    for (auto _ : state) support::fileService().WriteTextFile(path, text, platform::kTrue);
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_BareOpenWriteSyncClose(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)) << 20, '\xA5');
    const std::string path = scratch + "/bench.EAT";
    for (auto _ : state) bareWrite(path, text);
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The part of one loop iteration besides the write and the pause: the four
// lines with their two space queries, and the yield, on the real window.
void BM_LoopIterationBesidesWriteAndPause(benchmark::State& state) {
    ui::frmCancel = std::make_unique<ui::FrmCancel>();
    ui::frmCancel->Show(platform::ShowMode::Modeless);
    std::int32_t counter = 0;
    for (auto _ : state) {
        ++counter;
        ui::frmCancel->setText({"txtDiskInfo", 0}, " Files:   " + support::ksFormatLong(counter));
        ui::frmCancel->setText({"txtDiskInfo", 1}, " Written: " + support::ksFormatByteSizeEx(0));
        ui::frmCancel->setText(
            {"txtDiskInfo", 2},
            " Free:    " + support::ksFormatByteSizeEx(support::ksGetDiskSpaceFree(scratch)));
        ui::frmCancel->setText(
            {"txtDiskInfo", 3},
            " Total:   " + support::ksFormatByteSizeEx(support::ksGetDiskSpaceTotal(scratch)));
        platform::DoEvents();
    }
    ui::frmCancel->Unload();
    ui::frmCancel.reset();
}

// A whole run with 256 MiB fill files in a child; its peak resident memory
// against the fill size.
void BM_PeakMemoryOfAWholeRun(benchmark::State& state) {
    const long fillSize = 256L << 20;
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            AnswerOk answers;
            platform::setPrompts(&answers);
            modMain::gsPath = scratch;
            modMain::glFileSize = static_cast<std::int32_t>(fillSize);
            modMain::FillRun();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    double peak = static_cast<double>(usage.ru_maxrss) * 1024;
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["fill_MiB"] = static_cast<double>(fillSize) / (1 << 20);
    state.counters["over_fill_MiB"] = (peak - static_cast<double>(fillSize)) / (1 << 20);
}

// A scratch volume in a private mount namespace: a tmpfs, or with
// VESTREL_BENCH_EXT4 set an ext4 image file of 700 MiB, loop-mounted.
void mountScratch() {
    char folder[] = "/tmp/vestrel-bench-XXXXXX";
    scratch = mkdtemp(folder);
    bool isolated = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (isolated && std::getenv("VESTREL_BENCH_EXT4")) {
        std::string image = scratch + ".img";
        std::string make = "fallocate -l 700M " + image + " && mkfs.ext4 -q -F " + image +
                           " && mount -o loop " + image + " " + scratch + " && rm " + image;
        if (std::system(make.c_str()) == 0) {
            std::fprintf(stderr, "scratch volume: ext4 image of 700 MiB at %s\n", folder);
            return;
        }
        std::remove(image.c_str());
    } else if (isolated && mount("tmpfs", folder, "tmpfs", 0, "size=640m") == 0) {
        std::fprintf(stderr, "scratch volume: tmpfs of 640 MiB at %s\n", folder);
        return;
    }
    std::fprintf(stderr, "no scratch volume could be mounted (needs root)\n");
    rmdir(folder);
    scratch.clear();
}

}  // namespace

// The memory benchmark first, while the parent process is still small.
BENCHMARK(BM_PeakMemoryOfAWholeRun)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTextFile)
    ->Arg(1)
    ->Arg(64)
    ->Arg(256)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOpenWriteSyncClose)
    ->Arg(1)
    ->Arg(64)
    ->Arg(256)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopIterationBesidesWriteAndPause)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    mountScratch();
    if (scratch.empty()) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    platform::qt::prepareToolkit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    umount2(scratch.c_str(), MNT_DETACH);
    rmdir(scratch.c_str());
    return 0;
}
