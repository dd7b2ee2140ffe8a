// Window chores, through the toolkit layer.
#include "platform/application.h"
#include "platform/error.h"
#include "platform/window_chores.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

// These are thin adapters: a zero handle or a false answer from the toolkit becomes -kInvalidCall,
// and success becomes 0. A required pointer is tested before it is used.
Status ksGetThunderMainHandle(Handle* result) {
    if (!result) return -kInvalidCall;
    *result = applicationWindowHandle();
    return *result == 0 ? -kInvalidCall : 0;
}

Status ksSetWindowResIconAll(Handle window, const std::string* resourceName) {
    if (!resourceName) return -kInvalidCall;
    return setWindowIconGroup(window, *resourceName) ? 0 : -kInvalidCall;
}

Status ksCenterFormEx(Handle window, std::int32_t* result) {
    if (!centerWindow(window)) return -kInvalidCall;
    // A null result is accepted here, since the window has already been moved.
    if (result) *result = 1;
    return 0;
}

Status ksHighlightText(Handle textBox) {
    return selectAllText(textBox) ? 0 : -kInvalidCall;
}

}  // namespace kestovsupport
