#pragma once
// The viewer's loudness, as the mute and volume keys set it: ten steps of 10% and a mute that
// keeps the step to go back to. What it gives the sound kit is SetLoudness's percent.
#include <string>

namespace host {

class ViewerLoudness {
 public:
  void ToggleMute() { muted_ = !muted_; }
  // A step down or up (0% to 100%); either also ends a mute.
  void Down();
  void Up();
  // What the output plays at: 0 while muted.
  int Percent() const { return muted_ ? 0 : percent_; }
  // What the status line says of it: "muted", "volume 70%".
  std::string Text() const;

 private:
  static constexpr int kStep = 10;
  int percent_ = 100;
  bool muted_ = false;
};

// Where Left goes from `position`, shown for `into` of it: back to its start when more than a
// second in, as players do, else to the previous position's (0 stays 0).
int PreviousTarget(int position, double seconds_into);

}  // namespace host
