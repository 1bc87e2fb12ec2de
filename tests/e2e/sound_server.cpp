#include "tests/e2e/sound_server.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace e2e {
namespace {

// Whether something listens on the Unix socket at `path`.
bool Listening(const std::filesystem::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

std::string LastLines(const std::filesystem::path& file) {
  std::string text;
  for (const std::string& line : Lines(file)) text += "\n  " + line;
  return text;
}

}  // namespace

SoundServer::SoundServer(const std::string& program, const std::filesystem::path& folder)
    : folder_(folder) {
  if (program.empty()) {
    why_ = "pulseaudio is not installed (scripts/setup installs it)";
    return;
  }
  std::filesystem::create_directories(folder_ / "home");
  std::filesystem::create_directories(folder_ / "runtime");
  const std::filesystem::path socket = folder_ / "native";
  if (socket.native().size() >= sizeof(sockaddr_un::sun_path)) {
    why_ = "the socket's path is too long: " + socket.string();
    return;
  }
  address_ = "unix:" + socket.string();
  // -n: no default.pa, so nothing but these two modules; the null sink's clock is the
  // system's. Anonymous clients: no cookie to share. As root it warns and runs as a user would.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{
          program, "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
          "--log-target=stderr",
          std::string("--load=module-null-sink sink_name=") + kSink +
              " rate=44100 channels=2 norewinds=1",
          "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()},
      std::vector<std::string>{"HOME=" + (folder_ / "home").string(),
                               "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                               "XDG_CONFIG_HOME=" + (folder_ / "home").string(),
                               "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string(),
                               "PULSE_STATE_PATH=" + (folder_ / "home").string()},
      folder_, folder_ / "server.log");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Listening(socket)) {
      ready_ = true;
      return;
    }
    if (auto ending = process_->Wait(std::chrono::milliseconds(50))) {
      process_.reset();
      why_ = "pulseaudio ended with code " + std::to_string(ending->code) + ":" +
             LastLines(folder_ / "server.log");
      return;
    }
  }
  why_ = "pulseaudio did not open its socket within 10 s:" + LastLines(folder_ / "server.log");
}

SoundServer::~SoundServer() {
  if (!process_) return;
  process_->Signal(SIGTERM);
  process_->Wait(std::chrono::seconds(5));  // else the child's destructor kills it
}

std::vector<std::string> SoundServer::ClientEnvironment() const {
  return {"PULSE_SERVER=" + address_, "PULSE_SINK=" + std::string(kSink),
          "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string(), "PULSE_CLIENTCONFIG=/dev/null"};
}

}  // namespace e2e
