#pragma once
// The copy-window watcher started on a simulated desktop where file managers other than the
// simulated one run: each an application with an identifier and an element tree given as
// text, to which copy windows are added as the captured trees of the real ones.

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/AXNames.h"
#include "platform/sim/SimCatalogues.h"
#include "tests/support/SourceProfiles.h"
#include "tests/support/TestCatalogues.h"
#include "tests/support/WatcherDesktop.h"

struct WatchedFileManager : WatcherDesktop {
  WatchedFileManager() {
    sourceProfiles();
    speakTheTestsLanguages(catalogues);
  }

  // Starts an application with `windows` (tree text at window depth) already open.
  pid_t launch(const std::string& identifier, const std::string& windows = "") {
    return desktop.launch({identifier, identifier, "/usr/bin/" + identifier},
                          "AXApplication #app AXTitle=\"" + identifier + "\"\n" + windows);
  }
  void watch() {
    watcher.emplace();
    settle();
  }
  void at(double seconds) { desktop.runLoop().advance(seconds - desktop.clock().now()); }
  platform::Ref<platform::Element> application(pid_t pid) { return desktop.element(pid, "app"); }
  // Opens a window from tree text at window depth; returns it.
  platform::Ref<platform::Element> open(pid_t pid, const std::string& window) {
    return addBelow(application(pid).get(), window);
  }
  // Adds the elements of tree text at child depth ("++" for each child) below `parent`;
  // returns the first.
  platform::Ref<platform::Element> addBelow(platform::Element* parent, const std::string& children) {
    std::string tree;
    std::istringstream lines(children);
    for (std::string line; std::getline(lines, line);) tree += line.substr(line.rfind("++", 0) == 0 ? 2 : 0) + "\n";
    platform::Ref<platform::Element> added = desktop.addChildren(parent, tree);
    settle();
    return added;
  }

  // The parts of each job, as the driver of a file manager sees them (no request): each
  // progress bar and the first static text after it in document order, or the text
  // `textsBeforeBar` before it.
  struct Job {
    platform::Ref<platform::Element> bar;
    platform::Ref<platform::Element> status;
  };
  std::vector<Job> jobsOf(platform::Element* window, std::size_t textsBeforeBar = 0) {
    std::vector<Job> jobs;
    platform::Ref<platform::Element> bar;
    std::vector<platform::Ref<platform::Element>> texts;
    std::vector<platform::Ref<platform::Element>> pending = {platform::Ref<platform::Element>::retain(window)};
    while (!pending.empty()) {
      platform::Ref<platform::Element> element = std::move(pending.back());
      pending.pop_back();
      std::string role = desktop.roleOf(element.get());
      if (role == platform::kAXProgressIndicatorRole && textsBeforeBar > 0) {
        if (texts.size() >= textsBeforeBar) jobs.push_back({element, texts[texts.size() - textsBeforeBar]});
        texts.clear();
      } else if (role == platform::kAXProgressIndicatorRole) {
        bar = element;
      } else if (role == platform::kAXStaticTextRole && textsBeforeBar > 0) {
        texts.push_back(element);
      } else if (bar && role == platform::kAXStaticTextRole) {
        jobs.push_back({std::move(bar), element});
        bar.reset();
      }
      std::vector<platform::Ref<platform::Element>> children = desktop.children(element.get());
      for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
    }
    return jobs;
  }

  // "name: description [click data]" of each notification posted.
  std::vector<std::string> posted() const {
    std::vector<std::string> lines;
    for (const platform::GrowlNotification& posted : notifications.posted()) {
      const auto* context = platform::as<platform::Dictionary>(posted.clickContext.get());
      const auto* data = context ? platform::as<platform::String>(context->get("DATA")) : nullptr;
      lines.push_back(posted.notificationName->text() + ": " + posted.description->text() + " [" +
                      (data ? data->text() : "") + "]");
    }
    return lines;
  }

  // The file managers' catalogues, in the languages of the captured windows.
  platform::sim::SimCatalogues catalogues;
  std::optional<RunningWatcher> watcher;
};

// A captured copy window of a real file manager, as simulated-desktop tree text.
inline std::string capturedWindow(const std::string& name) {
  std::ifstream file(std::string(TARNWICK_TEST_DATA) + "/profiles/" + name + ".tree");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
