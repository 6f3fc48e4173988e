/*
 * A stream that either reads or writes one file, through whichever FileSystem is installed. open()
 * sets m_reader or m_writer, and the other methods throw or do nothing when the one they need is
 * empty. Written text gathers in m_pending and reaches the file only in flush(), which close()
 * calls first. Text still pending at destruction or reopening is discarded, so a writer must end
 * with close().
 */
#include "QORSystem/QORStream.h"

#include "QORSystem/FileSystem.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{
namespace sys
{

namespace
{
const char* const s_className = "QORStream";

[[noreturn]] void throwClosed(const char* p_method)
{
    throw file::error(s_className, p_method, SystemMsg("The stream is not open."), errtype::error);
}

// The seam's write mode for a mode of the C++ library that writes.
WriteMode writeModeOf(std::ios_base::openmode p_mode)
{
    if (p_mode & std::ios_base::app)
        return WriteMode::append;
    if (p_mode & std::ios_base::trunc)
        return WriteMode::truncate;
    return WriteMode::create;
}

std::string readAll(ReadFile& p_file)
{
    std::string content;
    char buffer[65536];
    while (const std::size_t got = p_file.read(buffer, sizeof buffer))
        content.append(buffer, got);
    return content;
}
} // namespace

std::ios_base::openmode QORStream::openModeOf(int p_mode)
{
    const int known = readBit | writeBit | appendBit | truncateBit;
    const bool reads = (p_mode & readBit) != 0;
    const bool writes = (p_mode & (writeBit | appendBit | truncateBit)) != 0;
    const bool appendAndTruncate = (p_mode & appendBit) && (p_mode & truncateBit);
    // Equal flags mean neither reading nor writing, or both at once; each is refused. The append
    // or truncate bit alone already counts as writing.
    if ((p_mode & ~known) != 0 || reads == writes || appendAndTruncate)
        throw internal::badParam(s_className, "open",
                                 SystemMsg("Invalid open mode: %1.").addArg(p_mode),
                                 errtype::error);
    if (reads)
        return std::ios_base::in;
    std::ios_base::openmode mode = std::ios_base::out;
    if (p_mode & appendBit)
        mode |= std::ios_base::app;
    if (p_mode & truncateBit)
        mode |= std::ios_base::trunc;
    return mode;
}

QORStream::QORStream() = default;

QORStream::QORStream(const std::string& p_path, int p_mode, bool p_throw)
{
    open(p_path, p_mode, p_throw);
}

QORStream::~QORStream()
{
    dropFile();
}

void QORStream::open(const std::string& p_path, int p_mode, bool p_throw)
{
    // Checked before the old file is dropped, so a bad mode leaves the stream as it was. It throws
    // whatever p_throw says.
    const std::ios_base::openmode mode = openModeOf(p_mode);
    dropFile();
    m_path = p_path;
    m_failure.clear();
    try {
        openStream(p_path, mode);
    } catch (const file::error& error) {
        // The message is kept even when the error is thrown on; without p_throw it is the record
        // of why the stream is closed.
        m_failure = error.getMessage();
        if (p_throw)
            throw;
    }
}

void QORStream::openStream(const std::string& p_path, std::ios_base::openmode p_mode)
{
    FileSystem& files = FileSystem::instance();
    if (p_mode & std::ios_base::in)
        m_reader = files.openRead(p_path);
    else
        m_writer = files.openWrite(p_path, writeModeOf(p_mode));
}

// Reads from the current position to the end, so a second call gives no lines. Line ends "\n" and
// "\r\n" are both removed: "a\r\nb" gives "a" and "b".
std::vector<std::string> QORStream::getFileAsVector()
{
    if (!m_reader)
        throwClosed("getFileAsVector");
    const std::string content = readAll(*m_reader);
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < content.size()) {
        std::string::size_type end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

QORStream& QORStream::write(std::string_view p_text)
{
    if (!m_writer)
        throwClosed("write");
    m_pending.append(p_text);
    return *this;
}

void QORStream::flush()
{
    if (!m_writer)
        throwClosed("flush");
    try {
        m_writer->write(m_pending);
        // Cleared once the text is written, so the next flush does not write it twice.
        m_pending.clear();
        m_writer->flush();
    } catch (...) {
        // After a failure it is unknown how much arrived, so the file and the pending text are
        // given up rather than written again; the stream is then closed.
        dropFile();
        throw;
    }
}

void QORStream::close()
{
    if (m_writer) {
        flush();
        // Moved out first, so the stream counts as closed even when the writer's close() throws.
        std::unique_ptr<WriteFile> writer = std::move(m_writer);
        writer->close();
    }
    m_reader.reset();
}

void QORStream::dropFile() noexcept
{
    m_pending.clear();
    m_reader.reset();
    m_writer.reset();
}

} // namespace sys
} // namespace qor
