// Prompts that record what the program asks and answer from a queue, so that
// tests never wait for a person.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace testing_support {

struct ShownBox {
    std::string text;
    int style = 0;
    std::string caption;
};

struct ShownAbout {
    platform::Handle owner = 0;
    std::string caption;
    std::string text;
};

class RecordingPrompts : public platform::Prompts {
  public:
    RecordingPrompts();            // installs itself
    ~RecordingPrompts() override;  // restores the toolkit's own

    std::vector<ShownBox> boxes;
    std::vector<ShownAbout> abouts;
    std::vector<std::string> pickerStarts;

    // Answers given in order; OK once the queue is empty.
    std::deque<std::int32_t> boxAnswers;
    // The picker's answers in order; a cancel once the queue is empty.
    std::deque<std::optional<std::string>> pickerAnswers;
    // Runs while a box is "up", as events do under a real modal box.
    std::function<void()> whileBoxShown;

    std::int32_t messageBox(const std::string& text, int style,
                            const std::string& caption) override;
    std::optional<std::string> pickFolder(platform::Handle owner, const std::string& title,
                                          const std::string& startFolder) override;
    void about(platform::Handle owner, const std::string& caption,
               const std::string& text) override;

    std::string lastPickerTitle;
    platform::Handle lastPickerOwner = 0;
};

}  // namespace testing_support
