#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/ObserverSubject.h"

namespace qor
{
// Tells the host whether the database changed since the last successful save: any notification
// it receives sets the dirty flag, and the state writer clears it after a save that completed. A
// failed save leaves it as it was.
//
// The host attaches it to the facade for the notifications that mean a change. The reference
// host attaches it for the update pass (4, 5), delete (6, 7), undo (8, 9) and redo (10, 11):
// not for 0, 1 and 18, which bracket every command text, a "> savestate" text included, and would
// mark the database dirty again right after the save.
class VDNCORE_EXPORT StateChangeObserver : public Observer
{
public:
    StateChangeObserver() = default;
    StateChangeObserver(const StateChangeObserver&) = default;
    StateChangeObserver& operator=(const StateChangeObserver&) = default;
    ~StateChangeObserver() override;

    void update(NotifyType p_type) override;

    bool isDBStateDirty() const { return m_dirty; }
    void setDBStateDirty(bool p_dirty) { m_dirty = p_dirty; }

private:
    bool m_dirty = false;
};
} // namespace qor
