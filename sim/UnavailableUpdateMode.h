#pragma once

#include "sim/UpdateModeService.h"

/// Stands in until the simulator serves update mode: the request is logged and ignored.
class UnavailableUpdateMode : public UpdateModeService
{
    Q_OBJECT
public:
    using UpdateModeService::UpdateModeService;

    bool isAvailable() const override { return false; }
    void begin() override;
};
