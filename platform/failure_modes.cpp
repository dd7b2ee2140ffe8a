/*
 * Runs a caller's body and decides what an escaping exception does: end the process with a report,
 * or be recorded in Err() while the caller carries on. Both ways first turn the exception into a
 * Failure through asFailure, so each has a number and a description to work with.
 */
#include "platform/failure_modes.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "platform/application.h"
#include "platform/prompts.h"

namespace platform {

void endWithErrorReport(const Failure& failure) {
    std::string text =
        "Run-time error '" + std::to_string(failure.number()) + "':\n\n" + failure.description();
    try {
        messageBox(text, kStyleCritical);
    } catch (...) {
        // The report itself could not be shown; the program still ends with the
        // error on standard error below.
    }
    std::fprintf(stderr, "%s: %s\n", App().title.c_str(), text.c_str());
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // written out first.
    std::fflush(nullptr);
    std::_Exit(1);
}

namespace {

// What an exception that is not a Failure counts as.
Failure asFailure(const std::exception_ptr& error) {
    // An exception_ptr does not reveal its type; rethrowing lets the handlers sort it.
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return Failure(kOutOfMemory);
    } catch (const std::length_error&) {
        return Failure(kOutOfMemory);
    } catch (...) {
        return Failure(kInvalidCall);
    }
}

}  // namespace

void runWithoutTrap(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        endWithErrorReport(asFailure(std::current_exception()));
    }
}

ContinuePastFailures::ContinuePastFailures() {
    Err().clear();
}

// Success leaves the error state alone, so an earlier step's failure is still there afterwards.
void ContinuePastFailures::step(const std::function<void()>& body) const {
    try {
        body();
    } catch (...) {
        Err().record(asFailure(std::current_exception()));
    }
}

bool ContinuePastFailures::test(const std::function<bool()>& condition) const {
    try {
        return condition();
    } catch (...) {
        Err().record(asFailure(std::current_exception()));
        // True can therefore mean either that the condition held or that it could not be
        // evaluated.
        return true;
    }
}

}  // namespace platform
