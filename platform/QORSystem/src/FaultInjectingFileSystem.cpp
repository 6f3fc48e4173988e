/*
 * Wraps a real file system so that chosen calls fail on demand. Calls that can fail are counted by
 * kind in m_kinds; failNth() plans a failure, and nextCall() answers with the planned error number
 * once the count reaches it, otherwise with 0 so that the call goes on to the real object. Files
 * opened here come back in wrappers that ask the same counters, so a kind is counted across all
 * files of one owner. The wrappers keep a reference to the owner, which must therefore outlive
 * them.
 */
#include "QORSystem/FaultInjectingFileSystem.h"

namespace qor
{
namespace sys
{

namespace
{

using Call = FaultInjectingFileSystem::Call;

class FaultyReadFile : public ReadFile
{
public:
    FaultyReadFile(FaultInjectingFileSystem& p_owner, std::unique_ptr<ReadFile> p_real)
        : ReadFile(p_real->path()), m_owner(p_owner), m_real(std::move(p_real))
    {
    }

    std::size_t read(char* p_buffer, std::size_t p_size) override
    {
        // Asked before the real read, so a planned failure consumes nothing from the file.
        if (const int error = m_owner.nextCall(Call::read))
            throwFileError("read", "Reading", path(), error);
        return m_real->read(p_buffer, p_size);
    }

private:
    FaultInjectingFileSystem& m_owner;
    std::unique_ptr<ReadFile> m_real;
};

class FaultyWriteFile : public WriteFile
{
public:
    FaultyWriteFile(FaultInjectingFileSystem& p_owner, std::unique_ptr<WriteFile> p_real)
        : WriteFile(p_real->path()), m_owner(p_owner), m_real(std::move(p_real))
    {
    }

    void write(std::string_view p_text) override
    {
        if (const int error = m_owner.nextCall(Call::write)) {
            // A short write leaves the first half in the real file before the error is thrown, as
            // a disk filling up midway would: of 5 characters 2 are written.
            if (m_owner.shortWrite())
                m_real->write(p_text.substr(0, p_text.size() / 2));
            throwFileError("write", "Writing", path(), error);
        }
        m_real->write(p_text);
    }
    void flush() override
    {
        pass(Call::flush, "flush", "Flushing", [&] { m_real->flush(); });
    }
    void sync() override
    {
        pass(Call::sync, "sync", "Syncing", [&] { m_real->sync(); });
    }
    void close() override
    {
        pass(Call::close, "close", "Closing", [&] { m_real->close(); });
    }

private:
    // Shared by the calls without arguments: counts the call, then either throws or runs p_real,
    // never both. After a planned close failure the real file is still open and is released only
    // with this wrapper.
    template <class Real>
    void pass(Call p_call, const char* p_method, const char* p_what, Real p_real)
    {
        if (const int error = m_owner.nextCall(p_call))
            throwFileError(p_method, p_what, path(), error);
        p_real();
    }

    FaultInjectingFileSystem& m_owner;
    std::unique_ptr<WriteFile> m_real;
};

} // namespace

FaultInjectingFileSystem::FaultInjectingFileSystem() = default;

// The count starts again from zero here, so p_nth counts from this call on: with p_nth 2 the next
// call of the kind passes and the one after it fails. A p_nth of 0 cancels the plan. Each kind
// holds one plan; a new one replaces it.
void FaultInjectingFileSystem::failNth(Call p_call, std::size_t p_nth, int p_errno,
                                       bool p_shortWrite)
{
    Kind& kind = m_kinds[index(p_call)];
    kind = Kind();
    kind.failAt = p_nth;
    kind.error = p_errno;
    kind.shortWrite = p_shortWrite;
}

int FaultInjectingFileSystem::nextCall(Call p_call)
{
    Kind& kind = m_kinds[index(p_call)];
    ++kind.calls;
    // Equality, not "at least", makes the failure happen once; later calls of the kind pass again.
    if (kind.failAt == 0 || kind.calls != kind.failAt)
        return 0;
    kind.fired = true;
    return kind.error;
}

std::unique_ptr<ReadFile> FaultInjectingFileSystem::openRead(const std::string& p_path)
{
    if (const int error = nextCall(Call::openRead))
        throwFileError("openRead", "Opening for reading", p_path, error);
    return std::make_unique<FaultyReadFile>(*this, m_real.openRead(p_path));
}

std::unique_ptr<WriteFile> FaultInjectingFileSystem::openWrite(const std::string& p_path,
                                                               WriteMode p_mode)
{
    // Failing before the real open means that the target is neither created nor truncated.
    if (const int error = nextCall(Call::openWrite))
        throwFileError("openWrite", "Opening for writing", p_path, error);
    return std::make_unique<FaultyWriteFile>(*this, m_real.openWrite(p_path, p_mode));
}

void FaultInjectingFileSystem::rename(const std::string& p_from, const std::string& p_to)
{
    // The text ends in "of" because throwFileError() puts the quoted path after it: "Renaming to
    // 'b' of 'a' failed: ...".
    if (const int error = nextCall(Call::rename))
        throwFileError("rename", "Renaming to '" + p_to + "' of", p_from, error);
    m_real.rename(p_from, p_to);
}

void FaultInjectingFileSystem::remove(const std::string& p_path)
{
    if (const int error = nextCall(Call::remove))
        throwFileError("remove", "Removing", p_path, error);
    m_real.remove(p_path);
}

// Passed on uncounted, as is isDirectory(): these two have no failure to plan and do not shift the
// other counts.
bool FaultInjectingFileSystem::exists(const std::string& p_path)
{
    return m_real.exists(p_path);
}

bool FaultInjectingFileSystem::isDirectory(const std::string& p_path)
{
    return m_real.isDirectory(p_path);
}

// A failing status query answers with the planned error number instead of throwing, as the
// operating system's stat() does.
int FaultInjectingFileSystem::statusError(const std::string& p_path)
{
    if (const int error = nextCall(Call::statusError))
        return error;
    return m_real.statusError(p_path);
}

std::vector<std::string> FaultInjectingFileSystem::listDirectory(const std::string& p_path)
{
    if (const int error = nextCall(Call::listDirectory))
        throwFileError("listDirectory", "Listing", p_path, error);
    return m_real.listDirectory(p_path);
}

void FaultInjectingFileSystem::createDirectories(const std::string& p_path)
{
    if (const int error = nextCall(Call::createDirectories))
        throwFileError("createDirectories", "Creating the directory", p_path, error);
    m_real.createDirectories(p_path);
}

void FaultInjectingFileSystem::syncDirectory(const std::string& p_path)
{
    if (const int error = nextCall(Call::syncDirectory))
        throwFileError("syncDirectory", "Syncing the directory", p_path, error);
    m_real.syncDirectory(p_path);
}

} // namespace sys
} // namespace qor
