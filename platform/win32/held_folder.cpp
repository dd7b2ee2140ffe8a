// The held folder on Windows: open without delete sharing, so that nobody can
// rename or remove it while the run writes into it and deletes from it. A
// folder that cannot be opened is left to the writes, which fail on it by
// themselves.
#include "platform/held_folder.h"

#include "platform/win32/win32.h"

namespace platform {

struct HeldFolder::Handle {
    explicit Handle(HANDLE handle) : folder(handle) {}
    win32::UniqueHandle folder;
};

HeldFolder::HeldFolder(const std::string& folder)
    : handle_(std::make_unique<Handle>(CreateFileW(
          win32::toWide(folder).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr))) {}

HeldFolder::~HeldFolder() = default;

}  // namespace platform
