#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qor
{
namespace sys
{
class ReadFile;
}
} // namespace qor

namespace vdnhost
{

// The bounds on what the host reads (HostOptions): a longer line or a larger input is refused
// rather than read until memory runs out (an endless line such as /dev/zero would otherwise grow
// until the process dies).
struct InputLimits
{
    std::size_t maxLineBytes = std::size_t(256) << 20;   // 256 MiB
    std::size_t maxInputBytes = std::size_t(1024) << 20; // 1 GiB
};

// An input the host could not read: a read error, a line or an input beyond its limit. The
// message names the input (and the line).
class InputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One input of the host, read line by line or whole: a file through the file-system seam (so
// tests can make each read fail), or a stream (standard input in tests). A failed read is an
// InputError, never taken for the end of the input.
//
// readLine reads as lines are needed and takes what the file has, so a terminal or a peer at the
// other end of a pipe gets the answer to each line before it writes the next. readAll reads the
// rest into one buffer, each read asking for all the room left and the room doubling when it is
// full (the seam tells no size: a file of up to 64 KiB takes one read and the one that finds its
// end), and refuses a line or an input beyond the limits with the message readLine would give.
class InputReader
{
public:
    InputReader(std::string p_name, std::unique_ptr<qor::sys::ReadFile> p_file,
                const InputLimits& p_limits);
    InputReader(std::string p_name, std::istream& p_stream, const InputLimits& p_limits);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // The next line without its line end (nor the carriage return of a CR LF line end); false
    // at the end of the input.
    bool readLine(std::string& p_line);
    // The rest of the input as it is (line ends and carriage returns kept); nothing may have been
    // read by readLine before.
    std::string readAll();
    // The number of the line readLine gave last (1 for the first).
    std::size_t lineNumber() const { return m_lineNumber; }
    const std::string& name() const { return m_name; }

private:
    bool fill();
    std::size_t readSome(char* p_buffer, std::size_t p_size);
    [[noreturn]] void fail(const std::string& p_reason) const;
    [[noreturn]] void failLine(std::size_t p_lineNumber) const;
    [[noreturn]] void failSize() const;

    std::string m_name;
    std::unique_ptr<qor::sys::ReadFile> m_file;
    std::istream* m_stream = nullptr;
    InputLimits m_limits;
    std::string m_buffer; // read but not yet handed out, from m_position on
    std::size_t m_position = 0;
    std::size_t m_total = 0; // bytes read so far
    std::size_t m_lineNumber = 0;
    bool m_atEnd = false;
};

// The lines of a text read whole, as readLine gives them: views into the text split at line
// feeds, the carriage return before a line feed (or at the very end) taken away, no empty last
// line for a final line feed.
class TextLines
{
public:
    explicit TextLines(std::string_view p_text) : m_rest(p_text) {}
    bool next(std::string_view& p_line);

private:
    std::string_view m_rest;
};

// p_text with its lines joined by line feeds: the text one command text of all its lines is, as
// TextLines splits them. Works in place; p_lineCount receives the number of lines.
std::string joinLines(std::string p_text, std::size_t& p_lineCount);

// "N bytes", as the messages about the limits give them.
std::string describeLimit(std::size_t p_bytes);

} // namespace vdnhost
