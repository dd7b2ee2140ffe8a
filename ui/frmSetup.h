// The setup dialog: the fill-file size and the target folder, remembered from
// the last accepted entry. An accepted "Ok" puts both into the run state and
// the settings; every other way out leaves gsPath empty.
#pragma once

#include <memory>

#include "platform/form.h"

namespace ui {

class FrmSetup : public platform::Form {
  public:
    FrmSetup();

    void Load() override;
    void Paint(const platform::DeviceContext& dc) override;
    void KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
    void GotFocus(const platform::ControlRef& control) override;
    void Click(const platform::ControlRef& control) override;

  private:
    void cmdBrowse_Click();
    void cmdCancel_Click();
    void cmdOk_Click();
};

// The program-wide reference to the setup dialog.
extern std::unique_ptr<FrmSetup> frmSetup;

}  // namespace ui
