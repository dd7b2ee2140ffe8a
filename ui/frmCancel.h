// The progress window: four locked lines that the fill run fills in, and a
// Cancel button. Cancel, Escape and every close request from outside the
// program become a stop request; only the fill run's own unload closes it.
#pragma once

#include <memory>

#include "platform/form.h"

namespace ui {

class FrmCancel : public platform::Form {
  public:
    FrmCancel();

    void Load() override;
    void Paint(const platform::DeviceContext& dc) override;
    void QueryUnload(platform::Bool16& cancel, std::int16_t unloadMode) override;
    void Click(const platform::ControlRef& control) override;

  private:
    void cmdCancel_Click();
};

// The program-wide reference to the progress window, empty outside a run.
extern std::unique_ptr<FrmCancel> frmCancel;

}  // namespace ui
