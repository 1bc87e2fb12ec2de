#pragma once
// The page's clock as a test has it, and a session run on it as the page runs one.
#include <functional>
#include <memory>

#include "host/session/clocked_session.h"

namespace session_test {

// The page's clock as a test has it: time moves as in virtual time, and every sleep first runs
// `between_sleeps`, as the page's event loop runs its commands while the program sleeps. While
// paused a sleep naps, and time stands still.
class PageClock final : public host::HostClock {
 public:
  PageClock(platform::Ticks from, std::function<void()>* between_sleeps, int* naps)
      : now_(from), between_sleeps_(between_sleeps), naps_(naps) {}
  platform::Ticks Now() const override { return now_; }
  void Spend(platform::Ticks cost) override { now_ += cost; }
  void SleepUntil(platform::Ticks t) override {
    while (!interrupted_) {
      if (*between_sleeps_) (*between_sleeps_)();
      if (interrupted_) return;
      if (!paused_) {
        if (t > now_) now_ = t;
        return;
      }
      ++*naps_;
    }
  }
  void Interrupt() override { interrupted_ = true; }
  bool IsVirtual() const override { return false; }
  void Pause() override { paused_ = true; }
  void Resume() override { paused_ = false; }

 private:
  platform::Ticks now_;
  std::function<void()>* between_sleeps_;
  int* naps_;
  bool paused_ = false;
  bool interrupted_ = false;
};

// A session as the page runs it, on its clock: a real-time run.
struct PageRun {
  explicit PageRun(host::SessionSettings settings = {})
      : session(std::move(settings), [this](platform::Ticks from) {
          return std::make_unique<PageClock>(from, &between_sleeps, &naps);
        }) {}
  std::function<void()> between_sleeps;
  int naps = 0;
  host::ClockedSession session;
};

}  // namespace session_test
