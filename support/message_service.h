// MessageService: the support error box and the About box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/application.h"
#include "platform/error.h"
#include "platform/types.h"

namespace platform {
class Form;
}

namespace support {

class MessageService {
  public:
    // A modal box with message and, below it, the recorded failure's number
    // and description; icon and buttons by style (16 or 49). Returns the
    // button pressed, 1 for OK. The number and the flag are always 0 and false.
    std::int32_t ShowError(const platform::ErrorState& error, int style, std::int32_t number,
                           const std::string& message, platform::Bool16& flag);

    // The About box for the application, owned by the form. The empty text
    // and the picture (always none) are taken and not shown.
    void ShowAbout(const platform::Form& owner, const platform::AppIdentity& app,
                   const std::string& emptyText, const void* picture,
                   const std::string& dedication);
};

// The program-wide instance, made on first use.
MessageService& messageService();

}  // namespace support
