#include "platform/linux/GMainRunLoop.h"

#include <glib.h>

#include <chrono>
#include <memory>


namespace platform::lnx {

namespace {

using Work = std::function<void()>;
constexpr guint kRecheckMilliseconds = 5;

gboolean runOnce(gpointer data) {
  dispatch(*static_cast<Work*>(data));
  return G_SOURCE_REMOVE;
}

void deleteWork(gpointer data) { delete static_cast<Work*>(data); }

// Attaches a one-shot source that runs `work`; GLib owns the copy and frees it afterwards.
guint attach(GSource* source, Work work) {
  g_source_set_callback(source, runOnce, new Work(std::move(work)), deleteWork);
  guint identifier = g_source_attach(source, nullptr);
  g_source_unref(source);
  return identifier;
}

}  // namespace

GMainRunLoop::GMainRunLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}

GMainRunLoop::~GMainRunLoop() { g_main_loop_unref(loop_); }

void GMainRunLoop::perform(std::function<void()> work) { attach(g_idle_source_new(), std::move(work)); }


std::uint64_t GMainRunLoop::addTimer(double seconds, std::function<void()> work) {
  return attach(g_timeout_source_new(static_cast<guint>(seconds > 0 ? seconds * 1000.0 : 0)), std::move(work));
}

void GMainRunLoop::cancelTimer(std::uint64_t token) {
  // A timer that has fired is gone already; its identifier is never handed out again.
  if (GSource* source = g_main_context_find_source_by_id(nullptr, static_cast<guint>(token))) g_source_destroy(source);
}

void GMainRunLoop::run() { g_main_loop_run(loop_); }

void GMainRunLoop::stop() { g_main_loop_quit(loop_); }

bool GMainRunLoop::runUntil(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Wakes the loop now and then, so that a condition outside the loop is seen in time; last
  // of all sources, so that a slow condition never keeps idle work (a toolkit's drawing) waiting.
  GSource* wake = g_timeout_source_new(kRecheckMilliseconds);
  g_source_set_priority(wake, G_PRIORITY_LOW);
  g_source_set_callback(
      wake, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  g_source_attach(wake, nullptr);
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  g_source_destroy(wake);
  g_source_unref(wake);
  return held;
}

}  // namespace platform::lnx
