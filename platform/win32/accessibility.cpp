// Names for screen readers through the accessibility property service, the
// way a program annotates a standard control without replacing its own
// accessible object.
#include "platform/win32/win32.h"
// clang-format off
#include <oleacc.h>
// clang-format on

namespace platform::win32 {

namespace {

// The service's identifiers, here so that no import library beyond ole32's
// is needed: the service comes from oleacc.dll at run time, where it exists.
const GUID kAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const GUID kIAccPropServices = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
const GUID kAccName = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

}  // namespace

bool setAccessibleName(HWND control, const std::wstring& name) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIAccPropServices,
                                reinterpret_cast<void**>(&services))))
        return false;
    HRESULT set = services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                           kAccName, name.c_str());
    services->Release();
    return SUCCEEDED(set);
}

}  // namespace platform::win32
