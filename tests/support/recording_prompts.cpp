/*
 * Stands in for the program's dialogs: a request is noted down first and then answered at once
 * from what the test queued. The object is the current prompts from its construction to its
 * destruction, so it has to outlive the calls under test.
 */
#include "tests/support/recording_prompts.h"

#include <cstdio>

namespace testing_support {

RecordingPrompts::RecordingPrompts() {
    platform::setPrompts(this);
}
RecordingPrompts::~RecordingPrompts() {
    platform::setPrompts(nullptr);
}

std::int32_t RecordingPrompts::messageBox(const std::string& text, int style,
                                          const std::string& caption) {
    boxes.push_back({text, style, caption});
    // Death tests read the error report from standard error.
    std::fprintf(stderr, "[message box %d] %s\n", style, text.c_str());
    // Runs after the box is recorded and before the answer is taken, so the callback can look at
    // boxes.back() and still queue the answer to this very box.
    if (whileBoxShown) whileBoxShown();
    if (boxAnswers.empty()) return platform::kButtonOk;
    std::int32_t answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

std::optional<std::string> RecordingPrompts::pickFolder(platform::Handle owner,
                                                        const std::string& title,
                                                        const std::string& startFolder) {
    pickerStarts.push_back(startFolder);
    lastPickerTitle = title;
    lastPickerOwner = owner;
    if (pickerAnswers.empty()) return std::nullopt;
    auto answer = pickerAnswers.front();
    pickerAnswers.pop_front();
    return answer;
}

void RecordingPrompts::about(platform::Handle owner, const std::string& caption,
                             const std::string& text) {
    abouts.push_back({owner, caption, text});
}

}  // namespace testing_support
