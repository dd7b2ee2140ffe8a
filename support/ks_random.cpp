// The random source of the fill code.
#include <random>

#include "platform/error.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

namespace {

// The static inside the function is built on the first call, so the setter also works during
// static initialization.
std::function<std::int32_t(std::int32_t, std::int32_t)>& randomSource() {
    static std::function<std::int32_t(std::int32_t, std::int32_t)> source;
    return source;
}

}  // namespace

// An empty function brings back the built-in generator.
void setRandomSource(std::function<std::int32_t(std::int32_t, std::int32_t)> source) {
    randomSource() = std::move(source);
}

// Both bounds are inclusive, and equal bounds are valid: 5 and 5 give 5.
Status ksGetRnd(std::int32_t lower, std::int32_t upper, std::int32_t* result) {
    if (!result || lower > upper) return -platform::kInvalidCall;
    if (randomSource()) {
        *result = randomSource()(lower, upper);
        return 0;
    }
    // Seeded once, on the first call that finds no installed source.
    static std::mt19937 generator{std::random_device{}()};
    *result = std::uniform_int_distribution<std::int32_t>(lower, upper)(generator);
    return 0;
}

}  // namespace kestovsupport
