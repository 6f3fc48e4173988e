#pragma once

#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

#include <cstddef>
#include <string>
#include <vector>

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
//
// A mirror that does not record may hold back the removals of parameters of one object
// (holdParamRemovals): when the next record deletes that object they are left out, as the object
// goes with its parameters (its removal is journalled whole, so a roll-back gives the same data
// either way); any other record, and finish(), applies them first, in their order. Undo of a
// creation removes every parameter of an object right before deleting it, and nothing but the
// parser's own data sees these removals.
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

    // Switches the holding back of parameter removals on; nothing is held while recording.
    void holdParamRemovals() { m_hold = !m_recordChanges; }
    // Applies the removals still held back; call it when the replay is over.
    void finish();

private:
    // A held text: the replayed record's own, shared, or else a copy.
    struct HeldText
    {
        VDNRecordText shared;
        std::string own;
        bool isShared = false;

        const std::string& str() const { return isShared ? shared.str() : own; }
        void hold(const std::string& p_text);
        // p_text reads the same; by address first, as it mostly is the shared text itself.
        bool holds(const std::string& p_text) const
        {
            const std::string& text = str();
            return &text == &p_text || text == p_text;
        }
    };

    void applyHeldRemovals();

    VDNAPI* m_api;
    bool m_recordChanges;
    bool m_hold = false;
    HeldText m_heldPath;
    std::vector<HeldText> m_heldNames; // reused: only the first m_heldCount count
    std::size_t m_heldCount = 0;
};

} // namespace qor
