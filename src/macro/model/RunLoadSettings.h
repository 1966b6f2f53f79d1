#pragma once

namespace qv {

// The Run Load choices that travel with a load file.
struct RunLoadSettings {
    bool ieOnly = false;      // "IEOnly": send to named browser windows, else to the active one
    bool stopIfNotIE = false; // "StopIfNotIE": stop when the target window is not the browser
    bool loadControl = false; // "LoadControl": keep a Java target in step through input hooks
    bool useBC = false;       // "UseBC": Browser Control
    bool skipBlank = true;    // "SkipBlank": skip blank cells

    friend bool operator==(const RunLoadSettings&, const RunLoadSettings&) = default;
};

} // namespace qv
