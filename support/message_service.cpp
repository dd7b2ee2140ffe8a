/*
 * Builds the Russian texts of the error box and the About box and hands them to the platform layer
 * to show. The error text depends on the ErrorState the caller passes in, while the About text
 * comes from the application's identity and a dedication. The service has no data members, so
 * callers can share the one instance without any order of calls.
 */
#include "support/message_service.h"

#include "platform/form.h"
#include "platform/prompts.h"

namespace support {

namespace {

// The text the error box shows: the message, a blank line, the failure.
std::string errorBoxText(const platform::ErrorState& error, const std::string& message) {
    // Without a recorded failure the box shows the message alone, with no number line.
    if (!error.holdsFailure()) return message;
    return message + "\n\nОшибка " + std::to_string(error.number()) + ": " + error.description();
}

}  // namespace

std::int32_t MessageService::ShowError(const platform::ErrorState& error, int style,
                                       std::int32_t /*number*/, const std::string& message,
                                       platform::Bool16& /*flag*/) {
    return platform::messageBox(errorBoxText(error, message), style);
}

void MessageService::ShowAbout(const platform::Form& owner, const platform::AppIdentity& app,
                               const std::string& /*emptyText*/, const void* /*picture*/,
                               const std::string& dedication) {
    // A minor number below 10 gets a leading zero: 2, 5 and 31 give "2.05 (сборка 31)".
    std::string text = app.title + "\nВерсия " + std::to_string(app.major) + "." +
                       (app.minor < 10 ? "0" : "") + std::to_string(app.minor) + " (сборка " +
                       std::to_string(app.revision) + ")\n\n" + dedication;
    platform::prompts().about(owner.hWnd(), "О программе " + app.title, text);
}

MessageService& messageService() {
    static MessageService instance;
    return instance;
}

}  // namespace support
