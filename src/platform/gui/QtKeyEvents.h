#pragma once

#include "platform/Key.h"

class QKeyEvent;

namespace qv {

// The key of a Qt key event as the notation names it. Keys that give characters are layout
// keys (their text says what they give); AltGr is a layout key too, since it only chooses
// characters. Right-hand Shift, Ctrl and Alt are told apart where the platform says which.
Key KeyOfQtEvent(const QKeyEvent& event);

} // namespace qv
