#include "platform/linux/LinuxWorkspace.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <set>

#include "platform/base/RegularFile.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/FileManagerEntries.h"

namespace platform::lnx {

namespace {

constexpr int kIconSize = 48;
// The most of an icon file read: far more than any icon theme's largest picture.
constexpr std::size_t kMostIconFileBytes = 8 << 20;
constexpr std::string_view kDesktopEntryExtension = ".desktop";

// Older entries give a themed icon's name with its file's extension, which the theme's
// lookup does not expect.
std::string withoutImageExtension(std::string name) {
  for (std::string_view extension : {".png", ".xpm", ".svg", ".svgz"})
    if (name.ends_with(extension)) return name.substr(0, name.size() - extension.size());
  return name;
}

// What stands for the file: a desktop entry's own Icon (a name in the theme or a path), or
// the icon of the file's content type; null when there is none.
ObjectHandle<GIcon> copyIconOfFile(const std::string& path) {
  if (path.ends_with(kDesktopEntryExtension)) {
    KeyFileHandle entry = loadDesktopEntry(path);
    CharsHandle name(entry ? g_key_file_get_locale_string(entry.get(), kDesktopEntryGroup, G_KEY_FILE_DESKTOP_KEY_ICON,
                                                          nullptr, nullptr)
                           : nullptr);
    if (!name || !*name.get()) return {};
    if (g_path_is_absolute(name.get())) {
      // Read here, so that GTK decodes bytes and never opens a FIFO or a device that an entry names.
      std::string bytes, reason;
      if (readRegularFile(name.get(), kMostIconFileBytes, bytes, reason) != FileRead::Read) return {};
      GHandle<GBytes, g_bytes_unref> data(g_bytes_new(bytes.data(), bytes.size()));
      return ObjectHandle<GIcon>(g_bytes_icon_new(data.get()));
    }
    return ObjectHandle<GIcon>(g_themed_icon_new(withoutImageExtension(name.get()).c_str()));
  }
  ObjectHandle<GFile> file(g_file_new_for_path(path.c_str()));
  ObjectHandle<GFileInfo> info(
      g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  GIcon* icon = info ? g_file_info_get_icon(info.get()) : nullptr;
  return ObjectHandle<GIcon>(icon ? G_ICON(g_object_ref(icon)) : nullptr);
}

// `icon` from the desktop's icon theme as PNG bytes, or null when the theme has no such icon.
Ref<Data> copyIconImage(GIcon* icon) {
  // Without a display GTK has no theme of the user's; a theme of its own still finds the
  // installed icons.
  ObjectHandle<GtkIconTheme> ownTheme(gdk_screen_get_default() ? nullptr : gtk_icon_theme_new());
  GtkIconTheme* theme = ownTheme ? ownTheme.get() : gtk_icon_theme_get_default();
  ObjectHandle<GtkIconInfo> found(gtk_icon_theme_lookup_by_gicon(theme, icon, kIconSize, GTK_ICON_LOOKUP_FORCE_SIZE));
  ObjectHandle<GdkPixbuf> pixbuf(found ? gtk_icon_info_load_icon(found.get(), nullptr) : nullptr);
  CharsHandle bytes;
  gsize size = 0;
  if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf.get(), bytes.out(), &size, "png", nullptr, nullptr)) return nullptr;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.get());
  return Data::create(std::vector<std::uint8_t>(begin, begin + size));
}

}  // namespace

std::vector<RunningApplication> LinuxWorkspace::runningFileManagers() {
  // From /proc, not the accessibility bus: asking every application there costs each a request.
  const std::set<std::string> programs = fileManagerExecutables();
  std::vector<RunningApplication> found;
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (!programs.count(executableName(pid))) continue;
    if (std::optional<RunningApplication> described = describe(pid)) found.push_back(std::move(*described));
  }
  return found;
}

std::optional<RunningApplication> LinuxWorkspace::describe(pid_t pid) {
  std::string identifier = identifierOfProcess(pid, mapping_);
  if (identifier.empty() || !processExists(pid)) return std::nullopt;
  RunningApplication application;
  application.processIdentifier = pid;
  application.bundleIdentifier = String::create(identifier);
  application.localizedName = String::create(executableName(pid));
  return application;
}

std::vector<RunningApplication> LinuxWorkspace::runningApplicationsWithBundleIdentifier(
    const String* bundleIdentifier) {
  std::vector<RunningApplication> found;
  std::vector<Ref<AtspiElement>> applications;
  if (!bundleIdentifier || !remote_ || remote_->applications(&applications)) return found;
  for (const Ref<AtspiElement>& application : applications) {
    pid_t pid = -1;
    if (remote_->pidOf(application->busName(), &pid)) continue;
    std::optional<RunningApplication> described = describe(pid);
    if (described && described->bundleIdentifier->isEqualToString(bundleIdentifier))
      found.push_back(std::move(*described));
  }
  return found;
}

std::optional<RunningApplication> LinuxWorkspace::runningApplicationWithProcessIdentifier(pid_t pid) {
  return describe(pid);
}

Ref<Data> LinuxWorkspace::iconTIFFForFile(const String* path) {
  if (!path) return nullptr;
  ObjectHandle<GIcon> icon = copyIconOfFile(path->text());
  return icon ? copyIconImage(icon.get()) : nullptr;
}

}  // namespace platform::lnx
