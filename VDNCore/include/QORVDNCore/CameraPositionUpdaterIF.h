#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
// The host's hook that stores the current camera position into its objects; the state writer
// calls it at the start of every save, so that the file holds the view the user sees.
class VDNCORE_EXPORT CameraPositionUpdaterIF
{
public:
    virtual ~CameraPositionUpdaterIF();
    virtual void updateCameraPosition() = 0;
};
} // namespace qor
