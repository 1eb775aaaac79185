/*
 * Ties the removal of a partial output to the signals that end the process, and answers questions
 * of identity and type about open files. remove_output_on_signal stores a path and installs
 * end_on_signal, which unlinks that path and exits; keep_output clears the path, so the handler
 * stays installed but removes nothing. On POSIX, SignalsHeld blocks the same signals, so that
 * creating a file and registering it look like one step to them. The stored path and the saved
 * mask belong to the whole process and hold one value at a time.
 */
#include "platform/platform.h"

#include <csignal>
#include <cstdlib>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include "platform/system_headers.h"

namespace platform {
namespace {

// Read by the signal handler; set before the handlers are installed.
const char* volatile output_to_remove = nullptr;

// Runs in signal context, where a lock or the heap may be caught in mid-update, so it does no more
// than read a pointer, unlink and leave by _Exit, which runs no atexit handlers. SIGINT, number 2,
// gives status 130.
extern "C" void end_on_signal(int signal_number) {
    if (const char* path = output_to_remove) {
#ifdef _WIN32
        _unlink(path);
#else
        unlink(path);
#endif
    }
    std::_Exit(128 + signal_number);
}

// A signal that the process was started to ignore stays ignored: `nohup` and a shell's background
// jobs rely on that.
void install_handler(int signal_number, void (*handler)(int)) {
    // std::signal returns the disposition it replaced, which is the way to learn of SIG_IGN here;
    // it is then put back.
    if (std::signal(signal_number, handler) == SIG_IGN) std::signal(signal_number, SIG_IGN);
}

void install_handlers(void (*handler)(int)) {
    install_handler(SIGINT, handler);
    install_handler(SIGTERM, handler);
#ifdef SIGHUP
    install_handler(SIGHUP, handler);
#endif
}

}  // namespace

#ifdef _WIN32

namespace {
// Checks for the invalid handle itself, so that same_file can pass on the result of a failed
// CreateFileA.
bool file_identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}
}  // namespace

bool same_file(std::FILE* open_file, const char* path) {
    BY_HANDLE_FILE_INFORMATION open_info;
    BY_HANDLE_FILE_INFORMATION path_info;
    if (!file_identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open_file))), open_info))
        return false;
    // Access 0 asks for attributes only, and the full sharing flags let this open succeed beside
    // handles that read or write the file. FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be
    // opened.
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = file_identity(handle, path_info);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return known && open_info.dwVolumeSerialNumber == path_info.dwVolumeSerialNumber &&
           open_info.nFileIndexHigh == path_info.nFileIndexHigh &&
           open_info.nFileIndexLow == path_info.nFileIndexLow;
}

bool is_regular_file(std::FILE* file) {
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) == FILE_TYPE_DISK;
}

void remove_file(const char* path) { _unlink(path); }

bool is_null_device(std::FILE*) { return false; }

#else

bool same_file(std::FILE* open_file, const char* path) {
    struct stat open_info;
    struct stat path_info;
    if (fstat(fileno(open_file), &open_info) != 0 || stat(path, &path_info) != 0) return false;
    // Inode numbers repeat from one file system to another, so the device has to match too.
    return open_info.st_dev == path_info.st_dev && open_info.st_ino == path_info.st_ino;
}

bool is_regular_file(std::FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

void remove_file(const char* path) { unlink(path); }

bool is_null_device(std::FILE* file) {
    struct stat open_info;
    struct stat null_info;
    // st_rdev is the device a node stands for, so a second node for the null device, as in a
    // chroot, matches as well.
    return fstat(fileno(file), &open_info) == 0 && S_ISCHR(open_info.st_mode) && stat("/dev/null", &null_info) == 0 &&
           open_info.st_rdev == null_info.st_rdev;
}

#endif

void remove_output_on_signal(const char* path) {
    // Stored first, since a signal between the two steps would otherwise find a null path and
    // leave the file behind. Only the pointer is kept.
    output_to_remove = path;
    install_handlers(end_on_signal);
}

void keep_output() { output_to_remove = nullptr; }

#ifdef _WIN32
SignalsHeld::SignalsHeld() = default;
SignalsHeld::~SignalsHeld() = default;
#else
namespace {
// Has to cover the signals of install_handlers: one left out could strike between the creation of
// a file and its registration.
sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// The mask from before the hold, which its end restores: a signal the process was started with
// blocked stays blocked.
sigset_t mask_before_hold;
}  // namespace

// The old mask goes into a single global slot. A nested hold would overwrite it with a mask that
// already blocks these signals, and they would stay blocked after both had ended.
SignalsHeld::SignalsHeld() {
    const sigset_t set = ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, &mask_before_hold);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &mask_before_hold, nullptr); }
#endif

void report_broken_pipes_as_errors() {
#ifdef SIGPIPE
    // An ignored signal stays ignored until its disposition changes, so end_as_broken_pipe
    // restores the default before it raises SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace platform
