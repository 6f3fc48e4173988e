#include "InputReader.h"

#include "QORException/Error.h"
#include "QORSystem/FileSystem.h"

namespace vdnhost
{
namespace
{
const std::size_t s_blockSize = 64 * 1024;
} // namespace

std::string describeLimit(std::size_t p_bytes)
{
    return std::to_string(p_bytes) + " bytes";
}

InputReader::InputReader(std::string p_name, std::unique_ptr<qor::sys::ReadFile> p_file,
                         const InputLimits& p_limits)
    : m_name(std::move(p_name)), m_file(std::move(p_file)), m_limits(p_limits)
{
}

InputReader::InputReader(std::string p_name, std::istream& p_stream, const InputLimits& p_limits)
    : m_name(std::move(p_name)), m_stream(&p_stream), m_limits(p_limits)
{
}

InputReader::~InputReader() = default;

void InputReader::fail(const std::string& p_reason) const
{
    throw InputError("cannot read " + m_name + ": " + p_reason);
}

// A stream is read a character at a time, so that a read never waits for more than the
// line being typed.
std::size_t InputReader::readSome(char* p_buffer, std::size_t p_size)
{
    if (m_file) {
        try {
            return m_file->read(p_buffer, p_size);
        } catch (const qor::Error& error) {
            fail(error.getMessage());
        }
    }
    std::size_t count = 0;
    while (count < p_size) {
        const int next = m_stream->get();
        if (next == std::char_traits<char>::eof())
            break;
        p_buffer[count++] = static_cast<char>(next);
        if (next == '\n')
            break;
    }
    if (m_stream->bad())
        fail("read error");
    return count;
}

bool InputReader::fill()
{
    if (m_atEnd)
        return false;
    m_buffer.erase(0, m_position);
    m_position = 0;
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + s_blockSize);
    const std::size_t got = readSome(&m_buffer[old], s_blockSize);
    m_buffer.resize(old + got);
    m_total += got;
    if (m_total > m_limits.maxInputBytes)
        fail("it is larger than the limit of " + describeLimit(m_limits.maxInputBytes) +
             " (--max-input-size)");
    m_atEnd = got == 0;
    return got != 0;
}

bool InputReader::readLine(std::string& p_line)
{
    std::size_t end = m_buffer.find('\n', m_position);
    while (end == std::string::npos) {
        const std::size_t scanned = m_buffer.size() - m_position;
        if (scanned > m_limits.maxLineBytes)
            fail("line " + std::to_string(m_lineNumber + 1) + " is longer than the limit of " +
                 describeLimit(m_limits.maxLineBytes) + " (--max-line-length)");
        if (!fill())
            break;
        end = m_buffer.find('\n', m_position + scanned); // fill() moved the rest to the front
    }
    const std::size_t stop = end == std::string::npos ? m_buffer.size() : end;
    if (stop - m_position > m_limits.maxLineBytes)
        fail("line " + std::to_string(m_lineNumber + 1) + " is longer than the limit of " +
             describeLimit(m_limits.maxLineBytes) + " (--max-line-length)");
    if (end == std::string::npos && m_position >= m_buffer.size())
        return false;
    p_line.assign(m_buffer, m_position, stop - m_position);
    m_position = end == std::string::npos ? stop : stop + 1;
    if (!p_line.empty() && p_line.back() == '\r')
        p_line.pop_back();
    ++m_lineNumber;
    return true;
}

} // namespace vdnhost
