// The development-environment test, the same in both builds.
#include "platform/error.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

// The built program is never inside the development environment, whether a
// debugger or tracer is attached or not.
Status ksIsInIDE(Bool16* result) {
    if (!result) return -kInvalidCall;
    *result = kFalse;
    return 0;
}

}  // namespace kestovsupport
