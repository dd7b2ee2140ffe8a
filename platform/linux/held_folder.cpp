#include "platform/held_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/linux/folder_entry.h"

namespace platform {

namespace {

// The folder text as paths inside it begin: without trailing separators, so
// that "/media/usb/" and "/media/usb" are one folder, and "/" is "".
std::string folderKey(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

const HeldFolder::Handle* held = nullptr;

}  // namespace

struct HeldFolder::Handle {
    std::string key;
    int fd = -1;        // O_PATH: enough to create, list and remove relative to it
    int openError = 0;  // errno of the open, when it failed
};

HeldFolder::HeldFolder(const std::string& folder) : handle_(std::make_unique<Handle>()) {
    handle_->key = folderKey(folder);
    handle_->fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (handle_->fd < 0) handle_->openError = errno;
    held = handle_.get();
}

HeldFolder::~HeldFolder() {
    if (held == handle_.get()) held = nullptr;
    if (handle_->fd >= 0) close(handle_->fd);
}

FolderEntry::FolderEntry(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (held && folderKey(folder) == held->key) {
        if (held->fd < 0) raiseOsError(held->openError);
        folder_ = fcntl(held->fd, F_DUPFD_CLOEXEC, 0);
    } else {
        std::string byPath = slash == std::string::npos ? "." : slash == 0 ? "/" : folder;
        folder_ = open(byPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder_ < 0) raiseOsError(errno);
}

FolderEntry::~FolderEntry() {
    if (folder_ >= 0) close(folder_);
}

int FolderEntry::openForListing() const {
    int listing = openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) raiseOsError(errno);
    return listing;
}

}  // namespace platform
