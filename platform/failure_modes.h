// The two failure modes.
//
// Without a trap: a failure ends the program with the error report, a critical
// message box with the failure's number and description, and a non-zero exit
// status. Every event handler the toolkit layer dispatches runs this way unless
// it selects the other mode, so no failure ever escapes into the event loop.
//
// Continue past failures: the procedure selects the mode, which clears the
// error state, then runs its numbered steps one by one; a failure abandons the
// rest of its own step only, stays recorded, and the next step runs.
#pragma once

#include <functional>

#include "platform/error.h"

namespace platform {

// Shows the error report for this failure and ends the process (status 1).
[[noreturn]] void endWithErrorReport(const Failure& failure);

// Runs body without a trap: a failure (or any escaping exception) inside it
// ends the program with the error report.
void runWithoutTrap(const std::function<void()>& body);

class ContinuePastFailures {
  public:
    // Selecting the mode clears the error state.
    ContinuePastFailures();

    // Runs one step; a failure inside it abandons the rest of the step and is
    // recorded in the error state.
    void step(const std::function<void()>& body) const;

    // Runs one test step. A test whose evaluation fails counts as met, so the
    // procedure goes on with the branch the test guards.
    bool test(const std::function<bool()>& condition) const;
};

}  // namespace platform
