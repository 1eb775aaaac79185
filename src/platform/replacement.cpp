/*
 * Provides the steps for writing an output under a temporary name and then putting it in place.
 * create_beside draws names in the target's own directory until one can be created exclusively;
 * replace_file renames the finished file over the target, which stays on one file system because
 * both share a directory. kind_of_path, file_behind_links and may_write_existing let a caller
 * examine the target, for instance to reach the file behind a link rather than have the rename
 * replace the link.
 */
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/system_headers.h"

namespace platform {

// Gives 0 for "a.txt" and 4 for both "dir/a.txt" and "dir/"; the last has an empty name.
std::size_t name_start(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\:");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? 0 : slash + 1;
}

namespace {

constexpr int kNameAttempts = 64;

// Keeps the trailing separator and is empty for a bare name, so a name can be appended without a
// special case.
std::string directory_of(const std::string& path) { return path.substr(0, name_start(path)); }

std::string base_name_of(const std::string& path) { return path.substr(name_start(path)); }

// A name beside the target that no one else is likely to pick; uniqueness itself comes from the
// exclusive creation.
std::string candidate_name(const std::string& target, std::mt19937_64& random) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    // Eight characters out of 36 make about 2.8 trillion suffixes, so a clash is rare.
    for (int i = 0; i < 8; ++i) suffix += kDigits[random() % 36];
    // For out/a.txt this gives out/.a.txt.quillmarsh- and the suffix. The leading dot keeps the
    // unfinished file out of a plain ls.
    return directory_of(target) + "." + base_name_of(target) + ".quillmarsh-" + suffix;
}

#ifdef _WIN32

int create_exclusively(const std::string& path) {
    // _O_EXCL makes a taken name fail with EEXIST, which create_beside answers with another name.
    // Without _O_BINARY each newline byte written would gain a carriage return.
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

std::wstring wide(const std::string& path) {
    // A length of -1 takes in the terminating null, so "abc" needs 4 characters. When the
    // conversion fails, the text is a lone null, which c_str() presents as an empty path.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring text(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, text.data(), length);
    return text;
}

#else

int create_exclusively(const std::string& path) {
    // The same permissions as a file that fopen creates: 0666 less the umask.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

#endif

}  // namespace

#ifdef _WIN32

PathKind kind_of_path(const char* path) {
    // The handle's type tells a disk file from a device (NUL, CON, a pipe), which stat does not.
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // These two errors mean that nothing is there. Others, such as a denied access, give
        // Other, so that a file that exists but cannot be examined is not taken for a free name.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Absent : PathKind::Other;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0 &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(handle);
    return regular ? PathKind::Regular : PathKind::Other;
}

#else

PathKind kind_of_path(const char* path) {
    struct stat info;
    // stat follows links, so a link to a missing file is Absent. A path that runs through a
    // regular file fails with ENOTDIR and is Other.
    if (stat(path, &info) != 0) return errno == ENOENT ? PathKind::Absent : PathKind::Other;
    return S_ISREG(info.st_mode) ? PathKind::Regular : PathKind::Other;
}

#endif

std::string file_behind_links(const char* path) {
#ifdef _WIN32
    return path;
#else
    // Followed link by link rather than resolved whole, so that a link to a file not yet there
    // still names where that file is to be made.
    constexpr int kMostLinks = 40;
    std::string name = path;
    // The limit ends a cycle, such as a naming b and b naming a; the path then comes back as it
    // was given.
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info;
        // lstat examines the link itself, where stat would already have followed it.
        if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
        char target[PATH_MAX];
        const ssize_t length = readlink(name.c_str(), target, sizeof target - 1);
        if (length < 0) return name;
        // readlink writes no terminator; the size passed to it leaves one byte free for this.
        target[length] = '\0';
        // A relative target counts from the directory that holds the link: cur/log naming
        // ../data/log gives cur/../data/log.
        name = target[0] == '/' ? std::string(target) : directory_of(name) + target;
    }
    return path;
#endif
}

bool may_write_existing(const char* path) {
#ifdef _WIN32
    const int fd = _open(path, _O_WRONLY | _O_BINARY);
    if (fd < 0) return false;
    _close(fd);
#else
    // Without O_TRUNC the contents stay. O_NONBLOCK makes a FIFO that has no reader fail at once
    // instead of waiting for one, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
#endif
    return true;
}

std::FILE* create_beside(const std::string& target, std::string& created) {
    std::random_device seed;
    // random_device gives 32 bits a draw, so two draws fill the upper and lower halves of the
    // seed.
    std::mt19937_64 random((std::uint64_t{seed()} << 32) ^ seed());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = candidate_name(target, random);
        const int fd = create_exclusively(name);
        if (fd < 0) {
            // Only a taken name is worth another draw; a missing directory would fail in the same
            // way on each attempt.
            if (errno == EEXIST) continue;
            return nullptr;
        }
#ifdef _WIN32
        std::FILE* stream = _fdopen(fd, "wb");
#else
        // An existing target keeps its permission bits.
        struct stat info;
        // Set after the creation because the umask would strip bits from a mode passed to open.
        if (stat(target.c_str(), &info) == 0) fchmod(fd, info.st_mode & 0777);
        std::FILE* stream = fdopen(fd, "wb");
#endif
        if (stream == nullptr) {
            // The removal may change errno, and the caller needs the reason the stream could not
            // be made.
            const int saved = errno;
            remove_file(name.c_str());
            errno = saved;
            return nullptr;
        }
        created = name;
        return stream;
    }
    errno = EEXIST;
    return nullptr;
}

bool replace_file(const std::string& from, const std::string& target) {
#ifdef _WIN32
    if (MoveFileExW(wide(from).c_str(), wide(target).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    // MoveFileExW reports through GetLastError, not errno, so one code stands for whatever the
    // reason was.
    errno = EACCES;
    return false;
#else
    return std::rename(from.c_str(), target.c_str()) == 0;
#endif
}

}  // namespace platform
