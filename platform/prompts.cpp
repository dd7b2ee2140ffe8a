/*
 * Hands out the installed Prompts object, or the toolkit's own when none is installed.
 */
#include "platform/prompts.h"

#include "platform/application.h"

namespace platform {

Prompts& toolkitPrompts();  // the backend's own, in platform/qt

namespace {
Prompts* installed = nullptr;
}

Prompts& prompts() {
    return installed ? *installed : toolkitPrompts();
}

void setPrompts(Prompts* replacement) {
    // Only the pointer is kept, so the replacement must outlive its use.
    installed = replacement;
}

std::int32_t messageBox(const std::string& text, int style) {
    return prompts().messageBox(text, style, App().title);
}

}  // namespace platform
