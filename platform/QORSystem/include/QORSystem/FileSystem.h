#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor
{
namespace sys
{

// One file open for reading. read() returns 0 only at the end of the file; a failed read throws
// file::error, so a read error is never taken for the end of the file.
class ReadFile
{
public:
    virtual ~ReadFile();
    virtual std::size_t read(char* p_buffer, std::size_t p_size) = 0;
    const std::string& path() const { return m_path; }

protected:
    explicit ReadFile(std::string p_path) : m_path(std::move(p_path)) {}

private:
    std::string m_path;
};

// One file open for writing. Every call throws file::error on failure; write() writes all of
// the text or throws (a short write is an error). close() reports a failed close; the destructor
// closes quietly, for the paths that are already failing.
class WriteFile
{
public:
    virtual ~WriteFile();
    virtual void write(std::string_view p_text) = 0;
    // Hands what was written to the operating system.
    virtual void flush() = 0;
    // Waits until what was written is on the storage device (fsync).
    virtual void sync() = 0;
    virtual void close() = 0;
    const std::string& path() const { return m_path; }

protected:
    explicit WriteFile(std::string p_path) : m_path(std::move(p_path)) {}

private:
    std::string m_path;
};

enum class WriteMode
{
    create,   // a new file; an existing one is an error
    truncate, // a new file or an existing one emptied
    append    // a new file or an existing one written at its end
};

// Every file access of the library goes through the installed file system, so that tests can
// make each kind of call fail and show that nothing is lost. File names are UTF-8 bytes, opened
// exactly as written. Errors are file::error (type 4) from class "FileSystem", naming the file
// and the operating system's reason.
class FileSystem
{
public:
    // The installed file system; the default works on the operating system's files.
    static FileSystem& instance();
    // Installs p_fileSystem (null restores the default) and returns the one it replaces.
    static std::unique_ptr<FileSystem> install(std::unique_ptr<FileSystem> p_fileSystem);
    static void destroyInstance();

    virtual ~FileSystem();

    virtual std::unique_ptr<ReadFile> openRead(const std::string& p_path) = 0;
    virtual std::unique_ptr<WriteFile> openWrite(const std::string& p_path, WriteMode p_mode) = 0;
    virtual void rename(const std::string& p_from, const std::string& p_to) = 0;
    virtual void remove(const std::string& p_path) = 0;
    virtual bool exists(const std::string& p_path) = 0;
    virtual bool isDirectory(const std::string& p_path) = 0;
    // 0 when the status of the path can be read (it exists), else the operating system's error
    // number (ENOENT when nothing is there): tells "no such file" from a query that failed.
    virtual int statusError(const std::string& p_path) = 0;
    // The names in a directory, without "." and "..", sorted.
    virtual std::vector<std::string> listDirectory(const std::string& p_path) = 0;
    // Creates the directory and its missing parents; an existing directory is no error.
    virtual void createDirectories(const std::string& p_path) = 0;
    // Makes a rename or a new file in the directory durable (fsync of the directory).
    virtual void syncDirectory(const std::string& p_path) = 0;

    // The whole content of a file, read through openRead.
    std::string readFile(const std::string& p_path);
    // The lines of a file as std::getline gives them: split at line feeds, no empty last line
    // for a final line feed, carriage returns kept.
    std::vector<std::string> readLines(const std::string& p_path);
    // p_text as the whole new content of p_path, written through openWrite in truncate mode.
    void writeFile(const std::string& p_path, std::string_view p_text);

protected:
    FileSystem() = default;
};

// The operating system's files, through POSIX calls.
class PosixFileSystem : public FileSystem
{
public:
    std::unique_ptr<ReadFile> openRead(const std::string& p_path) override;
    std::unique_ptr<WriteFile> openWrite(const std::string& p_path, WriteMode p_mode) override;
    void rename(const std::string& p_from, const std::string& p_to) override;
    void remove(const std::string& p_path) override;
    bool exists(const std::string& p_path) override;
    bool isDirectory(const std::string& p_path) override;
    int statusError(const std::string& p_path) override;
    std::vector<std::string> listDirectory(const std::string& p_path) override;
    void createDirectories(const std::string& p_path) override;
    void syncDirectory(const std::string& p_path) override;
};

// The directory part of a path ("." for a bare file name), split at "/" only.
std::string directoryOf(const std::string& p_path);

// Throws the file::error of a failed call: "<what> '<path>' failed: <reason of p_errno>".
[[noreturn]] void throwFileError(const char* p_method, const std::string& p_what,
                                 const std::string& p_path, int p_errno);

} // namespace sys
} // namespace qor
