#include "tests/linux/support/FileManagers.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AXNames.h"
#include "platform/base/AXValue.h"
#include "platform/linux/GHandle.h"
#include "tests/linux/support/LinuxDesktopTest.h"

using namespace platform;

namespace tarnwick::testing {

namespace {

// A file manager's first start (its services, its first window) takes a while.
constexpr double kStartSeconds = 30.0;
// How long a paste may take to show its copy before it is taken as one that had nothing to paste.
constexpr double kPasteSeconds = 15.0;

std::string uriOf(const std::string& path) { return "file://" + path; }
std::string nameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Calls a method on the session bus; its reply (owned), or null with the error in `problem`.
GVariant* askSessionBus(const std::string& name, const std::string& path, const std::string& interface,
                        const std::string& method, GVariant* parameters, const GVariantType* replyType,
                        std::string* problem = nullptr) {
  GError* error = nullptr;
  lnx::ObjectHandle<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  GVariant* reply =
      bus ? g_dbus_connection_call_sync(bus.get(), name.c_str(), path.c_str(), interface.c_str(), method.c_str(),
                                        parameters, replyType, G_DBUS_CALL_FLAGS_NONE, 25000, nullptr, &error)
          : nullptr;
  if (!bus && parameters) g_variant_unref(g_variant_ref_sink(parameters));
  if (error) {
    if (problem) *problem = error->message;
    g_error_free(error);
  }
  return reply;
}

// A method call whose answer does not matter; false, as a test failure, when it fails.
bool callSessionBus(const std::string& name, const std::string& path, const std::string& interface,
                    const std::string& method, GVariant* parameters) {
  std::string problem;
  GVariant* reply = askSessionBus(name, path, interface, method, parameters, nullptr, &problem);
  if (!reply) ADD_FAILURE() << method << " on " << name << ": " << problem;
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

// A method call answering one boolean; false when it fails.
bool askSessionBusWhether(const std::string& name, const std::string& path, const std::string& interface,
                          const std::string& method, GVariant* parameters) {
  GVariant* reply = askSessionBus(name, path, interface, method, parameters, G_VARIANT_TYPE("(b)"));
  gboolean answer = false;
  if (reply) {
    g_variant_get(reply, "(b)", &answer);
    g_variant_unref(reply);
  }
  return answer;
}

bool nameHasOwner(const std::string& name) {
  return askSessionBusWhether("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                              g_variant_new("(s)", name.c_str()));
}

std::string accessibilityBusAddress() {
  GVariant* reply =
      askSessionBus("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, G_VARIANT_TYPE("(s)"));
  std::string address;
  if (reply) {
    const gchar* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    address = text;
    g_variant_unref(reply);
  }
  return address;
}

GVariant* stringList(const std::vector<std::string>& items) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
  for (const std::string& item : items) g_variant_builder_add(&list, "s", item.c_str());
  return g_variant_builder_end(&list);
}

// The URIs the clipboard holds now (its "text/uri-list", one per line), as xclip reads them
// from the X selection's owner; empty when it holds none.
std::string clipboardUris() {
  const char* argv[] = {"xclip", "-o", "-selection", "clipboard", "-t", "text/uri-list", nullptr};
  char* output = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &output,
                    nullptr, &status, &error)) {
    ADD_FAILURE() << "xclip: " << error->message << " (run tools/setup)";
    g_error_free(error);
    return {};
  }
  std::string uris = status == 0 && output ? output : "";
  g_free(output);
  return uris;
}

bool clipboardHolds(const std::string& uri) {
  std::istringstream lines(clipboardUris());
  for (std::string line; std::getline(lines, line);)
    if (line == uri || line == uri + "\r") return true;
  return false;
}

bool hasRole(Element* element, const char* role, const std::string& title) {
  return textOf(element, kAXRoleAttribute) == role && textOf(element, kAXTitleAttribute) == title;
}

// The application's top-level element (window, or a toolkit's untyped one) whose title
// `matches`; only the top level is read.
Ref<Element> topLevel(Element* application, const std::function<bool(const std::string& title)>& matches) {
  for (const Ref<Element>& child : elementsOf(application, kAXChildrenAttribute))
    if (matches(textOf(child.get(), kAXTitleAttribute))) return child;
  return nullptr;
}

Ref<Element> topLevelTitled(Element* application, const std::string& title) {
  return topLevel(application, [&](const std::string& candidate) { return candidate == title; });
}

Ref<Element> buttonIn(Element* root, const std::string& title) {
  return root ? findElement(root, [&](Element* element) { return hasRole(element, kAXButtonRole, title); }) : nullptr;
}

bool pressButtonOfCopy(RunningFileManager& running, const std::string& title) {
  Ref<Element> button = buttonIn(running.copyProgress().get(), title);
  return button && press(button.get());
}

// Presses `item` of the menu `menu` in the window titled `window`.
bool pressMenuItem(RunningFileManager& running, const std::string& window, const std::string& menu,
                   const std::string& item) {
  Ref<Element> menuItem;
  bool pressed = false;
  // Pressed again until it takes: a previous choice (Select All before Copy) makes the item
  // available a moment after it was made, and until then it offers nothing to press.
  running.runUntil(
      [&] {
        Ref<Element> application = running.application();
        Ref<Element> frame = topLevelTitled(application.get(), window);
        // Qt's menu bar holds menu items, each over a menu of its own.
        Ref<Element> itsMenu =
            frame ? findElement(frame.get(),
                                [&](Element* element) {
                                  return hasRole(element, "AXMenu", menu) || hasRole(element, "AXMenuItem", menu);
                                })
                  : nullptr;
        menuItem =
            itsMenu ? findElement(itsMenu.get(), [&](Element* element) { return hasRole(element, "AXMenuItem", item); })
                    : nullptr;
        return pressed = menuItem && press(menuItem.get());
      },
      kStartSeconds);
  EXPECT_TRUE(pressed) << "no " << menu << " > " << item << " to press in the window \"" << window << "\"";
  return pressed;
}

// GLib's sizes ("96.0 MiB" with GLib's binary units, "100.7 MB" with decimal ones), with a
// plain or no-break space before the unit.
std::string sizeText(double size, const char* unit) {
  char number[32];
  std::snprintf(number, sizeof number, "%.1f", size);
  std::string pattern = number;
  pattern.insert(pattern.find('.'), "\\");
  return pattern + "(?: |\xC2\xA0)" + unit;
}
std::string binarySize(int mebibytes) { return sizeText(mebibytes, "MiB"); }
std::string decimalSize(int mebibytes) { return sizeText(mebibytes * 1.048576, "MB"); }

std::string noBusName(pid_t) { return {}; }

// Waits for the process to end, handling the run loop meanwhile; its exit status, or -1.
int exitOf(ChildProcess& process, const RunUntil& runUntil) {
  int status = -1;
  runUntil([&] { return (status = process.waitForExit(0)) != -1; }, kStartSeconds);
  return status;
}

// A second caja hands the folder to the running one, which opens a window on it.
void openCajaWindow(RunningFileManager& running, const std::string& folder) {
  ChildProcess opener({"/usr/bin/caja", "--no-desktop", folder});
  EXPECT_EQ(exitOf(opener, running.runUntil), 0) << opener.output(true);
}
bool nothingToOpen(RunningFileManager&) { return true; }

// thunar: its D-Bus service's CopyInto, as its own "copy into" commands use, on its own
// display (none named: an X one or a Wayland one alike); the copy window
// "File Operation Progress" with a Stop button per job.
FileManager thunar() {
  return {
      "thunar",
      binarySize,
      true,
      [](const CopyRequest& copy) {
        return std::vector<std::string>{"thunar", copy.destination};
      },
      [](pid_t) { return std::string("org.xfce.FileManager"); },
      [](RunningFileManager&, const CopyRequest& copy) {
        return callSessionBus("org.xfce.FileManager", "/org/xfce/FileManager", "org.xfce.FileManager", "CopyInto",
                              g_variant_new("(s@assss)", copy.sourceFolder.c_str(), stringList({copy.source}),
                                            copy.destination.c_str(), "", ""));
      },
      [](Element* application) { return topLevelTitled(application, "File Operation Progress"); },
      nothingToOpen,
      [](RunningFileManager& running) { return pressButtonOfCopy(running, "Stop"); },
      "--quit",
  };
}

// nemo: org.Nemo.FileOperations.CopyURIs; a window whose title starts with the percentage
// ("45% Copying ...") and a Stop button.
FileManager nemo() {
  return {
      "nemo",
      decimalSize,
      true,
      [](const CopyRequest& copy) {
        return std::vector<std::string>{"nemo", copy.destination};
      },
      [](pid_t) { return std::string("org.Nemo"); },
      [](RunningFileManager&, const CopyRequest& copy) {
        return callSessionBus(
            "org.Nemo", "/org/Nemo", "org.Nemo.FileOperations", "CopyURIs",
            g_variant_new("(@ass)", stringList({uriOf(copy.source)}), uriOf(copy.destination).c_str()));
      },
      [](Element* application) {
        return topLevel(application,
                        [](const std::string& title) { return title.find("% Copying ") != std::string::npos; });
      },
      nothingToOpen,
      [](RunningFileManager& running) { return pressButtonOfCopy(running, "Stop"); },
      "--quit",
  };
}

// caja: no copy over D-Bus; its user selects the file (Edit > Select All: it is the only
// one) in the source's window, chooses Edit > Copy, and Edit > Paste in the destination's
// window. The copy window "File Operations" has a Cancel button per job.
FileManager caja() {
  return {
      "caja",
      decimalSize,
      true,
      [](const CopyRequest& copy) {
        return std::vector<std::string>{"caja", "--no-desktop", copy.sourceFolder};
      },
      noBusName,
      [](RunningFileManager& running, const CopyRequest& copy) {
        // caja was started on the first copy's source; another's is opened as the destination is.
        if (copy.sourceFolder != running.copy.sourceFolder) openCajaWindow(running, copy.sourceFolder);
        const std::string sourceWindow = nameOf(copy.sourceFolder);
        if (!pressMenuItem(running, sourceWindow, "Edit", "Select All") ||
            !pressMenuItem(running, sourceWindow, "Edit", "Copy"))
          return false;
        openCajaWindow(running, copy.destination);
        return pressMenuItem(running, nameOf(copy.destination), "Edit", "Paste");
      },
      [](Element* application) { return topLevelTitled(application, "File Operations"); },
      nothingToOpen,
      [](RunningFileManager& running) { return pressButtonOfCopy(running, "Cancel"); },
      "--quit",
  };
}

// dolphin: its main window's D-Bus actions, as its menus run them: open the source's folder
// (which holds only the source), Select All, Copy, open the destination, Paste. KIO's progress window (no Plasma job
// server here) is a top-level titled "Copying (25% of 96.0 MiB)" with a Cancel button. Only
// that window is searched: reading the whole tree of dolphin's main window crashes it.
FileManager dolphin() {
  return {
      "dolphin",
      binarySize,
      true,
      [](const CopyRequest& copy) {
        return std::vector<std::string>{"dolphin", copy.destination};
      },
      [](pid_t pid) { return "org.kde.dolphin-" + std::to_string(pid); },
      [](RunningFileManager& running, const CopyRequest& copy) {
        const std::string name = "org.kde.dolphin-" + std::to_string(running.pid());
        const char* window = "/dolphin/Dolphin_1";
        const char* mainWindow = "org.kde.dolphin.MainWindow";
        const std::string source = uriOf(copy.source);
        auto action = [&](const char* which) {
          return callSessionBus(name, window, "org.kde.KMainWindow", "activateAction", g_variant_new("(s)", which));
        };
        // Its actions act on the view in front, whose folder names the main window; a folder
        // opened in a tab of its own comes to the front a while after dolphin shows it.
        auto inFront = [&](const std::string& folder) {
          return running.runUntil(
              [&] {
                return topLevel(running.application().get(), [&](const std::string& title) {
                         return title == nameOf(folder) || title.rfind(nameOf(folder) + " ", 0) == 0;
                       }) != nullptr;
              },
              kStartSeconds);
        };
        auto copyingWindows = [&] {
          int count = 0;
          for (const Ref<Element>& child : elementsOf(running.application().get(), kAXChildrenAttribute))
            count += textOf(child.get(), kAXTitleAttribute).rfind("Copying", 0) == 0;
          return count;
        };
        // dolphin selects a file it opens a while after it shows it, and a busy dolphin runs
        // Select All and Copy on the view before it, so what Copy took is read back from the
        // clipboard: pasting the copy before's file would copy that one again.
        for (int attempt = 0; attempt < 3; ++attempt) {
          if (!callSessionBus(name, window, mainWindow, "openFiles",
                              g_variant_new("(@asb)", stringList({source}), false)) ||
              !running.runUntil(
                  [&] {
                    return askSessionBusWhether(name, window, mainWindow, "isItemVisibleInAnyView",
                                                g_variant_new("(s)", source.c_str()));
                  },
                  kStartSeconds) ||
              !inFront(copy.sourceFolder))
            return false;
          bool copied = false;
          for (int copying = 0; !copied && copying < 30; ++copying) {
            if (!action("edit_select_all") || !action("edit_copy")) return false;
            running.runUntil([] { return false; }, 0.5);
            copied = clipboardHolds(source);
          }
          if (!copied) {
            ADD_FAILURE() << "dolphin's Copy never took " << source << "; the clipboard holds: " << clipboardUris();
            return false;
          }
          const int copyingBefore = copyingWindows();
          if (!callSessionBus(name, window, mainWindow, "openDirectories",
                              g_variant_new("(@asb)", stringList({uriOf(copy.destination)}), false)) ||
              !inFront(copy.destination) || !action("edit_paste"))
            return false;
          // The paste makes its partial file at once, but a busy machine can hold it up for
          // seconds: only a paste that shows no copy of its own is given again, or the copy
          // runs twice.
          if (running.runUntil(
                  [&] {
                    return std::filesystem::exists(copy.destination + "/" + nameOf(copy.source)) ||
                           copyingWindows() > copyingBefore;
                  },
                  kPasteSeconds))
            return true;
        }
        return false;
      },
      [](Element* application) {
        return topLevel(application, [](const std::string& title) { return title.rfind("Copying", 0) == 0; });
      },
      nothingToOpen,
      [](RunningFileManager& running) { return pressButtonOfCopy(running, "Cancel"); },
      nullptr,
      true,
  };
}

// Puts the source on the clipboard as a file manager's Copy does ("x-special/gnome-copied-files",
// which GTK's and Qt's file managers of LXDE and LXQt both paste); xclip serves it until
// another takes the clipboard.
bool copyToClipboard(const CopyRequest& copy) {
  ChildProcess xclip({"/bin/sh", "-c",
                      "printf 'copy\\n%s' '" + uriOf(copy.source) +
                          "' | xclip -selection clipboard -t x-special/gnome-copied-files -i"});
  bool copied = xclip.waitForExit(kStartSeconds) == 0;
  EXPECT_TRUE(copied) << "xclip: " << xclip.output(true) << " (run tools/setup)";
  return copied;
}

// pcmanfm and pcmanfm-qt: started on the destination, the source copied to the clipboard, then
// Edit > Paste in the destination's window.
bool pasteIntoDestination(RunningFileManager& running, const CopyRequest& copy) {
  if (copy.destination != running.copy.destination) {
    // A second start hands the folder to the running one, which opens a window on it.
    ChildProcess opener({std::string("/usr/bin/") + running.kind.name, copy.destination});
    EXPECT_EQ(exitOf(opener, running.runUntil), 0) << opener.output(true);
  }
  return copyToClipboard(copy) && pressMenuItem(running, nameOf(copy.destination), "Edit", "Paste");
}

// pcmanfm: a dialog "Copying files" per copy, with a Stop button.
FileManager pcmanfm() {
  FileManager pcmanfm{
      "pcmanfm",
      binarySize,
      true,
      [](const CopyRequest& copy) {
        return std::vector<std::string>{"pcmanfm", copy.destination};
      },
      noBusName,
      pasteIntoDestination,
      [](Element* application) { return topLevelTitled(application, "Copying files"); },
      nothingToOpen,
      [](RunningFileManager& running) { return pressButtonOfCopy(running, "Stop"); },
      nullptr,
  };
  pcmanfm.usesGtk2 = true;
  pcmanfm.failuresUnfollowed =
      "not followed yet: pcmanfm keeps its copy window after a failure, retitled \"Finished\", with the error in "
      "its own text area";
  return pcmanfm;
}

// pcmanfm-qt: a dialog "Copy Files" with a Cancel button, hidden when the copy ends. Its status
// is the path of the file being copied, not a size.
FileManager pcmanfmQt() {
  FileManager pcmanfmQt{
      "pcmanfm-qt",
      [](int) { return std::string("/[^/]+$"); },
      true,
      [](const CopyRequest& copy) {
        return std::vector<std::string>{"pcmanfm-qt", copy.destination};
      },
      noBusName,
      pasteIntoDestination,
      [](Element* application) {
        Ref<Element> dialog = topLevelTitled(application, "Copy Files");
        Ref<Element> bar = dialog ? findElement(dialog.get(),
                                                [](Element* element) {
                                                  return textOf(element, kAXRoleAttribute) == kAXProgressIndicatorRole;
                                                })
                                  : nullptr;
        CGSize size{0, 0};
        Ref<Object> value = attribute(dialog.get(), kAXSizeAttribute);
        return bar && value && AXValueGetValue(value.get(), &size) && size.width > 0 ? dialog : nullptr;
      },
      nothingToOpen,
      [](RunningFileManager& running) { return pressButtonOfCopy(running, "Cancel"); },
      nullptr,
      true,
  };
  pcmanfmQt.noSpaceUnfollowed =
      "not followed yet: pcmanfm-qt does not refuse a copy too big for its destination, it copies until the "
      "destination is full";
  return pcmanfmQt;
}

// nautilus's "Show operations" button in its header bar, the one that opens the popover.
Ref<Element> operationsButton(Element* application) {
  return findElement(application, [](Element* element) {
    if (textOf(element, kAXRoleAttribute) != kAXButtonRole ||
        textOf(element, kAXDescriptionAttribute) != "Show operations")
      return false;
    Ref<Array> actions;
    return AXUIElementCopyActionNames(element, actions.InitializeInto()) == kAXErrorSuccess && actions &&
           !actions->items().empty();
  });
}

// The menu button that holds nautilus's pressable "Show operations" button and, while it is
// open, the operations popover.
Ref<Element> operationsMenuButton(Element* application) {
  Ref<Element> button = operationsButton(application);
  Ref<Object> menuButton = attribute(button.get(), kAXParentAttribute);
  return Ref<Element>::retain(as<Element>(menuButton.get()));
}

// The progress bar of nautilus's operations popover, there only while the popover is open.
Ref<Element> operationsProgressBar(Element* application) {
  Ref<Element> menuButton = operationsMenuButton(application);
  return menuButton ? findElement(menuButton.get(),
                                  [](Element* element) {
                                    return textOf(element, kAXRoleAttribute) == kAXProgressIndicatorRole;
                                  })
                    : nullptr;
}

// The cancel button beside the popover's progress bar, in the job's row.
Ref<Element> operationsCancelButton(Element* application) {
  Ref<Element> bar = operationsProgressBar(application);
  Ref<Object> row = attribute(bar.get(), kAXParentAttribute);
  return as<Element>(row.get())
             ? findElement(as<Element>(row.get()),
                           [](Element* element) { return textOf(element, kAXRoleAttribute) == kAXButtonRole; })
             : nullptr;
}

// What shows a running copy in nautilus: while the popover is open (the pressable button is
// then not alone under the menu button), its progress bar, as long as the job can still be
// cancelled (a finished or cancelled job's row stays); else the button, which has no width
// while nothing runs.
Ref<Element> operationsProgress(Element* application) {
  Ref<Element> menuButton = operationsMenuButton(application);
  if (!menuButton) return nullptr;
  if (elementsOf(menuButton.get(), kAXChildrenAttribute).size() > 1) {
    Ref<Element> cancel = operationsCancelButton(application);
    Ref<Object> enabled = attribute(cancel.get(), kAXEnabledAttribute);
    const Number* isEnabled = as<Number>(enabled.get());
    return isEnabled && isEnabled->boolValue() ? operationsProgressBar(application) : nullptr;
  }
  Ref<Element> button = operationsButton(application);
  CGSize size{0, 0};
  Ref<Object> value = attribute(button.get(), kAXSizeAttribute);
  return value && AXValueGetValue(value.get(), &size) && size.width > 0 ? button : nullptr;
}

// nautilus: org.gnome.Nautilus.FileOperations2.CopyURIs; no copy window: the header bar's
// "Show operations" button grows from nothing while a copy runs, its popover holds the
// progress bar and a cancel button beside it.
FileManager nautilus() {
  return {
      "nautilus",
      decimalSize,
      false,
      [](const CopyRequest& copy) {
        return std::vector<std::string>{"nautilus", copy.destination};
      },
      [](pid_t) { return std::string("org.gnome.Nautilus"); },
      [](RunningFileManager&, const CopyRequest& copy) {
        GVariantBuilder platformData;
        g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
        return callSessionBus("org.gnome.Nautilus", "/org/gnome/Nautilus/FileOperations2",
                              "org.gnome.Nautilus.FileOperations2", "CopyURIs",
                              g_variant_new("(@assa{sv})", stringList({uriOf(copy.source)}),
                                            uriOf(copy.destination).c_str(), &platformData));
      },
      operationsProgress,
      [](RunningFileManager& running) {
        Ref<Element> button = operationsButton(running.application().get());
        if (!button || !press(button.get())) return false;
        return running.runUntil([&] { return operationsProgressBar(running.application().get()) != nullptr; },
                                kStartSeconds);
      },
      [](RunningFileManager& running) {
        Ref<Element> button = operationsCancelButton(running.application().get());
        return button && press(button.get());
      },
      "-q",
  };
}

}  // namespace

const std::vector<FileManager>& fileManagers() {
  static const std::vector<FileManager> all{thunar(), nemo(), caja(), dolphin(), nautilus(), pcmanfm(), pcmanfmQt()};
  return all;
}

const FileManager& fileManagerNamed(const std::string& name) {
  for (const FileManager& fileManager : fileManagers())
    if (fileManager.name == name) return fileManager;
  ADD_FAILURE() << "no file manager " << name;
  return fileManagers().front();
}

std::string testNameOf(const FileManager& fileManager) {
  std::string name = fileManager.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

bool operationsPopoverOpen(Element* application) { return operationsProgressBar(application) != nullptr; }

bool toastShown(Element* application) {
  return findElement(application,
                     [](Element* element) { return textOf(element, kAXTitleAttribute) == "AdwToastWidget"; }) != nullptr;
}

std::vector<Ref<Element>> elementsOf(Element* element, const char* attributeName) {
  std::vector<Ref<Element>> elements;
  Ref<Object> value = attribute(element, attributeName);
  if (const Array* list = as<Array>(value.get()))
    for (const Ref<Object>& item : list->items())
      if (Element* child = as<Element>(item.get())) elements.push_back(Ref<Element>::retain(child));
  return elements;
}

Ref<Element> findElement(Element* root, const std::function<bool(Element*)>& match) {
  for (const Ref<Element>& child : elementsOf(root, kAXChildrenAttribute)) {
    if (match(child.get())) return child;
    if (Ref<Element> found = findElement(child.get(), match)) return found;
  }
  return nullptr;
}

bool press(Element* element) {
  AXError error = AXUIElementPerformAction(element, str(kAXPressAction));
  // GTK 2's menu items name their one action with an empty name.
  if (error == kAXErrorActionUnsupported) error = AXUIElementPerformAction(element, str(""));
  return error == kAXErrorSuccess;
}

RunningFileManager::RunningFileManager(const FileManager& kind, const CopyRequest& copy, const std::string& logFile,
                                       RunUntil runUntil)
    : kind(kind), copy(copy), runUntil(std::move(runUntil)), logFile_(logFile) {
  // Through a shell that gives way to it, so that its chatter goes to the log, not a pipe
  // nobody reads while it copies.
  std::string command = "exec";
  for (const std::string& word : kind.command(copy)) command += " '" + word + "'";
  command += " >'" + logFile + "' 2>&1";
  std::vector<std::string> environment;
  if (kind.usesGtk2) environment.push_back("GTK_MODULES=gail:atk-bridge");
  if (kind.usesQt) {
    // Qt's bridge, on its own, does not reach this session's accessibility bus when it is
    // asked for at the X server's root window: it is told the address as a session's
    // launcher tells it.
    environment.insert(environment.end(), {"QT_ACCESSIBILITY=1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                           "AT_SPI_BUS_ADDRESS=" + accessibilityBusAddress()});
  }
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command}, environment);
}

Ref<Element> RunningFileManager::application() const { return AXUIElementCreateApplication(pid()); }

bool RunningFileManager::ready() {
  const std::string busName = kind.busName(pid());
  return runUntil(
      [&] {
        return !elementsOf(application().get(), kAXWindowsAttribute).empty() &&
               (busName.empty() || nameHasOwner(busName));
      },
      kStartSeconds);
}

bool RunningFileManager::startCopy() { return startCopy(copy); }
bool RunningFileManager::startCopy(const CopyRequest& another) { return kind.startCopy(*this, another); }
Ref<Element> RunningFileManager::copyProgress() const { return kind.copyProgress(application().get()); }
bool RunningFileManager::openProgress() { return kind.openProgress(*this); }
bool RunningFileManager::cancel() { return kind.cancel(*this); }

bool RunningFileManager::quit() {
  if (kind.quitOption) {
    // What it answers does not matter (nautilus's answers 255 as it quits).
    ChildProcess quitter({std::string("/usr/bin/") + kind.name, kind.quitOption});
    exitOf(quitter, runUntil);
  } else {
    kill(pid(), SIGTERM);
  }
  return exitOf(*process_, runUntil) != -1;
}

std::string RunningFileManager::log() const {
  std::ifstream file(logFile_);
  std::stringstream text;
  text << "top level:";
  for (const Ref<Element>& child : elementsOf(application().get(), kAXChildrenAttribute))
    text << " \"" << textOf(child.get(), kAXTitleAttribute) << "\"";
  text << "\n" << file.rdbuf();
  return text.str();
}

std::vector<Ref<Element>> childrenOf(Element* element) { return elementsOf(element, kAXChildrenAttribute); }

}  // namespace tarnwick::testing
