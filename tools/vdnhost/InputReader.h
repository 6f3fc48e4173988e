#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>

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

// One input of the host, read line by line: a file through the file-system seam (so tests can
// make each read fail), or a stream (standard input in tests). A failed read is an InputError,
// never taken for the end of the input.
//
// Reads go to the file as they are needed and take what it has, so a terminal or a peer at the
// other end of a pipe gets the answer to each line before it writes the next.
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
    // The number of the line readLine gave last (1 for the first).
    std::size_t lineNumber() const { return m_lineNumber; }
    const std::string& name() const { return m_name; }

private:
    bool fill();
    std::size_t readSome(char* p_buffer, std::size_t p_size);
    [[noreturn]] void fail(const std::string& p_reason) const;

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

// "N bytes", as the messages about the limits give them.
std::string describeLimit(std::size_t p_bytes);

} // namespace vdnhost
