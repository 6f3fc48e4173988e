/*
 * Collects new content in memory, passes it to a temporary file in large pieces and puts that file
 * in the target's place on commit. The constructor opens the temporary, write fills the buffer and
 * writeBuffer empties it into the file. While m_file is set the save can take text; commit and
 * abandon both reset it, and file() then throws.
 */
#include "QORSystem/AtomicFileWriter.h"

#include <cerrno>

#include "QORException/Errors.h"

namespace qor
{
namespace sys
{

namespace
{
// Large enough that a big file costs few system calls, small enough to stay out of the way.
const std::size_t s_bufferLimit = 1 << 20;

std::string baseNameOf(const std::string& p_path)
{
    const std::size_t slash = p_path.find_last_of('/');
    return slash == std::string::npos ? p_path : p_path.substr(slash + 1);
}
} // namespace

AtomicFileWriter::AtomicFileWriter(std::string p_target, Mode p_mode)
    : m_target(std::move(p_target)), m_temporary(temporaryPathFor(m_target))
{
    if (m_target.empty())
        throwFileError("open", "Saving", m_target, ENOENT);
    // A constructor that throws gets no destructor call, so a temporary created before a failed
    // read of the target has to be removed here.
    try {
        open(p_mode);
    } catch (...) {
        abandon();
        throw;
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    abandon();
}

std::string AtomicFileWriter::temporaryPathFor(const std::string& p_target)
{
    const std::string directory = directoryOf(p_target);
    // The root is special because its name already ends in the separator: "/a" gives "/.a.tmp",
    // not "//.a.tmp".
    return (directory == "/" ? "" : directory) + "/." + baseNameOf(p_target) + ".tmp";
}

void AtomicFileWriter::open(Mode p_mode)
{
    FileSystem& fileSystem = FileSystem::instance();
    // A temporary left by a writer that died; it never held anything the target needs.
    if (fileSystem.exists(m_temporary))
        fileSystem.remove(m_temporary);
    m_file = fileSystem.openWrite(m_temporary, WriteMode::create);
    // The previous content becomes the start of the buffer, so it reaches the temporary ahead of
    // any text from write().
    if (p_mode == Mode::append && fileSystem.exists(m_target))
        m_buffer = fileSystem.readFile(m_target);
}

WriteFile& AtomicFileWriter::file(const char* p_method)
{
    if (!m_file)
        throwFileError(p_method, "Writing after the end of the save of", m_target, EBADF);
    return *m_file;
}

void AtomicFileWriter::writeBuffer()
{
    if (m_buffer.empty())
        return;
    file("write").write(m_buffer);
    m_buffer.clear();
}

void AtomicFileWriter::write(std::string_view p_text)
{
    // Checked before the append, so a finished writer throws without taking the text.
    file("write");
    m_buffer.append(p_text);
    if (m_buffer.size() >= s_bufferLimit)
        writeBuffer();
}

void AtomicFileWriter::commit()
{
    FileSystem& fileSystem = FileSystem::instance();
    const std::string directory = directoryOf(m_target);
    try {
        writeBuffer();
        WriteFile& temporary = file("commit");
        temporary.flush();
        temporary.sync();
        temporary.close();
        m_file.reset();
        fileSystem.syncDirectory(directory);
        fileSystem.rename(m_temporary, m_target);
        // From here abandon() must leave the temporary's name alone: another writer of the target
        // may have created its own file under it.
        m_renamed = true;
    } catch (...) {
        abandon();
        throw;
    }
    fileSystem.syncDirectory(directory);
}

void AtomicFileWriter::abandon() noexcept
{
    m_buffer.clear();
    m_file.reset(); // closes quietly
    if (m_renamed || m_temporary.empty())
        return;
    try {
        FileSystem& fileSystem = FileSystem::instance();
        if (fileSystem.exists(m_temporary))
            fileSystem.remove(m_temporary);
    } catch (...) {
        // The save is failing already; the next writer of the target removes the temporary.
    }
    // Makes a later call, such as the destructor's after a failed commit, return early.
    m_temporary.clear();
}

} // namespace sys
} // namespace qor
