/*
 * Turns a notification of any kind into one dirty flag, without looking at its type.
 */
#include "QORVDNCore/StateChangeObserver.h"

#include "QORVDNCore/CameraPositionUpdaterIF.h"

namespace qor
{
CameraPositionUpdaterIF::~CameraPositionUpdaterIF() = default;

StateChangeObserver::~StateChangeObserver() = default;

void StateChangeObserver::update(NotifyType)
{
    m_dirty = true;
}
} // namespace qor
