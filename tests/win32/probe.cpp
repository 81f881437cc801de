// Reads the running window from outside, as another program on the same desktop would, and
// prints what it found as one line of JSON (UTF-8).
//   probe state        the main window, its boxes, the focus and any error box of its process
//   probe icons EXE    the images of the program's icon: [[width, bits per pixel], ...]
//   probe set NAME TEXT ...   replaces the texts of the named boxes, as a paste would: past the
//                             key filter, into disabled boxes too
//   probe serve        reads these commands from its input, one a line, fields split by tabs,
//                      and "focus NAME" besides: the control gets the focus as SetFocus gives it
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Control IDs are 100 + the creation index in the window's layout.
const char* const kControlNames[] = {"Label1",  "Label2", "Label3", "Label4",  "Label5",
                                     "Label6",  "Label7", "Label8", "Label9",  "Edit1",
                                     "Edit2",   "Edit3",  "Edit4",  "Button1", "Edit5",
                                     "Button2", "Edit6",  "Edit7",  "Edit8"};
constexpr int kFirstId = 100;
constexpr int kControlCount = sizeof kControlNames / sizeof kControlNames[0];

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Another process's control: GetWindowText would not ask it, WM_GETTEXT does.
std::wstring Text(HWND window) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 2000, &got);
  text.resize(got);
  return text;
}

std::string ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return Utf8(name);
}

std::string ControlName(HWND form, HWND control) {
  if (!control) return "null";
  if (control == form) return Quote("Form1");
  if (GetParent(control) != form) return Quote("other:" + ClassOf(control));
  const int index = GetDlgCtrlID(control) - kFirstId;
  return index >= 0 && index < kControlCount ? Quote(kControlNames[index]) : Quote("unknown");
}

// The X window that wine made for a top-level window, for xdotool.
std::string XWindow(HWND window) {
  return std::to_string(reinterpret_cast<UINT_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

std::string Rect4(const RECT& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + "]";
}

struct Search {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM l) {
  auto* search = reinterpret_cast<Search*>(l);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && ClassOf(window) == "#32770" && IsWindowVisible(window))
    search->found.push_back(window);
  return TRUE;
}

std::string ErrorBox(DWORD process) {
  Search search{process, {}};
  EnumWindows(&CollectDialogs, reinterpret_cast<LPARAM>(&search));
  if (search.found.empty()) return "null";
  HWND box = search.found.front();
  // The message is the static control with ID 0xFFFF.
  HWND message = GetDlgItem(box, 0xFFFF);
  return "{\"caption\":" + Quote(Utf8(Text(box))) +
         ",\"text\":" + Quote(message ? Utf8(Text(message)) : std::string()) +
         ",\"owner_class\":" + Quote(ClassOf(GetWindow(box, GW_OWNER))) +
         ",\"xid\":" + XWindow(box) + "}";
}

int State() {
  HWND form = FindWindowW(L"TForm1", nullptr);
  if (!form) {
    std::puts("{\"form\":null}");
    return 0;
  }
  DWORD process = 0;
  const DWORD thread = GetWindowThreadProcessId(form, &process);
  RECT outer{}, client{};
  GetWindowRect(form, &outer);
  GetClientRect(form, &client);
  HWND owner = GetWindow(form, GW_OWNER);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(thread, &gui);
  std::string out = "{\"form\":{";
  out += "\"class\":" + Quote(ClassOf(form));
  out += ",\"caption\":" + Quote(Utf8(Text(form)));
  out += ",\"visible\":" + std::string(IsWindowVisible(form) ? "true" : "false");
  out += ",\"enabled\":" + std::string(IsWindowEnabled(form) ? "true" : "false");
  out += ",\"rect\":" + Rect4(outer) + ",\"client\":" + Rect4(client);
  out += ",\"style\":" + std::to_string(GetWindowLongW(form, GWL_STYLE));
  out += ",\"owner_class\":" + Quote(owner ? ClassOf(owner) : std::string());
  out += ",\"owner_caption\":" + Quote(owner ? Utf8(Text(owner)) : std::string());
  out += ",\"owner_visible\":" + std::string(owner && IsWindowVisible(owner) ? "true" : "false");
  out += ",\"xid\":" + XWindow(form) + "}";
  out += ",\"virtual_screen\":[" + std::to_string(GetSystemMetrics(SM_CXVIRTUALSCREEN)) + "," +
         std::to_string(GetSystemMetrics(SM_CYVIRTUALSCREEN)) + "]";
  out += ",\"focus\":" + ControlName(form, gui.hwndFocus);
  out += ",\"active\":" + std::string(gui.hwndActive == form ? "true" : "false");
  out += ",\"controls\":{";
  for (int i = 0; i < kControlCount; ++i) {
    HWND control = GetDlgItem(form, kFirstId + i);
    if (i) out += ",";
    out += Quote(kControlNames[i]) + ":";
    if (!control) {
      out += "null";
      continue;
    }
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    const std::string kind = ClassOf(control);
    out += "{\"class\":" + Quote(kind) +
           ",\"enabled\":" + (IsWindowEnabled(control) ? "true" : "false") +
           ",\"rect\":" + Rect4(r);
    // Every question crosses to the other process: only the boxes and buttons are asked more.
    if (lstrcmpiA(kind.c_str(), "Static") != 0) out += ",\"text\":" + Quote(Utf8(Text(control)));
    if (lstrcmpiA(kind.c_str(), "Edit") == 0) {
      DWORD_PTR selection = 0;
      SendMessageTimeoutW(control, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &selection);
      out += ",\"selection\":[" + std::to_string(LOWORD(selection)) + "," +
             std::to_string(HIWORD(selection)) + "]";
    }
    out += "}";
  }
  out += "},\"error_box\":" + ErrorBox(process) + "}";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Box names and texts in pairs.
int SetTexts(const std::vector<std::wstring>& pairs) {
  HWND form = FindWindowW(L"TForm1", nullptr);
  if (!form || pairs.size() % 2) return 2;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    int index = 0;
    while (index < kControlCount && Utf8(pairs[i]) != kControlNames[index]) ++index;
    HWND control = index < kControlCount ? GetDlgItem(form, kFirstId + index) : nullptr;
    DWORD_PTR result = 0;
    // The system carries the text of WM_SETTEXT over to the other process.
    if (!control ||
        !SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pairs[i + 1].c_str()),
                             SMTO_ABORTIFHUNG, 2000, &result))
      return 3;
  }
  std::puts("{}");
  return 0;
}

// Gives the focus to a control of the window's thread, which the system allows a thread that
// shares its input state.
int Focus(const std::wstring& name) {
  HWND form = FindWindowW(L"TForm1", nullptr);
  if (!form) return 2;
  int index = 0;
  while (index < kControlCount && Utf8(name) != kControlNames[index]) ++index;
  HWND control = index < kControlCount ? GetDlgItem(form, kFirstId + index) : nullptr;
  if (!control) return 3;
  const DWORD own = GetCurrentThreadId(), target = GetWindowThreadProcessId(form, nullptr);
  if (!AttachThreadInput(own, target, TRUE)) return 4;
  const bool moved = SetFocus(control) != nullptr || GetFocus() == control;
  AttachThreadInput(own, target, FALSE);
  if (!moved) return 5;
  std::puts("{}");
  return 0;
}

// One command a line, its fields split by tabs, one line of JSON for each: a test that asks many
// times does not pay for starting a wine process each time.
int Serve() {
  std::string line;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    std::vector<std::wstring> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(Wide(line.substr(start, tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    line.clear();
    int status = 64;
    if (fields[0] == L"state") status = State();
    if (fields[0] == L"set") status = SetTexts({fields.begin() + 1, fields.end()});
    if (fields[0] == L"focus" && fields.size() == 2) status = Focus(fields[1]);
    if (status != 0) std::printf("{\"failed\":%d}\n", status);
    std::fflush(stdout);
  }
  return 0;
}

#pragma pack(push, 2)
struct IconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

int Icons(const wchar_t* path) {
  HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 2;
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  if (!group) return 3;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
  const WORD count = *reinterpret_cast<const WORD*>(data + 4);
  const auto* entries = reinterpret_cast<const IconEntry*>(data + 6);
  std::string out = "[";
  for (WORD i = 0; i < count; ++i) {
    if (i) out += ",";
    out += "[" + std::to_string(entries[i].width) + "," + std::to_string(entries[i].bits) + "]";
  }
  out += "]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"state") return State();
  if (command == L"icons" && argc > 2) return Icons(argv[2]);
  if (command == L"set") return SetTexts({argv + 2, argv + argc});
  if (command == L"serve") return Serve();
  std::fputs("usage: probe state | icons EXE | set NAME TEXT ... | serve\n", stderr);
  return 64;
}
