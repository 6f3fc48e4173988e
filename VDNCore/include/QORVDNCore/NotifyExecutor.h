#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
class FileChangeManager;

// "notify": tells the host's file-change manager that a file was changed outside the library.
//
//   > notify op=filechange, filename=FILE, type=TYPE
//
// The order op, filename, type is fixed; another op, or another name in the third or fourth
// place, does nothing. The constructor registers "vmz" as an external file type.
//
// The manager is not owned and must not be null: a null manager is refused at construction
// (internal::badParam), not at the first notification.
class VDNCORE_EXPORT NotifyExecutor : public ActionExecutor
{
public:
    explicit NotifyExecutor(FileChangeManager* p_fileChangeManager);
    NotifyExecutor(const NotifyExecutor&) = default;
    NotifyExecutor& operator=(const NotifyExecutor&) = default;
    ~NotifyExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    // The name and value of the word at p_position.
    std::pair<std::string, std::string> extractParamValue(const std::vector<std::string>& p_words,
                                                          std::size_t p_position) const;

    std::set<std::string> m_validParams;
    FileChangeManager* m_fileChangeManager;
};
} // namespace qor
