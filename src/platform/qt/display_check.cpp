/*
 * Decides whether the window system Qt will pick looks reachable, from environment variables, the
 * Wayland socket file and, for the connecting probe, a real X connection. DisplayProblem splits
 * QT_QPA_PLATFORM into its fallback entries and asks ProblemWith about each platform name: the
 * first reachable entry ends the search with no problem, else the first entry's message is
 * returned. Without QT_QPA_PLATFORM it checks X11, and a Wayland session with a reachable socket
 * excuses a failing X check. Only ProblemWith opens an X connection, through a libxcb loaded at
 * run time.
 */
#include "platform/qt/display_check.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace payout::platform::qt {
namespace {

// An unset variable and an empty one both give an empty view, so callers treat them alike.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// Through the same library the X11 platform plugin uses, loaded here so that the program does
// not link against it.
bool CanConnectToX() {
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto has_error = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool ok = false;
  if (connect && has_error && disconnect) {
    // A null name makes xcb read DISPLAY; a failed connect still returns an object that has_error
    // flags, so it is disconnected too.
    void* connection = connect(nullptr, nullptr);
    ok = connection && has_error(connection) == 0;
    if (connection) disconnect(connection);
  }
  dlclose(xcb);
  return ok;
}

bool WaylandSocketExists() {
  const std::string_view display = Env("WAYLAND_DISPLAY");
  if (display.empty()) return false;
  std::string path(display);
  // A relative name lives in the runtime directory: "wayland-0" with runtime "/run/user/5" gives
  // "/run/user/5/wayland-0".
  if (path.front() != '/') {
    const std::string_view runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = std::string(runtime) + "/" + path;
  }
  struct stat info {};
  // A path that exists but is not a socket counts as no display.
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::optional<std::string> ProblemWith(std::string_view platform, DisplayProbe probe) {
  if (platform == "xcb") {
    const std::string_view display = Env("DISPLAY");
    if (display.empty()) return "Cannot open a window: no display (DISPLAY is not set)";
    if (probe == DisplayProbe::kWithoutConnecting || CanConnectToX()) return std::nullopt;
    return "Cannot open a window: cannot connect to the X display " + std::string(display);
  }
  if (platform.starts_with("wayland")) {
    if (WaylandSocketExists()) return std::nullopt;
    return std::string("Cannot open a window: cannot connect to the Wayland display");
  }
  // offscreen, minimal, vnc, eglfs, linuxfb ...: no connection to check; Qt reports a missing
  // plugin itself.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DisplayProblem(DisplayProbe probe) {
  std::string_view requested = Env("QT_QPA_PLATFORM");
  if (!requested.empty()) {
    // "name:options;fallback": Qt tries the names in turn.
    std::optional<std::string> first_problem;
    while (!requested.empty()) {
      const std::size_t end = requested.find(';');
      std::string_view entry = requested.substr(0, end);
      // Options after ':' are dropped: "wayland:opt;xcb" checks "wayland", then "xcb".
      entry = entry.substr(0, entry.find(':'));
      auto problem = ProblemWith(entry, probe);
      if (!problem) return std::nullopt;
      if (!first_problem) first_problem = std::move(problem);
      // With no ';' left this was the last entry; a trailing ';' leaves an empty view, which ends
      // the loop.
      requested = end == std::string_view::npos ? std::string_view() : requested.substr(end + 1);
    }
    return first_problem;
  }
  auto problem = ProblemWith("xcb", probe);
  if (problem && Env("XDG_SESSION_TYPE") == "wayland" && WaylandSocketExists()) return std::nullopt;
  return problem;
}

}  // namespace payout::platform::qt
