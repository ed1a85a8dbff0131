#include "qw/uikit/termination.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace qw::uikit {

namespace {

volatile sig_atomic_t g_signal = 0;
int g_wake[2] = {-1, -1};

void on_termination_signal(int sig) {
  if (g_signal == 0) g_signal = sig;
  // Only write() is safe here: a thread of ours turns the byte into the
  // platform's quit, on whichever thread the signal came.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
  errno = saved;
}

void forward_to_quit() {
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(g_wake[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

}  // namespace

void watch_termination_signals() {
  static std::once_flag once;
  std::call_once(once, [] {
    // SDL's own handlers turn these signals into a quit that looks like a
    // closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (::pipe2(g_wake, O_CLOEXEC) != 0) return;
    std::thread(forward_to_quit).detach();
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep the other threads' reads going; the handler
    // steps aside after the first signal.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction before {};
      // A signal the program was started ignoring (nohup) stays ignored.
      if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
      ::sigaction(sig, &action, nullptr);
    }
  });
}

std::optional<int> termination_signal() {
  if (g_signal == 0) return std::nullopt;
  return static_cast<int>(g_signal);
}

}  // namespace qw::uikit
