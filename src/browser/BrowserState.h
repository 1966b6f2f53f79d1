#pragma once

#include "platform/Desktop.h"

namespace qv {

// What browser control keeps with the open load: the window of the browser page a load last
// found in the foreground (for the script's show, hide and running commands), and whether
// navigation and browser cells first wait for the page to finish loading. A new load starts
// afresh.
struct BrowserState {
    WindowId browserWindow = 0;
    bool waitOnBusy = true;

    void Reset() { *this = BrowserState{}; }
};

} // namespace qv
