#pragma once

#include "QORVDNAPI/VDNChangeProcessor.h"

namespace qor
{

class VDNChangeList;

// Appends every record it receives to a target list (not owned), unchanged. Replaying a list in
// reverse order into one gives the reversed copy that undo and redo apply.
class ChangeListCopyProcessor : public VDNChangeProcessor
{
public:
    explicit ChangeListCopyProcessor(VDNChangeList& p_target);
    explicit ChangeListCopyProcessor(VDNChangeList* p_target);

    void newObject(const std::string& p_path) override;
    void newObjectAt(const std::string& p_path, std::uint64_t p_place) override;
    void deletedObject(const std::string& p_path) override;
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override;
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override;

private:
    VDNChangeList* m_target;
};

} // namespace qor
