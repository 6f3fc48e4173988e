#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "QORSystem/FileSystem.h"

namespace qor
{
namespace sys
{

// A file system for tests: it passes every call to the operating system's files, except the
// N-th call of a chosen kind, which fails with a chosen errno (as the operating system would
// report it). A write can instead be made short: half the text reaches the file, then the call
// fails, as when the disk fills in the middle.
class FaultInjectingFileSystem : public FileSystem
{
public:
    enum class Call
    {
        openRead,
        read,
        openWrite,
        write,
        flush,
        sync,
        close,
        rename,
        remove,
        listDirectory,
        createDirectories,
        syncDirectory,
        statusError,
        count_
    };

    FaultInjectingFileSystem();

    // The p_nth (1-based) call of kind p_call from now on fails with p_errno; p_shortWrite makes
    // a failing write write half its text first. Setting a new fault resets that kind's count.
    void failNth(Call p_call, std::size_t p_nth, int p_errno, bool p_shortWrite = false);
    // How many calls of a kind were made since the fault of that kind was last set.
    std::size_t calls(Call p_call) const { return m_kinds[index(p_call)].calls; }
    // Whether the planned fault of that kind has happened.
    bool fired(Call p_call) const { return m_kinds[index(p_call)].fired; }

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

    // Counts a call of kind p_call and returns the errno it must fail with, or 0.
    int nextCall(Call p_call);
    bool shortWrite() const { return m_kinds[index(Call::write)].shortWrite; }

private:
    struct Kind
    {
        std::size_t calls = 0;
        std::size_t failAt = 0; // 0: never
        int error = 0;
        bool shortWrite = false;
        bool fired = false;
    };
    static std::size_t index(Call p_call) { return static_cast<std::size_t>(p_call); }

    std::array<Kind, static_cast<std::size_t>(Call::count_)> m_kinds;
    PosixFileSystem m_real;
};

} // namespace sys
} // namespace qor
