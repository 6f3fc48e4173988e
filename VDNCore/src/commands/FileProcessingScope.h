#pragma once

#include <string>

namespace qor
{

// While a file is read: "/FILE PROCESSING" holds the file kind as its "Processing Mode" and the
// file's directory in front of its "Path Stack"; closing the scope puts both values back. The
// values are set on the object directly: no command text, no undo record, no update pass.
//
// The directory of a bare file name is ".", so the local-file search never looks at the root of
// the file system for it.
class FileProcessingScope
{
public:
    FileProcessingScope(const std::string& p_fileName, const std::string& p_fileKind);
    FileProcessingScope(const FileProcessingScope&) = delete;
    FileProcessingScope& operator=(const FileProcessingScope&) = delete;
    // Errors of the library's family while restoring are swallowed: the error being propagated,
    // if any, is the one that matters.
    ~FileProcessingScope();

    static const char* const s_objectPath; // "/FILE PROCESSING"
    static const char* const s_objectName; // "FILE PROCESSING"
    static const char* const s_modeParam;  // "Processing Mode"
    static const char* const s_stackParam; // "Path Stack"

private:
    std::string m_savedMode;
    std::string m_savedStack;
};

} // namespace qor
