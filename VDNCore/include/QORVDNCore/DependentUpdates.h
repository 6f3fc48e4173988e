#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <memory>
#include <string>
#include <vector>

namespace qor
{

class TreeAndLeafReadModel;
class VDNChangeList;

// Collects the rewrites of parameters that referred to objects deleted during one application
// of a change list, and turns them into two change lists: one for external (user-visible)
// parameters, applied with an undo record and mirrored into the parser's data, and one for
// internal parameters, applied quietly.
//
// Several deletions may rewrite one parameter, each from the value it had before any of them;
// the rewrites of one parameter merge into one value that lacks every deleted reference (the
// items in byte order), and rewrites of objects that no longer exist are dropped.
//
// One lives inside each database updater and holds only what the deletions of that one call
// caused. setModifiedParam is virtual so that a test can watch what an object hands in.
class VDNCORE_EXPORT DependentUpdates
{
public:
    DependentUpdates();
    virtual ~DependentUpdates();
    DependentUpdates(const DependentUpdates&) = delete;
    DependentUpdates& operator=(const DependentUpdates&) = delete;

    // Called by VDNObject::addToDependentUpdates with a parameter's list without the deleted
    // references.
    virtual void setModifiedParam(const std::string& p_objectPath, const std::string& p_paramName,
                                  const std::string& p_newValue, bool p_isInternal);

    // The rewrites as changeParam records (only those that change a value). The lists stay owned
    // here and are valid until this object is destroyed or rebuilt by a later getter call after
    // further setModifiedParam calls.
    const VDNChangeList* getExternalChanges(const TreeAndLeafReadModel* p_model);
    const VDNChangeList* getInternalChanges(const TreeAndLeafReadModel* p_model);

private:
    struct ParamUpdate
    {
        std::string m_objectPath;
        std::string m_paramName;
        std::string m_newValue;
    };

    void syncChangeLists(const TreeAndLeafReadModel* p_model);
    static void consolidateUpdates(const TreeAndLeafReadModel* p_model,
                                   std::vector<ParamUpdate>& p_updates);
    static void fillChangeList(const TreeAndLeafReadModel* p_model,
                               const std::vector<ParamUpdate>& p_updates, VDNChangeList& p_list);

    std::vector<ParamUpdate> m_externalUpdates;
    std::vector<ParamUpdate> m_internalUpdates;
    bool m_synchronised;
    std::unique_ptr<VDNChangeList> m_externalChanges;
    std::unique_ptr<VDNChangeList> m_internalChanges;
};

} // namespace qor
