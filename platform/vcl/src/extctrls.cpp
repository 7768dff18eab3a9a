/*
 * Implements TTimer on top of window-manager timers. Every change of interval, enabled state or
 * handler goes through Update, which kills any running timer and starts a new one only when all
 * three allow it. A shared map from timer id to TTimer lets the static TimerProc find the object,
 * and a missing entry means the tick was queued before the timer was stopped or freed.
 */
#include "platform/vcl/extctrls.h"

#include "platform/vcl/forms.h"
#include "vcl_state.h"

#include <map>

namespace {
std::map<UINT_PTR, TTimer*>& RunningTimers() { return TheVclState().timers; }
} // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer()
{
    enabled_ = false;
    Update();
}

void TTimer::SetInterval(uint32_t ms)
{
    interval_ = ms;
    Update();
}

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    Update();
}

void TTimer::SetOnTimer(std::function<void()> handler)
{
    onTimer_ = std::move(handler);
    Update();
}

void TTimer::Update()
{
    // Each change restarts from scratch, so a new interval counts from now.
    if (id_) {
        KillTimer(nullptr, id_);
        RunningTimers().erase(id_);
        id_ = 0;
    }
    if (!enabled_ || interval_ == 0 || !onTimer_)
        return;
    // A released form is waiting to be destroyed, so its timers stay off even if a handler enables
    // them again.
    if (TForm* form = OwningForm(); form && form->Released())
        return;
    id_ = SetTimer(nullptr, 0, interval_, &TTimer::TimerProc);
    if (id_)
        RunningTimers()[id_] = this;
}

void TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = RunningTimers().find(id);
    if (it == RunningTimers().end())
        return; // freed or switched off since the tick was queued
    TTimer* timer = it->second;
    // Counts the tick as a handler of the timer's form, so a form released by this handler is
    // destroyed only after the handler returns.
    TForm::HandlerScope scope(timer->OwningForm());
    // A copy: the handler may free its own timer.
    std::function<void()> handler = timer->onTimer_;
    try {
        handler();
    } catch (const std::exception& e) {
        Application->HandleException(e);
    }
}
