// Times one start of a window program: from just before exec until its top-level window is
// mapped, and until the program has first drawn into it, then closes the window politely and
// waits for the program to end.
//
//   bench_startup_probe PROGRAM [ARGS...]
//   prints: map_ms=12.3 paint_ms=45.6 exit=0 cpu_ms=78.9
//
// cpu_ms is the processor time of the program from exec to its end, user and system (with a
// wrapper, the wrapper's and the children it waited for).
// The window is the first top-level window that carries a WM_CLASS (the window manager's frames
// do not) and gets mapped; "mapped" is when it is viewable, inside its frame. "Drawn" is the
// first DAMAGE report on it after that, past the server's own clearing of the newly shown
// window. PROGRAM may be a wrapper such as /usr/bin/time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kExitTimeout = std::chrono::seconds(10);

double Millis(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

bool HasClass(Display* display, Window window) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return false;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return true;
}

bool IsShown(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// A window may vanish between its event and our request; such errors are not ours to report.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Waits for the next event until the deadline; false on time-out.
bool NextEvent(Display* display, XEvent& event, Clock::time_point deadline) {
  while (XPending(display) == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, &event);
  return true;
}

void Close(Display* display, Window window) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &message);
  XFlush(display);
}

double Millis(const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; }

struct Exit {
  int code;
  double cpu_ms;
};

std::optional<Exit> WaitExit(pid_t child, Clock::time_point deadline) {
  int status = 0;
  rusage usage{};
  while (Clock::now() < deadline) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) {
      return Exit{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                  Millis(usage.ru_utime) + Millis(usage.ru_stime)};
    }
    usleep(2000);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "probe: cannot open the display\n");
    return 2;
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "probe: the X server has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, so that a wrapper's child goes with it on a kill
    execvp(argv[1], argv + 1);
    std::perror("probe: exec");
    _exit(127);
  }
  setpgid(child, child);  // also here: whichever of the two runs first

  std::set<Window> created;
  Window window = None;
  Damage damage = None;
  unsigned long armed_serial = 0;
  std::optional<Clock::time_point> mapped, painted;
  const auto deadline = start + kStartTimeout;

  // The window is on screen once it and its frame are mapped. The server clears it then, which
  // DAMAGE reports too; so empty the damage at that point and count only what comes after.
  auto check_shown = [&] {
    if (window == None || mapped || !IsShown(display, window)) return;
    mapped = Clock::now();
    armed_serial = NextRequest(display);
    XDamageSubtract(display, damage, None, None);
    XFlush(display);
  };
  auto on_mapped = [&](Window w) {
    if (window == None && HasClass(display, w)) {
      window = w;
      damage = XDamageCreate(display, w, XDamageReportNonEmpty);
    }
    check_shown();
  };

  XEvent event{};
  while (!painted && NextEvent(display, event, deadline)) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
        !event.xcreatewindow.override_redirect) {
      const Window w = event.xcreatewindow.window;
      created.insert(w);
      XSelectInput(display, w, StructureNotifyMask);
      // Mapped before we listened: take it as mapped now.
      if (IsShown(display, w)) on_mapped(w);
    } else if (event.type == MapNotify) {
      if (created.count(event.xmap.window) != 0) on_mapped(event.xmap.window);
      check_shown();  // a frame mapped around the window
    } else if (event.type == damage_event + XDamageNotify) {
      const auto& report = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (mapped && report.drawable == window && report.serial >= armed_serial) {
        painted = Clock::now();
      }
    }
  }

  if (!painted) {
    std::fprintf(stderr, "probe: no window %s within %lld s\n", mapped ? "drawn" : "mapped",
                 static_cast<long long>(kStartTimeout.count()));
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  Close(display, window);
  const auto end = WaitExit(child, Clock::now() + kExitTimeout);
  if (!end) {
    std::fprintf(stderr, "probe: the program did not end after its window was closed\n");
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
  }
  std::printf("map_ms=%.2f paint_ms=%.2f exit=%d cpu_ms=%.2f\n", Millis(start, *mapped),
              Millis(start, *painted), end->code, end->cpu_ms);
  XCloseDisplay(display);
  return 0;
}
