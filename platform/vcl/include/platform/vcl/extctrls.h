// The timer component.
#pragma once

#include "platform/vcl/controls.h"

#include <cstdint>
#include <functional>

// Calls OnTimer every Interval ms while Enabled, from the message loop. A new Interval or Enabled
// starts the period afresh; the handler may switch, change or free its own timer. A timer whose
// form was released stops.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    void SetOnTimer(std::function<void()> handler);
    bool Running() const { return id_ != 0; }

private:
    static void TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    void Update();

    uint32_t interval_ = 1000;
    bool enabled_ = true;
    std::function<void()> onTimer_;
    UINT_PTR id_ = 0;
};
