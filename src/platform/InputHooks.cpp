#include "platform/InputHooks.h"

namespace qv {

QString EscHookFailureMessage(const HookStartResult& result) {
    return QStringLiteral("Failed to start hook to monitor Esc key.\nError code: ") +
           QString::number(result.errorCode) + QStringLiteral(". ") + result.errorText;
}

} // namespace qv
