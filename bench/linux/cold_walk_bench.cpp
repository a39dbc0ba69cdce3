// Walks of real file managers on a folder of 2,000 files in list view, each walk a process of
// its own started cold, in one desktop session (run it inside tools/desktop-session):
// `tarnwick-inspect --json tree APP` next to the walk other tools make through libatspi
// (libatspi_walk: role, name and states of every element). For each walk it prints the wall
// time, the walker's CPU and peak RSS, the CPU the application and the bus daemon spent
// meanwhile, the requests the walker sent, and the messages that passed the bus daemon to and
// from the application; the rest went over the application's own connection. The floor is the
// application's own CPU during tarnwick's walk: no walk of it can be faster. Rounds rotate the
// order; the figures are their means.
//   cold_walk_bench [--rounds N] [--files N] [APP...]   (1 round, 2,000 files, thunar dolphin)

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Walk {
  double wall = 0, walker = 0, application = 0, daemon = 0, rssMiB = 0, requests = 0, elements = 0;
  // Of one further walk each, counted apart.
  double busMessages = 0, directMessages = 0;
  Walk& operator+=(const Walk& other) {
    wall += other.wall, walker += other.walker, application += other.application, daemon += other.daemon;
    rssMiB += other.rssMiB, requests += other.requests, elements += other.elements;
    return *this;
  }
  Walk over(int rounds) const {
    double n = rounds;
    return {wall / n, walker / n, application / n, daemon / n, rssMiB / n, requests / n, elements / n};
  }
};

// User and system CPU of a process and all its threads.
double cpuOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int index = 3; fields >> field && index <= 15; ++index)
    if (index >= 14) ticks += std::stod(field);
  return ticks / double(sysconf(_SC_CLK_TCK));
}

// Of the bus daemon, unless another destination and path are given.
GVariant* ask(GDBusConnection* bus, const char* interface, const char* method, GVariant* parameters, const char* type,
              const char* destination = "org.freedesktop.DBus", const char* path = "/org/freedesktop/DBus") {
  return g_dbus_connection_call_sync(bus, destination, path, interface, method, parameters, G_VARIANT_TYPE(type),
                                     G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

pid_t pidOf(GDBusConnection* bus, const char* name) {
  GVariant* reply = ask(bus, "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                        g_variant_new("(s)", name), "(u)");
  if (!reply) return 0;
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return pid_t(pid);
}

// The application's unique name once it is on the bus, else empty.
std::string nameOf(GDBusConnection* bus, pid_t pid) {
  for (int attempt = 0; attempt < 300; ++attempt) {
    GVariant* reply = ask(bus, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))",
                          "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root");
    std::string found;
    if (reply) {
      GVariantIter* children = nullptr;
      const char* name = nullptr;
      g_variant_get(reply, "(a(so))", &children);
      while (found.empty() && g_variant_iter_next(children, "(&s&o)", &name, nullptr))
        if (pidOf(bus, name) == pid) found = name;
      g_variant_iter_free(children);
      g_variant_unref(reply);
    }
    if (!found.empty()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// What a process writes, kept in a file of no name.
class Captured {
 public:
  Captured() {
    char path[] = "/tmp/cold-walk-output.XXXXXX";
    fd = mkstemp(path);
    unlink(path);
  }
  ~Captured() { close(fd); }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;
  std::string text() const {
    std::string text(size_t(lseek(fd, 0, SEEK_END)), '\0');
    if (pread(fd, text.data(), text.size(), 0) != ssize_t(text.size())) text.clear();
    return text;
  }
  int fd;
};

// Its output and errors apart (to nothing where none is given): lines written to both at
// once would be cut into each other.
pid_t start(const std::vector<std::string>& command, const Captured* output = nullptr,
            const Captured* errors = nullptr) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int nothing = open("/dev/null", O_RDWR);
  dup2(output ? output->fd : nothing, 1);
  dup2(errors ? errors->fd : nothing, 2);
  std::vector<char*> arguments;
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  execvp(arguments[0], arguments.data());
  _exit(127);
}

// Counts the messages that pass the bus daemon to or from an application, and the requests
// sent to it there, with dbus-monitor: the daemon copies each message to the monitor, which
// costs the daemon too, so walks are counted apart from the timed ones.
class BusMonitor {
 public:
  BusMonitor(const char* address, std::string application) : application_(std::move(application)) {
    monitor_ = start({"dbus-monitor", "--address", address, "--profile"}, &output_);
    // Monitoring from its first message on: the daemon's own greeting.
    for (int wait = 0; wait < 100 && output_.text().find("NameLost") == std::string::npos; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Stops counting; the messages, and the requests among them (tarnwick's pings, which keep
  // events before answers, are no reads).
  void stop(double* messages, double* requests) {
    // The last messages reach the monitor after the walker ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(monitor_, SIGTERM);
    waitpid(monitor_, nullptr, 0);
    *messages = *requests = 0;
    std::istringstream lines(output_.text());
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream words(line);
      for (std::string word; std::getline(words, word, '\t');) fields.push_back(word);
      if (fields.size() < 5 || (fields[3] != application_ && fields[4] != application_)) continue;
      ++*messages;
      if (fields[0] == "mc" && fields[4] == application_ && line.find("org.freedesktop.DBus.Peer") == std::string::npos)
        ++*requests;
    }
  }

 private:
  std::string application_;
  Captured output_;
  pid_t monitor_;
};

// One walk by a cold process. libatspi_walk tells its elements and requests; tarnwick-inspect
// prints a line per element, and its requests with --stats.
Walk walk(const std::vector<std::string>& command, pid_t application, pid_t daemon) {
  Captured output, errors;
  double applicationBefore = cpuOf(application), daemonBefore = cpuOf(daemon);
  auto began = std::chrono::steady_clock::now();
  pid_t walker = start(command, &output, &errors);
  int status = 0;
  rusage used{};
  wait4(walker, &status, 0, &used);
  Walk made;
  made.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  made.walker = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  made.rssMiB = double(used.ru_maxrss) / 1024;
  made.application = cpuOf(application) - applicationBefore;
  made.daemon = cpuOf(daemon) - daemonBefore;
  std::string text = output.text();
  if (std::size_t told = text.rfind("elements "); told != std::string::npos) {
    std::sscanf(text.c_str() + told, "elements %lf requests %lf", &made.elements, &made.requests);
    return made;
  }
  for (std::size_t at = 0; (at = text.find("\"kind\":\"element\"", at)) != std::string::npos; ++at) ++made.elements;
  std::string stats = errors.text();
  if (std::size_t told = stats.rfind("requests: "); told != std::string::npos)
    std::sscanf(stats.c_str() + told, "requests: %lf", &made.requests);
  return made;
}

void print(const char* who, const Walk& walk) {
  std::printf("  %-9s %7.2f %8.2f %8.2f %8.2f %8.2f %7.1f %9.0f %9.0f %9.0f %9.0f\n", who, walk.wall, walk.walker,
              walk.application, walk.daemon, walk.walker + walk.application + walk.daemon, walk.rssMiB,
              walk.elements, walk.requests, walk.busMessages, walk.directMessages);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 1, files = 2000;
  std::vector<std::string> applications;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if ((word == "--rounds" || word == "--files") && i + 1 < argc)
      (word == "--rounds" ? rounds : files) = std::max(1, std::atoi(argv[++i]));
    else
      applications.push_back(word);
  }
  if (applications.empty()) applications = {"thunar", "dolphin"};
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GVariant* address = session ? g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                            "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr)
                              : nullptr;
  if (!config || !data || !address) {
    std::fprintf(stderr, "cold_walk_bench: no private desktop (run it inside tools/desktop-session)\n");
    return 1;
  }
  const char* busAddress = nullptr;
  g_variant_get(address, "(&s)", &busAddress);
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      busAddress, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  pid_t daemon = bus ? pidOf(bus, "org.freedesktop.DBus") : 0;
  if (!daemon) return 1;

  // The folder, shown in list view: thunar's and dolphin's settings of this private desktop.
  std::string folder = std::string(data) + "/cold-walk-files";
  g_mkdir_with_parents(folder.c_str(), 0700);
  for (int i = 0; i < files; ++i) std::ofstream(folder + "/file" + std::to_string(i) + ".txt");
  std::string xfconf = std::string(config) + "/xfce4/xfconf/xfce-perchannel-xml";
  g_mkdir_with_parents(xfconf.c_str(), 0700);
  std::ofstream(xfconf + "/thunar.xml") << "<?xml version=\"1.0\"?>\n<channel name=\"thunar\" version=\"1.0\">\n"
                                           "  <property name=\"last-view\" type=\"string\" value=\"ThunarDetailsView\"/>\n"
                                           "</channel>\n";
  std::string views = std::string(data) + "/dolphin/view_properties/global";
  g_mkdir_with_parents(views.c_str(), 0700);
  std::ofstream(views + "/.directory") << "[Dolphin]\nViewMode=1\nVersion=4\n";
  std::ofstream(std::string(config) + "/dolphinrc") << "[General]\nGlobalViewProps=true\n";

  std::printf("%d files in list view, %d round(s), means; CPU in s, RSS in MiB\n", files, rounds);
  for (const std::string& application : applications) {
    pid_t pid = start({application, folder});
    std::string name = nameOf(bus, pid);
    if (name.empty()) {
      std::printf("%s: not on the accessibility bus, skipped\n", application.c_str());
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      continue;
    }
    std::vector<std::string> tarnwick{TARNWICK_INSPECT, "--stats", "--json", "tree", application};
    std::vector<std::string> libatspi{LIBATSPI_WALK, application};
    // The application makes its accessible objects at the first walk, and shows its rows a
    // while after it is on the bus: the walks counted come after a first one, before the timed ones.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    walk(libatspi, pid, daemon);
    Walk ours, theirs, oursCounted, theirsCounted;
    for (Walk* counted : {&oursCounted, &theirsCounted}) {
      BusMonitor monitor(busAddress, name);
      *counted = walk(counted == &oursCounted ? tarnwick : libatspi, pid, daemon);
      double requests = 0;
      monitor.stop(&counted->busMessages, &requests);
      counted->directMessages = 2 * (counted->requests - requests);
    }
    for (int round = 0; round < rounds; ++round) {
      bool oursFirst = round % 2 == 0;
      Walk first = walk(oursFirst ? tarnwick : libatspi, pid, daemon);
      Walk second = walk(oursFirst ? libatspi : tarnwick, pid, daemon);
      ours += oursFirst ? first : second;
      theirs += oursFirst ? second : first;
    }
    ours = ours.over(rounds);
    theirs = theirs.over(rounds);
    ours.busMessages = oursCounted.busMessages, ours.directMessages = oursCounted.directMessages;
    theirs.busMessages = theirsCounted.busMessages, theirs.directMessages = theirsCounted.directMessages;
    if (oursCounted.elements != ours.elements || theirsCounted.elements != theirs.elements)
      std::printf("  (the elements changed between the counted and the timed walks)\n");
    std::printf("%s\n  %-9s %7s %8s %8s %8s %8s %7s %9s %9s %9s %9s\n", application.c_str(), "walk", "wall s",
                "walker", "app", "daemon", "total", "RSS", "elements", "requests", "bus msgs", "direct");
    print("tarnwick", ours);
    print("libatspi", theirs);
    std::printf("  libatspi's wall / tarnwick's %.2f; tarnwick's wall / floor (the app's CPU) %.2f; walker CPU %.2f, "
                "total CPU %.2f, RSS %.2f of libatspi's\n",
                theirs.wall / ours.wall, ours.wall / ours.application, ours.walker / theirs.walker,
                (ours.walker + ours.application + ours.daemon) / (theirs.walker + theirs.application + theirs.daemon),
                ours.rssMiB / theirs.rssMiB);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  g_object_unref(bus);
  g_variant_unref(address);
  g_object_unref(session);
  return 0;
}
