#pragma once

#include <ios>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor
{
namespace sys
{

class ReadFile;
class WriteFile;

// A file stream over the file-system seam (FileSystem), for the files the commands read and
// write: a whole file read as lines, or text written and handed to the file at each flush.
//
// Open modes are the numeric stream bits the commands use: 0x1 read, 0x2 write, 0x8 append,
// 0x10 truncate (so 0x12 is write and truncate, 0xa write at the end). They are mapped by name
// to the C++ library's modes, and from those to the seam, in one place (openModeOf and the
// open functions behind it). Decision: write without truncate or append creates a new file and
// refuses an existing one, where the C++ library would empty it: a caller that asks for plain
// write has checked that no file is there and must not overwrite one that appeared since.
//
// File names are opened exactly as given (UTF-8 bytes; see QORFile).
//
// Errors: open with p_throw true throws file::error when the file cannot be opened; with
// p_throw false it leaves the stream closed, and isOpen() and failure() tell why. Writing,
// flushing and closing throw file::error (class "QORStream"); after a failed write or flush the
// stream is closed, so no later text can land behind a partial one.
class QORStream
{
public:
    enum OpenModeBits : int
    {
        readBit = 0x1,
        writeBit = 0x2,
        appendBit = 0x8,
        truncateBit = 0x10
    };
    static constexpr int readMode = readBit;
    static constexpr int writeMode = writeBit;
    static constexpr int writeTruncateMode = writeBit | truncateBit;
    static constexpr int appendMode = writeBit | appendBit;

    // The C++ library's mode for the stream bits; internal::badParam for bits it cannot mean
    // (none, reading together with writing, truncating and appending at once, unknown bits).
    static std::ios_base::openmode openModeOf(int p_mode);

    QORStream();
    QORStream(const std::string& p_path, int p_mode, bool p_throw);
    QORStream(const QORStream&) = delete;
    QORStream& operator=(const QORStream&) = delete;
    // Closes quietly: text not yet flushed is dropped.
    virtual ~QORStream();

    virtual void open(const std::string& p_path, int p_mode, bool p_throw);
    bool isOpen() const { return m_reader != nullptr || m_writer != nullptr; }
    // Why the last open failed ("" after a successful one).
    const std::string& failure() const { return m_failure; }
    const std::string& getFilename() const { return m_path; }

    // Every line of a stream open for reading, without its line end; a carriage return before
    // the line feed is taken away too, so files written with CR LF read the same. A final line
    // without a line end counts; an empty file has no lines.
    std::vector<std::string> getFileAsVector();

    // Adds text for the next flush.
    QORStream& write(std::string_view p_text);
    QORStream& operator<<(std::string_view p_text) { return write(p_text); }
    // Writes what was added since the last flush and hands it to the operating system.
    void flush();
    // Flushes and closes; a closed stream is left alone.
    void close();
    // Closes without writing what was not flushed yet, and without a word: for failure paths.
    void abandon() noexcept { dropFile(); }

private:
    void openStream(const std::string& p_path, std::ios_base::openmode p_mode);
    void dropFile() noexcept;

    std::string m_path;
    std::string m_failure;
    std::string m_pending;
    std::unique_ptr<ReadFile> m_reader;
    std::unique_ptr<WriteFile> m_writer;
};

} // namespace sys
} // namespace qor
