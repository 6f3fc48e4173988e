#pragma once

#include "QORVDNAPI/VDNChangeProcessor.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qor
{

class DBUpdater;
class VDNChangeList;

// The change processor of Executive::update and updateNoAction: applies each replayed change to
// the database through the updater, appends its inverse to the output list (the undo or redo
// record) and collects the paths of the objects it touched.
//
// An object is created when its first parameter arrives, together with any missing ancestors.
// Each inverse is appended before its change is applied and taken back when the change fails:
// when what follows a change fails (out of memory), the recovery still finds its inverse.
// The inverse of a deletion carries the place the object had among its siblings, and the object
// is created there again, so undo, redo and error recovery give back the order of children too.
// Every object the replay creates gets a deleteObject inverse: from its newObject record, or,
// when the replay holds none for it (the parser already knew the object from a block that set
// nothing), when it is created, so that undo and error recovery never leave it behind.
class UpdateProcessor final : public VDNChangeProcessor
{
public:
    UpdateProcessor(DBUpdater* p_updater, VDNChangeList* p_out);
    ~UpdateProcessor() override;

    void newObject(const std::string& p_path) override;
    void newObjectAt(const std::string& p_path, std::uint64_t p_place) override;
    void deletedObject(const std::string& p_path) override;
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override;
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override;

    const std::set<std::string>& getTouchedPaths() const { return m_touched; }

private:
    template <typename Apply> void applyRecorded(std::size_t p_recorded, Apply p_apply);
    void touch(const std::string& p_path);
    void ensureObjectExists(const std::string& p_path);
    void createMissingObjects(const std::string& p_path);
    void createObject(const std::string& p_path);

    DBUpdater* m_updater;
    VDNChangeList* m_out;
    std::string m_lastObjectPath;
    std::set<std::string> m_touched;
    const std::string* m_lastTouched = nullptr; // the element of m_touched inserted last
    std::set<std::string> m_announced;          // paths of the newObject records replayed so far
    // Where the objects of the newObject records that carry a place are to stand; the object is
    // only created by its first parameter.
    std::map<std::string, std::uint64_t> m_places;
};

// The change processor of the internal dependent rewrites: sets the values, records nothing.
// Rewrite lists hold parameter changes only; any other record fails an assertion.
class InternalParamUpdateProcessor final : public VDNChangeProcessor
{
public:
    explicit InternalParamUpdateProcessor(DBUpdater* p_updater);
    ~InternalParamUpdateProcessor() override;

    void newObject(const std::string& p_path) override;
    void deletedObject(const std::string& p_path) override;
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override;
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override;

    const std::set<std::string>& getTouchedPaths() const { return m_touched; }

private:
    DBUpdater* m_updater;
    std::set<std::string> m_touched;
};

} // namespace qor
