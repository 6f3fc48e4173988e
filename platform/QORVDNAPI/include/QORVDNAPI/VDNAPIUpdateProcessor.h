#pragma once

#include "QORVDNAPI/VDNChangeProcessor.h"

namespace qor
{

class VDNAPI;

// Applies the records it receives to the data of a parser (not owned), so that the parser's data
// follow changes made to the database by other means (undo, redo, rewritten dependents).
//
// Application is forgiving, as the database's is: a parameter record creates a missing object
// and its missing ancestors, deleting something absent does nothing, changing an absent parameter
// sets it. newObject creates the object at once (so the parser knows it even without
// parameters). The flag says whether the applied changes are also appended to the parser's change
// list (when the parser records): true for changes the database has still to receive, false for
// mirroring what the database already holds. Either way they enter the parser's undo journal.
class VDNAPIUpdateProcessor : public VDNChangeProcessor
{
public:
    VDNAPIUpdateProcessor(VDNAPI* p_api, bool p_recordChanges);

    void newObject(const std::string& p_path) override;
    void deletedObject(const std::string& p_path) override;
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override;
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override;

private:
    VDNAPI* m_api;
    bool m_recordChanges;
};

} // namespace qor
