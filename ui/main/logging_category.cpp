#include "ui/main/logging_category.h"

#include <QString>

#include "platform/diagnostics.h"

namespace tavrinex::ui {

// Off unless asked for: the default would print debug messages always.
Q_LOGGING_CATEGORY(deviceCategory, "tavrinex.device", QtWarningMsg)

void installDeviceLogging(bool enabled) {
    if (!platform::diagnosticsRequested(enabled)) {
        return;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("tavrinex.device.debug=true"));
    platform::setDiagnosticSink([](std::string_view line) {
        qCDebug(deviceCategory).noquote()
            << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    });
}

}  // namespace tavrinex::ui
