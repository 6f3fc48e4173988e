/*
 * Gives the program one replaceable file system, with a POSIX implementation as the default.
 * Callers go through FileSystem::instance(); install() swaps in another implementation. The
 * helpers for whole files are built only on the virtual open calls, so they work with whichever
 * implementation is in place. System call failures that count as errors end in throwFileError(),
 * which turns an errno value into a file::error.
 */
#include "QORSystem/FileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{
namespace sys
{

namespace
{

const char* const s_className = "FileSystem";

// A function-local static is constructed on first use, so it is ready even when another static
// object's constructor asks for the file system.
std::unique_ptr<FileSystem>& installed()
{
    static std::unique_ptr<FileSystem> s_fileSystem;
    return s_fileSystem;
}

// Closes a descriptor, retrying nothing: after EINTR the descriptor is gone on Linux.
int closeDescriptor(int p_fd)
{
    return ::close(p_fd);
}

class PosixReadFile : public ReadFile
{
public:
    PosixReadFile(std::string p_path, int p_fd) : ReadFile(std::move(p_path)), m_fd(p_fd) {}
    ~PosixReadFile() override { closeDescriptor(m_fd); }

    // May return fewer bytes than asked for; 0 means the end of the file, which is what the
    // reading loops stop on. A read interrupted by a signal is simply repeated.
    std::size_t read(char* p_buffer, std::size_t p_size) override
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, p_buffer, p_size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throwFileError("read", "Reading", path(), errno);
        }
    }

private:
    int m_fd;
};

// Owns the descriptor until close(); m_fd is -1 afterwards, which makes later use fail with EBADF
// and keeps the destructor from closing the number again. The destructor ignores close errors, so
// a caller who needs to know of them must call close().
class PosixWriteFile : public WriteFile
{
public:
    PosixWriteFile(std::string p_path, int p_fd) : WriteFile(std::move(p_path)), m_fd(p_fd) {}
    ~PosixWriteFile() override
    {
        if (m_fd >= 0)
            closeDescriptor(m_fd);
    }

    void write(std::string_view p_text) override
    {
        while (!p_text.empty()) {
            // The system may take only part of the text: if 4096 of 10000 bytes are written, the
            // loop goes on with the remaining 5904.
            const ssize_t put = ::write(openFd("write"), p_text.data(), p_text.size());
            if (put < 0 && errno == EINTR)
                continue;
            // A result of 0 sets no errno and would loop for ever, so it is reported as a full
            // disk.
            if (put <= 0)
                throwFileError("write", "Writing", path(), put < 0 ? errno : ENOSPC);
            p_text.remove_prefix(static_cast<std::size_t>(put));
        }
    }
    // Nothing is buffered here: every write reaches the operating system at once.
    void flush() override { openFd("flush"); }
    void sync() override
    {
        if (::fsync(openFd("sync")) != 0)
            throwFileError("sync", "Syncing", path(), errno);
    }
    void close() override
    {
        const int fd = openFd("close");
        // Cleared before the close, so that the descriptor counts as gone even when closing fails;
        // its number may soon belong to another file.
        m_fd = -1;
        if (closeDescriptor(fd) != 0 && errno != EINTR)
            throwFileError("close", "Closing", path(), errno);
    }

private:
    int openFd(const char* p_method) const
    {
        if (m_fd < 0)
            throwFileError(p_method, "Using the closed file", path(), EBADF);
        return m_fd;
    }

    int m_fd;
};

} // namespace

ReadFile::~ReadFile() = default;
WriteFile::~WriteFile() = default;
FileSystem::~FileSystem() = default;

FileSystem& FileSystem::instance()
{
    std::unique_ptr<FileSystem>& fileSystem = installed();
    // Created on demand: the first call, and the first one after destroyInstance() or
    // install(nullptr), makes a PosixFileSystem.
    if (!fileSystem)
        fileSystem = std::make_unique<PosixFileSystem>();
    return *fileSystem;
}

// Hands the former file system to the caller, who can install it again later; null if there was
// none yet. References taken earlier from instance() still mean the former one and end with it.
std::unique_ptr<FileSystem> FileSystem::install(std::unique_ptr<FileSystem> p_fileSystem)
{
    std::unique_ptr<FileSystem> previous = std::move(installed());
    installed() = std::move(p_fileSystem);
    return previous;
}

void FileSystem::destroyInstance()
{
    installed().reset();
}

std::string FileSystem::readFile(const std::string& p_path)
{
    std::unique_ptr<ReadFile> file = openRead(p_path);
    std::string content;
    char buffer[65536];
    while (const std::size_t got = file->read(buffer, sizeof buffer))
        content.append(buffer, got);
    return content;
}

// Splits at '\n' and drops it; a final newline adds no empty line. "a\n\nb\n" gives "a", "" and
// "b", and an empty file gives no lines. A '\r' before the newline stays in the line.
std::vector<std::string> FileSystem::readLines(const std::string& p_path)
{
    const std::string content = readFile(p_path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        lines.emplace_back(content, start, end - start);
        start = end + 1;
    }
    return lines;
}

void FileSystem::writeFile(const std::string& p_path, std::string_view p_text)
{
    std::unique_ptr<WriteFile> file = openWrite(p_path, WriteMode::truncate);
    file->write(p_text);
    file->flush();
    // Closed explicitly because errors reported only at closing would be lost in the destructor.
    file->close();
}

std::unique_ptr<ReadFile> PosixFileSystem::openRead(const std::string& p_path)
{
    const int fd = ::open(p_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwFileError("openRead", "Opening for reading", p_path, errno);
    struct stat info;
    // Opening a directory for reading succeeds and only the read would fail, so directories are
    // refused here with EISDIR.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        closeDescriptor(fd);
        throwFileError("openRead", "Opening for reading", p_path, EISDIR);
    }
    return std::make_unique<PosixReadFile>(p_path, fd);
}

std::unique_ptr<WriteFile> PosixFileSystem::openWrite(const std::string& p_path, WriteMode p_mode)
{
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    // With O_EXCL the create mode fails with EEXIST when the path exists; truncate empties an
    // existing file, and append makes each write go to its end.
    if (p_mode == WriteMode::create)
        flags |= O_EXCL;
    else if (p_mode == WriteMode::truncate)
        flags |= O_TRUNC;
    else
        flags |= O_APPEND;
    const int fd = ::open(p_path.c_str(), flags, 0666);
    if (fd < 0)
        throwFileError("openWrite", "Opening for writing", p_path, errno);
    return std::make_unique<PosixWriteFile>(p_path, fd);
}

void PosixFileSystem::rename(const std::string& p_from, const std::string& p_to)
{
    if (::rename(p_from.c_str(), p_to.c_str()) != 0)
        throwFileError("rename", "Renaming to '" + p_to + "' of", p_from, errno);
}

void PosixFileSystem::remove(const std::string& p_path)
{
    if (::unlink(p_path.c_str()) != 0)
        throwFileError("remove", "Removing", p_path, errno);
}

bool PosixFileSystem::exists(const std::string& p_path)
{
    struct stat info;
    return ::stat(p_path.c_str(), &info) == 0;
}

bool PosixFileSystem::isDirectory(const std::string& p_path)
{
    struct stat info;
    return ::stat(p_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int PosixFileSystem::statusError(const std::string& p_path)
{
    struct stat info;
    return ::stat(p_path.c_str(), &info) == 0 ? 0 : errno;
}

std::vector<std::string> PosixFileSystem::listDirectory(const std::string& p_path)
{
    DIR* dir = ::opendir(p_path.c_str());
    if (!dir)
        throwFileError("listDirectory", "Listing", p_path, errno);
    std::vector<std::string> names;
    // readdir() returns null both at the end and on an error; only errno tells them apart, so it
    // has to be zero beforehand.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // Saved at once, because closedir() may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throwFileError("listDirectory", "Listing", p_path, error);
    // readdir() promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void PosixFileSystem::createDirectories(const std::string& p_path)
{
    if (p_path.empty() || isDirectory(p_path))
        return;
    const std::string parent = directoryOf(p_path);
    // Parents come first: "a/b/c" leads to "a/b" and then "a", whose parent "." ends the
    // recursion. The comparison with p_path stops at "/", which is its own parent.
    if (parent != p_path && parent != ".")
        createDirectories(parent);
    // EEXIST is accepted because another process may create the directory after the check above,
    // and because "a/" has already been made as its own parent "a".
    if (::mkdir(p_path.c_str(), 0777) != 0 && errno != EEXIST)
        throwFileError("createDirectories", "Creating the directory", p_path, errno);
}

void PosixFileSystem::syncDirectory(const std::string& p_path)
{
    const int fd = ::open(p_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwFileError("syncDirectory", "Opening the directory", p_path, errno);
    const int rc = ::fsync(fd);
    // Kept before the descriptor is closed, which could overwrite errno; it means something only
    // when rc is not 0.
    const int error = errno;
    closeDescriptor(fd);
    // Some file systems cannot sync a directory at all; that is no failure of the save.
    if (rc != 0 && error != EINVAL && error != ENOTSUP)
        throwFileError("syncDirectory", "Syncing the directory", p_path, error);
}

// Works on the text alone: "a/b" gives "a", "/a" gives "/", and "a" gives ".".
std::string directoryOf(const std::string& p_path)
{
    const std::size_t slash = p_path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p_path.substr(0, slash);
}

void throwFileError(const char* p_method, const std::string& p_what, const std::string& p_path,
                    int p_errno)
{
    throw file::error(s_className, p_method,
                      SystemMsg("%1 '%2' failed: %3")
                          .addArg(p_what)
                          .addArg(p_path)
                          .addArg(Error::getSystemError(p_errno)),
                      errtype::error);
}

} // namespace sys
} // namespace qor
