// The keystroke notation and the key sender on arbitrary text (UTF-16 code units): parsing never
// fails, and whatever the text, every key pressed is released again, also when a stop ends an
// absurd repeat count.
#include "macro/KeyNotation.h"
#include "macro/KeySender.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryDesktop.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool legacy = (data[0] & 1) != 0;
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1), qsizetype((size - 1) / 2));

    const std::vector<qv::KeyAction> actions = qv::ParseKeyNotation(text);
    (void)qv::DescribeActions(actions);

    qv::FakeClock clock;
    qv::MemoryDesktop desktop(&clock);
    int events = 0;
    bool stop = false;
    // Long repeats are cut short by a stop, as a user's Esc would.
    desktop.SetInputListener([&](const QString&) { stop = stop || ++events > 2000; });
    const qv::Waiter waiter(clock, [&] { return stop; });
    qv::KeySender sender(desktop, waiter, nullptr);
    sender.SetHoldTimes({0, 0});
    sender.SetLegacyMode(legacy);
    const qv::SendKeysResult result = sender.SendKeys(text, false);
    if (result.events < 0) {
        std::abort();
    }

    // Every press has its release.
    QHash<QString, int> down;
    for (const QString& action : desktop.actions()) {
        if (action.startsWith(u"down ")) {
            ++down[action.mid(5)];
        } else if (action.startsWith(u"up ")) {
            --down[action.mid(3)];
        } else if (action.startsWith(u"chardown ")) {
            ++down[action];
        } else if (action.startsWith(u"charup ")) {
            --down[QStringLiteral("chardown ") + action.mid(7)];
        }
    }
    for (auto it = down.cbegin(); it != down.cend(); ++it) {
        if (it.value() != 0) {
            std::abort();
        }
    }
    return 0;
}
