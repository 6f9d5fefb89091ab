#pragma once

#include <cstdint>

namespace core {

struct Context;

// The progress box as the steps see it: whether it is to be refreshed, and a new count to show.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual bool Refresh() const = 0;
  virtual void Show(int32_t count) = 0;
};

// A tick: counts only while progress is refreshed and the run is verbose; shows every step-th.
void ShowProgress(Context& run, Progress& p, int32_t step);
// Whether ticks count at all: the steps then keep to the order in which the box shows them.
bool Counting(const Context& run, const Progress& p);

// The placement's trace; the engine decides when a line is due, the listener words it and names
// the one school whose every admission it follows.
class Trace {
 public:
  virtual ~Trace() = default;
  virtual int32_t TracedSchool() const = 0;
  virtual void Evicting(int32_t sid, int32_t evicted) = 0;
  virtual void ExtraAdding(int32_t sid, uint16_t school) = 0;
  virtual void Admitted(uint16_t school, uint16_t score, int32_t sid, int32_t count,
                        uint16_t seats) = 0;
};

// For runs nobody watches: no progress box, no trace.
class Silent final : public Progress, public Trace {
 public:
  bool Refresh() const override { return false; }
  void Show(int32_t) override {}
  int32_t TracedSchool() const override { return 0; }
  void Evicting(int32_t, int32_t) override {}
  void ExtraAdding(int32_t, uint16_t) override {}
  void Admitted(uint16_t, uint16_t, int32_t, int32_t, uint16_t) override {}
};

}  // namespace core
