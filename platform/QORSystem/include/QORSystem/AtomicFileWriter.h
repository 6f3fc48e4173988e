#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "QORSystem/FileSystem.h"

namespace qor
{
namespace sys
{

// Writes a whole file so that its target holds either its previous content, byte for byte, or
// the complete new content: whatever call fails, and whenever the process dies.
//
// The text goes into a temporary file beside the target (same directory, so the same file
// system, where a rename is atomic): "<directory>/.<name>.tmp". commit() writes what is
// buffered, flushes, syncs and closes the temporary, syncs the directory, renames the temporary
// over the target and syncs the directory again. Until the rename the target is untouched; on
// any error before it the temporary is removed and the error thrown. A writer destroyed without
// a commit removes its temporary too.
//
// Decisions:
// - The temporary's name is fixed per target, so a temporary left by a process that was killed
//   is found again: the next writer of that target removes it before it creates its own. The
//   temporary is created exclusively (it must not exist), so a name planted there (a link to
//   another file) is never written through.
// - The directory is synced before the rename as well: a directory that refuses to sync is then
//   found while the target is still the previous file. A sync refused after the rename is thrown
//   too (the save is not known to be durable), but the target then already holds the complete
//   new file.
// - Appending cannot be done in place without risking a half-written end, so append copies the
//   previous content into the temporary first and renames like a replacement.
// - The text is buffered and handed to the file in large pieces; nothing reaches the target's
//   directory before commit().
// - The new file gets the permissions a new file gets (the process's umask), not the previous
//   file's.
//
// All calls go through FileSystem::instance(), so tests can make each one fail. Errors are the
// file::error of the failing call (FileSystem names the call, the file and the reason).
class AtomicFileWriter
{
public:
    enum class Mode
    {
        replace, // the new content replaces the previous file, or makes a new one
        append   // the new content follows the previous content (none when there is no file)
    };

    AtomicFileWriter(std::string p_target, Mode p_mode);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    void write(std::string_view p_text);
    // Makes the new content the target's. After a successful commit the writer is done; a
    // second commit or a write throws.
    void commit();
    // Drops the new content: closes and removes the temporary; never throws.
    void abandon() noexcept;

    const std::string& target() const { return m_target; }
    // The temporary file a writer of p_target uses.
    static std::string temporaryPathFor(const std::string& p_target);

private:
    void open(Mode p_mode);
    void writeBuffer();
    WriteFile& file(const char* p_method);

    std::string m_target;
    std::string m_temporary;
    std::unique_ptr<WriteFile> m_file;
    std::string m_buffer;
    bool m_renamed = false;
};

} // namespace sys
} // namespace qor
