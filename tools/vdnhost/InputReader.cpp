#include "InputReader.h"

#include "QORException/Error.h"
#include "QORSystem/FileSystem.h"

#include <algorithm>
#include <cstring>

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

void InputReader::failLine(std::size_t p_lineNumber) const
{
    fail("line " + std::to_string(p_lineNumber) + " is longer than the limit of " +
         describeLimit(m_limits.maxLineBytes) + " (--max-line-length)");
}

void InputReader::failSize() const
{
    fail("it is larger than the limit of " + describeLimit(m_limits.maxInputBytes) +
         " (--max-input-size)");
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
        failSize();
    m_atEnd = got == 0;
    return got != 0;
}

bool InputReader::readLine(std::string& p_line)
{
    std::size_t end = m_buffer.find('\n', m_position);
    while (end == std::string::npos) {
        const std::size_t scanned = m_buffer.size() - m_position;
        if (scanned > m_limits.maxLineBytes)
            failLine(m_lineNumber + 1);
        if (!fill())
            break;
        end = m_buffer.find('\n', m_position + scanned); // fill() moved the rest to the front
    }
    const std::size_t stop = end == std::string::npos ? m_buffer.size() : end;
    if (stop - m_position > m_limits.maxLineBytes)
        failLine(m_lineNumber + 1);
    if (end == std::string::npos && m_position >= m_buffer.size())
        return false;
    p_line.assign(m_buffer, m_position, stop - m_position);
    m_position = end == std::string::npos ? stop : stop + 1;
    if (!p_line.empty() && p_line.back() == '\r')
        p_line.pop_back();
    ++m_lineNumber;
    return true;
}

namespace
{
// Finds the first line beyond the line limit while a text is read: where it exceeds the limit
// (the offset of its first byte beyond it) and its number.
class LongLineScan
{
public:
    explicit LongLineScan(std::size_t p_limit) : m_limit(p_limit) {}

    // Scans p_text up to p_end, which only grows from call to call.
    void scan(const std::string& p_text, std::size_t p_end)
    {
        while (!found()) {
            const void* feed = std::memchr(p_text.data() + m_scanned, '\n', p_end - m_scanned);
            const std::size_t lineEnd =
                feed == nullptr
                    ? p_end
                    : static_cast<std::size_t>(static_cast<const char*>(feed) - p_text.data());
            if (lineEnd - m_lineStart > m_limit) {
                m_at = m_lineStart + m_limit;
                return;
            }
            m_scanned = lineEnd;
            if (feed == nullptr)
                return;
            m_lineStart = m_scanned = lineEnd + 1;
            ++m_lineNumber;
        }
    }
    bool found() const { return m_at != std::string::npos; }
    std::size_t at() const { return m_at; }
    std::size_t lineNumber() const { return m_lineNumber; }

private:
    std::size_t m_limit;
    std::size_t m_lineStart = 0;
    std::size_t m_scanned = 0;
    std::size_t m_lineNumber = 1;
    std::size_t m_at = std::string::npos;
};
} // namespace

// Which limit is named when a file breaks both is the one readLine meets first: it reads blocks
// of s_blockSize and checks the size at each block before the lines in it, so a long line wins
// only when it exceeds its limit in an earlier block than the one that crosses the size limit.
std::string InputReader::readAll()
{
    const std::size_t maxInput = m_limits.maxInputBytes;
    const std::size_t cap = maxInput == std::string::npos ? maxInput : maxInput + 1;
    LongLineScan longLine(m_limits.maxLineBytes);
    std::string text(std::min(s_blockSize, cap), '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size())
            text.resize(std::min(text.size() * 2, cap));
        const std::size_t got = readSome(&text[size], text.size() - size);
        size += got;
        m_total = size;
        longLine.scan(text, size);
        const bool longLineBlockRead =
            longLine.found() && size >= (longLine.at() / s_blockSize + 1) * s_blockSize;
        if (got == 0 || size > maxInput || longLineBlockRead)
            break;
    }
    m_atEnd = true;
    const bool tooLarge = size > maxInput;
    if (longLine.found() && (!tooLarge || longLine.at() / s_blockSize < maxInput / s_blockSize))
        failLine(longLine.lineNumber());
    if (tooLarge)
        failSize();
    text.resize(size);
    return text;
}

bool TextLines::next(std::string_view& p_line)
{
    if (m_rest.empty())
        return false;
    const std::size_t end = m_rest.find('\n');
    p_line = m_rest.substr(0, end);
    m_rest = end == std::string_view::npos ? std::string_view() : m_rest.substr(end + 1);
    if (!p_line.empty() && p_line.back() == '\r')
        p_line.remove_suffix(1);
    return true;
}

std::string joinLines(std::string p_text, std::size_t& p_lineCount)
{
    std::size_t out = 0;
    p_lineCount = 0;
    TextLines lines(p_text);
    std::string_view line;
    while (lines.next(line)) {
        if (p_lineCount++ > 0)
            p_text[out++] = '\n';
        // The line lies at or after out: moving it forward never overwrites what is still to come.
        std::memmove(&p_text[out], line.data(), line.size());
        out += line.size();
    }
    p_text.resize(out);
    return p_text;
}

} // namespace vdnhost
