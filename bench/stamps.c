/* An LD_PRELOAD library that stamps, in the real program, what each fill file
 * costs: the open (open, open64, openat, openat64), every write, the
 * fdatasync and the close of a file whose name ends in ".EAT", and every
 * pause of 50 ms or more (nanosleep, clock_nanosleep). At exit it adds the
 * process's peak resident set. Lines go to the file $VESTREL_STAMPS:
 *   <what> <start ms> <end ms>        (CLOCK_MONOTONIC)
 *   maxrss <KiB> 0 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static FILE* stamps;
static int fillFd = -1;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void stamp(const char* what, double start, double end) {
    if (!stamps) {
        const char* path = getenv("VESTREL_STAMPS");
        if (!path || !(stamps = fopen(path, "we"))) return;
    }
    fprintf(stamps, "%s %.4f %.4f\n", what, start, end);
}

static int isFillFile(const char* path) {
    size_t length = path ? strlen(path) : 0;
    return length > 4 && strcmp(path + length - 4, ".EAT") == 0;
}

#define COMMA ,
#define REAL(name)                        \
    static __typeof__(name)* real_##name; \
    if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

static mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | __O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

static int opened(const char* path, double start, int fd) {
    if (fd >= 0 && isFillFile(path)) {
        fillFd = fd;
        stamp("open", start, now());
    }
    return fd;
}

/* The four opens differ only in name and in the folder argument of the
 * *at forms. */
#define STAMPED_OPEN(name, FOLDER_PARAMETER, FOLDER_ARGUMENT)                       \
    int name(FOLDER_PARAMETER const char* path, int flags, ...) {                   \
        REAL(name);                                                                 \
        va_list arguments;                                                          \
        va_start(arguments, flags);                                                 \
        mode_t mode = modeOf(flags, arguments);                                     \
        va_end(arguments);                                                          \
        double start = now();                                                       \
        return opened(path, start, real_##name(FOLDER_ARGUMENT path, flags, mode)); \
    }
#define NO_FOLDER
STAMPED_OPEN(open, NO_FOLDER, NO_FOLDER)
STAMPED_OPEN(open64, NO_FOLDER, NO_FOLDER)
STAMPED_OPEN(openat, int folder COMMA, folder COMMA)
STAMPED_OPEN(openat64, int folder COMMA, folder COMMA)

ssize_t write(int fd, const void* bytes, size_t count) {
    REAL(write);
    double start = now();
    ssize_t written = real_write(fd, bytes, count);
    if (fd == fillFd) stamp("write", start, now());
    return written;
}

int fdatasync(int fd) {
    REAL(fdatasync);
    double start = now();
    int result = real_fdatasync(fd);
    if (fd == fillFd) stamp("fdatasync", start, now());
    return result;
}

int close(int fd) {
    REAL(close);
    double start = now();
    int result = real_close(fd);
    if (fd == fillFd) {
        fillFd = -1;
        stamp("close", start, now());
    }
    return result;
}

static int isPause(const struct timespec* wanted) {
    return wanted && (wanted->tv_sec > 0 || wanted->tv_nsec >= 50000000L);
}

int nanosleep(const struct timespec* wanted, struct timespec* left) {
    REAL(nanosleep);
    double start = now();
    int result = real_nanosleep(wanted, left);
    if (isPause(wanted)) stamp("sleep", start, now());
    return result;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* wanted,
                    struct timespec* left) {
    REAL(clock_nanosleep);
    double start = now();
    int result = real_clock_nanosleep(clock, flags, wanted, left);
    if (!(flags & TIMER_ABSTIME) && isPause(wanted)) stamp("sleep", start, now());
    return result;
}

__attribute__((destructor)) static void atExit(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    stamp("maxrss", (double)usage.ru_maxrss, 0);
    if (stamps) fclose(stamps);
}
