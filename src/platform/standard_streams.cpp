/*
 * Keeps binary data apart from printed text on the standard streams, and tells when two names or
 * streams reach one file. take_standard_output_for_data duplicates standard output for the data,
 * then points the descriptor of stdout at standard error. It is meant to run once, since a second
 * call would duplicate standard error instead. On POSIX names_standard_output examines descriptor
 * 1 as it stands, so its answer is about the output only before that handover.
 */
#include "platform/platform.h"

#include <cstdio>

#include "platform/system_headers.h"

namespace platform {

#ifdef _WIN32

namespace {
bool identity_of(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    // GetStdHandle returns null, not INVALID_HANDLE_VALUE, when the process has no such standard
    // handle.
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileInformationByHandle(handle, &info) != 0;
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }
}  // namespace

bool names_standard_output(const char* path) {
    BY_HANDLE_FILE_INFORMATION out_info;
    BY_HANDLE_FILE_INFORMATION path_info;
    if (!identity_of(GetStdHandle(STD_OUTPUT_HANDLE), out_info)) return false;
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = identity_of(handle, path_info);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return known && same_identity(out_info, path_info);
}

bool same_regular_file(std::FILE* a, std::FILE* b) {
    if (GetFileType(handle_of(a)) != FILE_TYPE_DISK || GetFileType(handle_of(b)) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION a_info;
    BY_HANDLE_FILE_INFORMATION b_info;
    return identity_of(handle_of(a), a_info) && identity_of(handle_of(b), b_info) && same_identity(a_info, b_info);
}

std::FILE* binary_standard_input() {
    // Text mode would shorten each carriage return and newline pair to one byte and take byte 0x1A
    // for the end of the input.
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

std::FILE* take_standard_output_for_data() {
    // Text still in the buffer belongs to the old destination; flushed after the switch it would
    // land on standard error.
    std::fflush(stdout);
    const int data = _dup(_fileno(stdout));
    if (data < 0) return nullptr;
    // Comes after the duplicate is made, because _dup2 closes what the descriptor referred to and
    // the way to the output would be lost.
    _dup2(_fileno(stderr), _fileno(stdout));
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::FILE* stream = _fdopen(data, "wb");
    if (stream != nullptr) _setmode(data, _O_BINARY);
    return stream;
}

#else

bool names_standard_output(const char* path) {
    struct stat out_info;
    struct stat path_info;
    if (fstat(STDOUT_FILENO, &out_info) != 0 || stat(path, &path_info) != 0) return false;
    return out_info.st_dev == path_info.st_dev && out_info.st_ino == path_info.st_ino;
}

bool same_regular_file(std::FILE* a, std::FILE* b) {
    struct stat a_info;
    struct stat b_info;
    if (fstat(fileno(a), &a_info) != 0 || fstat(fileno(b), &b_info) != 0) return false;
    // The type counts besides the identity, so one terminal that serves as both input and output
    // is not reported as a shared file.
    return S_ISREG(a_info.st_mode) && S_ISREG(b_info.st_mode) && a_info.st_dev == b_info.st_dev &&
           a_info.st_ino == b_info.st_ino;
}

std::FILE* binary_standard_input() { return stdin; }

std::FILE* take_standard_output_for_data() {
    std::fflush(stdout);
    const int data = dup(STDOUT_FILENO);
    // Returns before the switch, so stdout still prints where it did.
    if (data < 0) return nullptr;
    // Descriptor 1 stays in use, now on standard error, so that a file opened later cannot be
    // given number 1 and receive printed text.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return fdopen(data, "wb");
}

#endif

}  // namespace platform
