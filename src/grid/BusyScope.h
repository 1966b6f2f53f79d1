#pragma once

#include "grid/SheetModel.h"

namespace qv {

// Shows the busy indicator while it lives, and restores the cursor on every way out.
class BusyScope {
public:
    explicit BusyScope(BusyIndicator* busy) : busy_(busy) {
        if (busy_) {
            busy_->Begin();
        }
    }
    ~BusyScope() {
        if (busy_) {
            busy_->End();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyIndicator* busy_;
};

} // namespace qv
