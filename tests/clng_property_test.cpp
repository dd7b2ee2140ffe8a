// CLng against an independent reference over many random and crafted texts:
// the right value or the right failure for each, and no crash.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "platform/error.h"
#include "platform/runtime.h"

namespace {

// The reference: a regular expression for the accepted form, and the range
// decided on the digits as text, with no arithmetic that could overflow.
std::int32_t referenceFailure(const std::string& text, std::int32_t* value) {
    static const std::regex accepted(R"(^[ \t]*([+-]?)([0-9]+)[ \t]*$)");
    std::smatch match;
    if (!std::regex_match(text, match, accepted)) return platform::kTypeMismatch;
    bool negative = match[1] == "-";
    std::string digits = match[2];
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    const std::string limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return platform::kOverflow;
    long long magnitude = std::stoll(digits);
    *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return 0;
}

// Whether CLng agrees with the reference on text; the first disagreement is
// described in *why.
bool agrees(const std::string& text, std::string* why) {
    std::int32_t expectedValue = 0, actualValue = 0;
    std::int32_t expected = referenceFailure(text, &expectedValue), actual = 0;
    try {
        actualValue = platform::CLng(text);
    } catch (const platform::Failure& failure) {
        actual = failure.number();
    }
    if (actual == expected && (expected != 0 || actualValue == expectedValue)) return true;
    *why = "\"" + text + "\": failure " + std::to_string(actual) + " and value " +
           std::to_string(actualValue) + ", the reference's " + std::to_string(expected) + " and " +
           std::to_string(expectedValue);
    return false;
}

// Runs agrees over every text a case makes and reports its first
// disagreement only, however many texts disagree.
class FirstDisagreement {
  public:
    void check(const std::string& text) {
        if (why_.empty()) agrees(text, &why_);
    }
    ~FirstDisagreement() { EXPECT_TRUE(why_.empty()) << "first disagreement: " << why_; }

  private:
    std::string why_;
};

}  // namespace

TEST(ClngProperty, AgreesWithTheReferenceOnRandomTexts) {
    const std::string alphabet = "0123456789012345678901234567890123456789  \t+-.,eExa\xD0\x9F\x80";
    std::mt19937 random(20261218);
    FirstDisagreement texts;
    for (int i = 0; i < 200000; ++i) {
        std::string text(std::uniform_int_distribution<int>(0, 14)(random), ' ');
        for (char& c : text)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    alphabet.size() - 1)(random)];
        texts.check(text);
    }
}

TEST(ClngProperty, AgreesAroundTheLimitsAndOnLongRunsOfDigits) {
    FirstDisagreement texts;
    for (long long value = 2147483600LL; value <= 2147483700LL; ++value) {
        texts.check(std::to_string(value));
        texts.check("-" + std::to_string(value));
        texts.check("+" + std::to_string(value));
        texts.check(" 000" + std::to_string(value) + "\t");
    }
    for (std::size_t length : {1u, 9u, 10u, 11u, 19u, 20u, 40u, 1000u}) {
        texts.check(std::string(length, '9'));
        texts.check(std::string(length, '0'));
        texts.check("-" + std::string(length - 1, '0') + "1");
    }
    texts.check(
        std::string("12\0"
                    "3",
                    4));  // a NUL inside the text
}
