#pragma once
// thunar's "File Operation Progress" window as its jobs come and go: the group that holds
// them, and a job's part as tree text at the depth of that group's children.

#include <string>

#include "platform/AXNames.h"
#include "platform/sim/Desktop.h"

inline platform::Ref<platform::Element> thunarJobsOf(platform::sim::Desktop& desktop, platform::Element* window) {
  using platform::kAXGroupRole;
  return desktop.descendant(window, {{kAXGroupRole}, {kAXGroupRole}, {kAXGroupRole}});
}

inline std::string thunarJob(const std::string& file, double progress) {
  return "++AXGroup\n"
         "++++AXGroup\n"
         "++++++AXImage AXTitle=\"Copy\"\n"
         "++++++AXGroup\n"
         "++++++++AXStaticText AXValue=\"Copying files to \\\"" + file + "\\\"...\"\n"
         "++++++++AXStaticText AXValue=\"" + file + "\"\n"
         "++++++AXButton AXTitle=\"Stop\"\n"
         "++++AXGroup\n"
         "++++++AXGroup\n"
         "++++++++AXProgressIndicator AXValue=" + std::to_string(progress) + " AXMinValue=0.0 AXMaxValue=1.0\n"
         "++++++++AXStaticText AXValue=\"0 bytes of 96.0 MiB\"\n";
}
