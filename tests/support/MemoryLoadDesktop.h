#pragma once

#include "platform/SystemDesktop.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <memory>

namespace qv::test {

// An in-memory desktop with hooks and a fake clock for a window's loads, with a foreground
// window titled `foreground`; `clipboard` replaces the in-memory one when given.
inline LoadDesktopRec MemoryLoadDesktop(const QString& foreground,
                                        std::unique_ptr<Clipboard> clipboard = nullptr) {
    LoadDesktopRec rec;
    auto clock = std::make_unique<FakeClock>();
    auto desktop = std::make_unique<MemoryDesktop>(clock.get());
    desktop->SetForeground(desktop->AddWindow(foreground));
    rec.desktop = std::move(desktop);
    rec.hooks = std::make_unique<MemoryHooks>();
    rec.clipboard = clipboard ? std::move(clipboard) : std::make_unique<MemoryClipboard>();
    rec.clock = std::move(clock);
    return rec;
}

} // namespace qv::test
