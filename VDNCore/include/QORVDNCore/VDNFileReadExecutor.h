#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <utility>
#include <vector>

namespace qor
{

// The base of the commands that read a VDN file and process what it holds (session replay,
// state reading). invoke is a fixed sequence that the subclasses do not replace: check the
// action, take the file name from the arguments, make sure "/FILE PROCESSING" exists, read the
// file (with the local-file search of QORMPStream), join continuation lines, remove comments,
// and hand the lines to processContents while "/FILE PROCESSING" describes the file: its
// "Processing Mode" is the file kind and its "Path Stack" starts with the file's directory.
//
// Decisions:
// - A file that is already being read (a file reading itself, directly or through a chain of
//   files) is refused with file::error before any of it is processed: otherwise the reading
//   would recurse until the stack overflows. Files are compared by identity, not by spelling.
// - Comments are removed as the command language defines them: a "#" inside double quotes or
//   written "\#" starts no comment, so values holding "#" read back as they were written.
// - The file name stays that of the last file read, except that a nested read by the same
//   command gives the outer read its own name back when it ends.
// - File names are opened as written (UTF-8 bytes); see QORSystem/QORFile.h.
class VDNCORE_EXPORT VDNFileReadExecutor : public ActionExecutor
{
public:
    // (type, name) of a top-level object.
    using TypeAndName = std::pair<std::string, std::string>;

    VDNFileReadExecutor(std::string p_fileKind, bool p_keepCatchMode);
    VDNFileReadExecutor(const VDNFileReadExecutor&) = default;
    VDNFileReadExecutor& operator=(const VDNFileReadExecutor&) = default;
    ~VDNFileReadExecutor() override;

    void invoke(const std::vector<std::string>& p_words) final;

    // The name of the file being read, or of the last one read: the local file when the search
    // substituted one.
    const std::string& getFileName() const { return m_fileName; }
    const std::string& getFileKind() const { return m_fileKind; }

    // A top-level object of that name whose type is the pair's type.
    static bool exactObjectExists(const TypeAndName& p_object);
    static bool exactObjectExists(const std::string& p_path);
    // Whether a top-level object has the pair's name.
    static bool objectNameExists(const TypeAndName& p_object);
    // Whether every line is empty once its comment is removed.
    static bool emptyInputFile(const std::vector<std::string>& p_lines);
    // The line without its comment ("#" outside double quotes and not written "\#"), untrimmed.
    static std::string removeComment(const std::string& p_line);

protected:
    // Throws when the words are empty or the first is not one of the command's names.
    virtual void validateAction(const std::vector<std::string>& p_words) = 0;
    // The file to read; throws when there is none.
    virtual std::string processParams(const std::vector<std::string>& p_words) = 0;
    // The lines of the file, continuations joined and comments removed.
    virtual void processContents(std::vector<std::string>& p_lines,
                                 const std::vector<std::string>& p_words) = 0;

private:
    void ensureFileProcessingObject() const;
    std::vector<std::string> readLines();
    void readAndProcess(const std::vector<std::string>& p_words);

    std::string m_fileKind;
    std::string m_fileName;
    bool m_keepCatchMode;
    unsigned m_depth = 0; // invokes of this command in progress
};

} // namespace qor
