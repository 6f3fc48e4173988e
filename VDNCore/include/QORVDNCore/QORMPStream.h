#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORSystem/QORStream.h"

#include <string>

namespace qor
{

// The file stream of the file readers. While a file is being read ("/FILE PROCESSING" with a
// "Processing Mode" other than "None"), a file that cannot be opened under its own name is
// looked for under its file name in each directory of "Path Stack", innermost first, so that a
// file named by a session or state file is found beside it. Using a local file is reported as a
// notice unless "Supress File Replacement Warnings" is true; getFilename() names the file opened.
//
// Decision: the search is made for files opened for reading only. A file opened for writing that
// cannot be created under its own name fails there, instead of being created in another folder.
class VDNCORE_EXPORT QORMPStream : public sys::QORStream
{
public:
    QORMPStream();
    QORMPStream(const std::string& p_path, int p_mode, bool p_throw);
    ~QORMPStream() override;

    void open(const std::string& p_path, int p_mode, bool p_throw) override;

    // The path itself when it names a file or no file is being read; otherwise the first local
    // file of the search, reported when p_warn, or the path when there is none.
    static std::string findLocalFile(const std::string& p_path, bool p_warn);
};

} // namespace qor
