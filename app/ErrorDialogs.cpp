#include "app/ErrorDialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "accessibility/UIElement.h"
#include "app/CopyWindowTitles.h"
#include "app/FileManagerWatch.h"
#include "platform/AXNames.h"

using namespace platform;

namespace {

// A dialog's first two texts: what went wrong, and why.
constexpr std::size_t kTextsRead = 2;

std::vector<std::string> textsOf(const CopyWindowProfile& profile, Element* dialog) {
  std::vector<std::string> texts;
  visitDescendantsInDocumentOrder(dialog, kDescendantSearchSeconds, [&](Element* element, const String* role) {
    if (!role || role->text() != kAXStaticTextRole) return true;
    Ref<Object> value = copyValueOfExistingAttribute(str(profile.statusAttribute), element);
    if (const String* text = as<String>(value.get()); text && text->length() > 0) texts.push_back(text->text());
    return texts.size() < kTextsRead;
  });
  return texts;
}

// "What went wrong.\nWhy.": the reason up to its first blank line, where a question follows.
std::string failureOf(const std::vector<std::string>& texts) {
  std::string failure = texts.front();
  if (texts.size() > 1) failure += "\n" + texts[1].substr(0, texts[1].find("\n\n"));
  return failure;
}

bool copiesRun(FileManagerWatch& watch) {
  if (operationRunsUnended(watch)) return true;
  for (CopyWindow* copy : watch.watched())
    for (const CopyJob& job : copy->jobs)
      if (!job.ended) return true;
  return false;
}

}  // namespace

DialogLook lookAtErrorDialog(FileManagerWatch& watch, Element* window) {
  const CopyWindowProfile& profile = watch.profile();
  if (profile.errorTexts.empty()) return DialogLook::Other;
  Ref<Object> subrole = copyValueOfExistingAttribute(str(kAXSubroleAttribute), window);
  const String* subroleText = as<String>(subrole.get());
  if (!subroleText || subroleText->text() != kAXDialogSubrole) return DialogLook::Other;
  std::vector<std::string> texts = textsOf(profile, window);
  if (texts.empty()) return DialogLook::NotYet;
  if (!isErrorText(profile, String::create(texts.front()).get())) return DialogLook::Other;
  std::string failure = failureOf(texts);
  // Of a copy not shown yet, or refused before it showed anything of its own.
  if (!copiesRun(watch)) {
    watch.holdFailure(failure);
    return DialogLook::Error;
  }
  Operations& operations = watch.operations();
  if (operationRunsUnended(watch)) operations.failure = failure;
  for (CopyWindow* copy : watch.watched())
    for (CopyJob& job : copy->jobs) {
      if (job.ended) continue;
      job.failed = true;
      job.failure = failure;
      job.fractionAtFailure = std::max(job.fraction, 0.0);  // a copy not read yet is at its start
    }
  return DialogLook::Error;
}
