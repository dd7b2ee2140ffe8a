// Everything that waits for a person: message boxes, the folder picker and the
// About box. All of them go through one Prompts object, which tests replace to
// answer and record them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {

// Message box styles: icon and buttons.
inline constexpr int kStyleCritical = 16;             // critical icon, OK
inline constexpr int kStyleQuestionOkCancel = 33;     // question icon, OK and Cancel
inline constexpr int kStyleExclamationOkCancel = 49;  // exclamation icon, OK and Cancel

// Buttons a message box returns.
inline constexpr std::int32_t kButtonOk = 1;
inline constexpr std::int32_t kButtonCancel = 2;

class Prompts {
  public:
    virtual ~Prompts() = default;
    // A modal box with the text, the style's icon and buttons, and caption;
    // returns the button pressed.
    virtual std::int32_t messageBox(const std::string& text, int style,
                                    const std::string& caption) = 0;
    // A modal folder picker owned by owner, starting at startFolder when it
    // exists; the chosen folder's full path, or nothing when cancelled.
    virtual std::optional<std::string> pickFolder(Handle owner, const std::string& title,
                                                  const std::string& startFolder) = 0;
    // A modal About box owned by owner.
    virtual void about(Handle owner, const std::string& caption, const std::string& text) = 0;
};

// The Prompts in use: the toolkit's own unless a test has installed others.
Prompts& prompts();
// Installs replacement prompts (nullptr restores the toolkit's own).
void setPrompts(Prompts* replacement);

// A message box with the application title as caption.
std::int32_t messageBox(const std::string& text, int style);

}  // namespace platform
