/*
 * Writes a bus configuration into the temporary folder, starts a dbus-daemon on it, and opens a
 * client connection to the address the daemon prints. If no line arrives in time, address and
 * connection both stay empty; if only the connecting fails, the address is still set.
 */
#include "tests/linux/support/PrivateBus.h"

#include <fstream>

#include "tests/linux/support/LinuxDesktopTest.h"

namespace tarnwick::testing {

PrivateBus::PrivateBus() {
  const std::string config = folder_.path() + "/bus.conf";
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << folder_.path()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{TARNWICK_DBUS_DAEMON, "--nofork", "--config-file=" + config, "--print-address=1"});
  // The newline ends the printed address, so waiting for it avoids cutting out half of one.
  if (!daemon_->waitForLine("\n", kDeadlineSeconds)) return;
  const std::string& printed = daemon_->output();
  address_ = printed.substr(0, printed.find('\n'));
  connection_.reset(
      g_dbus_connection_new_for_address_sync(address_.c_str(),
                                             GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                             nullptr, nullptr, nullptr));
  // With exit-on-close set, GIO would end this whole process when the daemon goes away first.
  if (connection_) g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
}

}  // namespace tarnwick::testing
