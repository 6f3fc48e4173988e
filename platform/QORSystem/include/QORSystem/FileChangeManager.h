#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qor
{

// The host's record of the files its commands read and write, and of the files the host's own
// parts changed outside the library ("notify"). Commands register the file types they handle
// first; a change is then registered under one of those types.
//
// Decisions:
// - A change under a type that was never registered is refused (data::invalid, class
//   "FileChangeManager"): a misspelt type would otherwise be recorded where nobody looks for it.
//   Library file types and external file types are separate lists.
// - Changes are kept in the order they were registered until the host clears them; a listener,
//   when set, is called with each change as it is registered (after it was recorded). What the
//   host does with them (reload a view, mark a file as written) is its own.
class FileChangeManager
{
public:
    enum ChangeKind
    {
        FILE_READ = 0,
        FILE_WRITTEN = 1,
        FILE_CHANGED_EXTERNALLY = 2
    };
    struct Change
    {
        std::string file;
        std::string type;
        int kind;
        bool operator==(const Change& p_other) const
        {
            return file == p_other.file && type == p_other.type && kind == p_other.kind;
        }
    };
    using Listener = std::function<void(const Change&)>;

    FileChangeManager();
    virtual ~FileChangeManager();

    void registerFileType(const std::string& p_type);
    void registerExternalFileType(const std::string& p_type);
    bool isFileType(const std::string& p_type) const { return m_types.count(p_type) != 0; }
    bool isExternalFileType(const std::string& p_type) const
    {
        return m_externalTypes.count(p_type) != 0;
    }

    // p_kind: FILE_READ or FILE_WRITTEN (any other number is kept as given).
    virtual void registerFileChange(const std::string& p_file, const std::string& p_type,
                                    int p_kind);
    virtual void registerExternalFileChange(const std::string& p_file, const std::string& p_type);

    const std::vector<Change>& changes() const { return m_changes; }
    void clearChanges() { m_changes.clear(); }
    void setListener(Listener p_listener) { m_listener = std::move(p_listener); }

private:
    void record(Change p_change);

    std::set<std::string> m_types;
    std::set<std::string> m_externalTypes;
    std::vector<Change> m_changes;
    Listener m_listener;
};

} // namespace qor
