// Linked into every fuzz target of the Linux readers.

#include <glib.h>

// A reader that misuses GLib (a wrong type, a null where none may be) makes GLib complain
// and go on; here that ends the run like a crash. GLib's warnings are its own business (its
// key-file parser warns of a GError set twice on a value such as `Name=\q\`).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_log_set_always_fatal(G_LOG_LEVEL_CRITICAL);
  return 0;
}
