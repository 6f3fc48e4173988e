#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qor
{

class DependentUpdates;
class ObjectDB;
class VDNObject;

// The five database operations a change processor needs. An instance serves one application of
// a change list at a time; the executive keeps its own from one application to the next
// (restart), so what an instance remembers holds only while the lookup epoch stays.
class DBUpdater
{
public:
    // An object of the database as the updater last found it, and the database's lookup epoch
    // then (ObjectDB::getLookupEpoch): while the epoch stays the same, it is what a lookup of
    // its path gives. A null object is no handle.
    struct Handle
    {
        VDNObject* object = nullptr;
        std::uint64_t epoch = 0;
    };

    virtual bool hasObject(const std::string& p_path) = 0;
    // Creates the object at the path, at p_place among its siblings (ObjectDB::addObject); its
    // parent must exist.
    virtual void createObject(const std::string& p_path, std::uint64_t p_place) = 0;
    // Where the object at the path stands among its siblings (ObjectDB::getPlace); 0 when none.
    virtual std::uint64_t placeOf(const std::string& p_path) = 0;
    // Deletes the object at the path with its subtree; an absent object is ignored.
    virtual void deleteObject(const std::string& p_path) = 0;
    virtual void setParam(const std::string& p_path, const std::string& p_name,
                          const std::string& p_value) = 0;
    virtual void unsetParam(const std::string& p_path, const std::string& p_name) = 0;
    // Whether nothing but the object itself sees the reset of the parameter, so that the reset
    // may be left out when the object is deleted right after it (undo of a creation, a delete).
    // False unless an updater knows better: the reset is then applied as it comes.
    virtual bool resetIsUnseen(const std::string& p_path, const std::string& p_name);
    // The object at the path when the updater knows it without a lookup; no handle otherwise.
    virtual Handle handleOf(const std::string& p_path);
    // setParam for a caller that sets many parameters of one path in a row: p_handle is what
    // this call gave for that very path before (no handle at first). An updater that keeps
    // handles sets the object the handle names while it is valid and hands back the handle of
    // the object it found otherwise; this one forgets it and calls setParam.
    virtual void setParamAt(Handle& p_handle, const std::string& p_path, const std::string& p_name,
                            const std::string& p_value);

protected:
    ~DBUpdater() = default;
};

// Applies the operations to the object database and collects the rewrites of the parameters
// that referred to the objects it deletes.
//
// The records of one object come one after the other, so the updater remembers the object it
// found or created last, and the path hasObject found last, and asks the database again only
// for another path or once the database's lookup epoch has moved (an object left it, or the
// path normalisation changed: see ObjectDB::getLookupEpoch).
class ObjectDBUpdater final : public DBUpdater
{
public:
    explicit ObjectDBUpdater(ObjectDB* p_db);
    ~ObjectDBUpdater();
    ObjectDBUpdater(const ObjectDBUpdater&) = delete;
    ObjectDBUpdater& operator=(const ObjectDBUpdater&) = delete;

    // Makes the updater new for another application to that database: it has collected
    // nothing; what it remembers counts only while the database's lookup epoch stays.
    void restart(ObjectDB* p_db);

    bool hasObject(const std::string& p_path) override;
    void createObject(const std::string& p_path, std::uint64_t p_place) override;
    std::uint64_t placeOf(const std::string& p_path) override;
    void deleteObject(const std::string& p_path) override;
    void setParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void unsetParam(const std::string& p_path, const std::string& p_name) override;
    // True for an object of the library's own classes with no observer of its changes and no
    // dependent, and a parameter without a scheduler type (whose reset would touch links).
    bool resetIsUnseen(const std::string& p_path, const std::string& p_name) override;
    Handle handleOf(const std::string& p_path) override;
    void setParamAt(Handle& p_handle, const std::string& p_path, const std::string& p_name,
                    const std::string& p_value) override;

    // Null until an object is deleted: only deletions rewrite dependents, and most applications
    // of a change list (a block of a state file) delete nothing.
    DependentUpdates* getDependentUpdates() { return m_dependentUpdates.get(); }

private:
    // A path and what the database gave for it in the lookup epoch noted.
    struct Known
    {
        std::string path;
        VDNObject* object = nullptr;
        std::uint64_t epoch = 0;
        bool valid = false;
    };

    static bool isKnown(const Known& p_known, const std::string& p_path);
    static void remember(Known& p_known, const std::string& p_path, VDNObject* p_object,
                         std::uint64_t p_epoch);
    VDNObject* findObject(const std::string& p_path);

    ObjectDB* m_db;
    std::unique_ptr<DependentUpdates> m_dependentUpdates;
    Known m_object;   // the object found by its path or created last
    Known m_existing; // the path hasObject found last
};

// Only sets parameter values of existing objects, without marking anything pending; creates,
// deletes and unsets nothing.
class ObjectDBUpdaterNoAction final : public DBUpdater
{
public:
    explicit ObjectDBUpdaterNoAction(ObjectDB* p_db);

    bool hasObject(const std::string& p_path) override;
    void createObject(const std::string& p_path, std::uint64_t p_place) override;
    std::uint64_t placeOf(const std::string& p_path) override;
    void deleteObject(const std::string& p_path) override;
    void setParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void unsetParam(const std::string& p_path, const std::string& p_name) override;

private:
    ObjectDB* m_db;
};

} // namespace qor
