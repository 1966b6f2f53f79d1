#pragma once

#include "grid/SheetModel.h"

namespace qv {

// The hourglass over the whole application while a sheet's long operation runs. Operations
// nest; each end restores the cursor its beginning found.
class BusyCursor : public BusyIndicator {
public:
    void Begin() override;
    void End() override;
};

} // namespace qv
