#pragma once
// A PulseAudio server of the check's own: started as whoever runs the check (root included),
// with its runtime, state and home folders in a folder of the check's, no configuration files
// read, and a null sink that plays in real time to nobody, its monitor open for recording.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

namespace e2e {

class SoundServer {
 public:
  static constexpr const char* kSink = "rig";
  static constexpr const char* kMonitor = "rig.monitor";

  // Starts `program` (pulseaudio) and waits until it takes clients.
  SoundServer(const std::string& program, const std::filesystem::path& folder);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }          // why it is not ready
  const std::string& Address() const { return address_; }  // for PULSE_SERVER
  // What a client needs in its environment to find this server and no other.
  std::vector<std::string> ClientEnvironment() const;

 private:
  std::filesystem::path folder_;
  std::string address_;
  std::unique_ptr<ChildProcess> process_;
  bool ready_ = false;
  std::string why_;
};

}  // namespace e2e
