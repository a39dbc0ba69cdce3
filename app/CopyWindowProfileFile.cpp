/*
 * Turns the JSON text of one profile file into a CopyWindowProfile, or into a single line saying
 * where and why it was refused. A table pairs each key a file may hold with a small reader, built
 * by a few factories, that checks the value's type and range before storing it. Parsing looks each
 * key of the file up in that table, then checks that the required ones are there and that the
 * title formats can be filled, and only then makes the matched lists from the untranslated texts.
 * The first problem ends the parse, so a half-filled profile is never returned.
 */
#include "app/CopyWindowProfileFile.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "app/CopyWindowProfileLanguages.h"
#include "platform/AXNames.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SettingsFile.h"

using namespace platform;

namespace {

// Far above any profile: a file this long is not one.
constexpr std::size_t kMostProfileBytes = 1 << 20;

template <class Enum>
using Names = std::vector<std::pair<const char*, Enum>>;

const Names<CopyWindowLayout> kLayouts = {{"scroll-area-status-line", CopyWindowLayout::ScrollAreaStatusLine},
                                          {"progress-bars-and-text-after", CopyWindowLayout::ProgressBarsAndTextAfter},
                                          {"operations-popover", CopyWindowLayout::OperationsPopover}};
const Names<CopyEnding> kEndings = {{"window-goes", CopyEnding::WindowGoes},
                                    {"last-status", CopyEnding::LastStatus},
                                    {"last-progress", CopyEnding::LastProgress},
                                    {"toast", CopyEnding::Toast},
                                    {"stop-button-disabled", CopyEnding::StopButtonDisabled}};
const Names<ProgressScale> kScales = {{"unit-interval", ProgressScale::UnitInterval},
                                      {"min-max", ProgressScale::MinMax}};
const Names<CopyWindowGuard> kGuards = {{"none", CopyWindowGuard::None},
                                        {"close-button-disabled", CopyWindowGuard::CloseButtonDisabled}};
// Name and meaning are the same text here, so the lookup serves only to restrict the member to
// these two attributes.
const Names<const char*> kStatusAttributes = {{kAXValueAttribute, kAXValueAttribute},
                                              {kAXTitleAttribute, kAXTitleAttribute}};

// Reads one member's value into the profile; false, with `wrong` said, when it is not one.
using Field = std::function<bool(const Object*, CopyWindowProfile&, std::string& wrong)>;

// A value of another type leaves the member as it was and fills `wrong`, which the parser puts
// after the quoted key.
Field text(std::string CopyWindowProfile::*member) {
  return [member](const Object* value, CopyWindowProfile& profile, std::string& wrong) {
    const String* string = as<String>(value);
    if (!string) wrong = "is not a text";
    if (string) profile.*member = string->text();
    return string != nullptr;
  };
}

bool readTexts(const Object* value, std::vector<std::string>& out, std::string& wrong) {
  const Array* array = as<Array>(value);
  if (!array) {
    wrong = "is not a list of texts";
    return false;
  }
  // The list replaces the member's default rather than adding to it: a file giving "titleFormats"
  // as ["%d%% %s"] no longer has the plain "%s".
  out.clear();
  for (const Ref<Object>& item : array->items()) {
    const String* string = as<String>(item.get());
    if (!string) {
      wrong = "holds an item that is not a text";
      return false;
    }
    out.push_back(string->text());
  }
  return true;
}

// `member` is either a pointer to a list of the profile or a function returning a reference to
// one; std::invoke takes both, and the reference lets the list be filled in place.
template <class Member>
Field texts(Member member) {
  return [member](const Object* value, CopyWindowProfile& profile, std::string& wrong) {
    return readTexts(value, std::invoke(member, profile), wrong);
  };
}

// These lists lie inside `untranslated`, where a pointer to a member of CopyWindowProfile cannot
// reach, so functions lead to them.
std::vector<std::string>& untranslatedTitles(CopyWindowProfile& profile) { return profile.untranslated.titles; }
std::vector<std::string>& untranslatedFormats(CopyWindowProfile& profile) { return profile.untranslated.titleFormats; }
std::vector<std::string>& untranslatedStops(CopyWindowProfile& profile) {
  return profile.untranslated.stoppedStatusTexts;
}
std::vector<std::string>& untranslatedErrors(CopyWindowProfile& profile) { return profile.untranslated.errorTexts; }

Field flag(bool CopyWindowProfile::*member) {
  return [member](const Object* value, CopyWindowProfile& profile, std::string& wrong) {
    const Number* number = asNumber(value);
    // The kind is checked, not just the value, so a file's 0 or 1 is refused instead of being
    // taken for false or true.
    bool isFlag = number && number->kind() == Number::Kind::Boolean;
    if (!isFlag) wrong = "is not true or false";
    if (isFlag) profile.*member = number->boolValue();
    return isFlag;
  };
}

template <class Enum, class Target>
Field named(const Names<Enum>& names, Target CopyWindowProfile::*member) {
  // The table is held by reference, so it must outlive the reader: pass one of the constants
  // above, not a temporary.
  return [&names, member](const Object* value, CopyWindowProfile& profile, std::string& wrong) {
    const String* string = as<String>(value);
    // A value that is no text matches no entry, and so gets the same message as an unknown name.
    auto known = std::find_if(names.begin(), names.end(),
                              [&](const auto& entry) { return string && string->text() == entry.first; });
    if (known == names.end()) {
      std::string choices;
      // For the scales this gives: is none of "unit-interval", "min-max".
      for (const auto& [name, meaning] : names) choices += (choices.empty() ? "\"" : ", \"") + std::string(name) + "\"";
      wrong = "is none of " + choices;
      return false;
    }
    profile.*member = known->second;
    return true;
  };
}

bool readIndices(const Object* value, CopyWindowProfile& profile, std::string& wrong) {
  const Array* array = as<Array>(value);
  if (array) profile.toastAreaPath.clear();
  // Setting `array` to null both marks the failure and ends the loop: [0, -1] stores 0, then stops
  // at -1 and returns false. An empty list passes and leaves the path empty.
  for (std::size_t i = 0; array && i < array->count(); ++i) {
    const Number* number = asNumber(array->at(i));
    if (!number || number->kind() != Number::Kind::Integer || number->longValue() < 0) array = nullptr;
    if (array) profile.toastAreaPath.push_back(std::size_t(number->longValue()));
  }
  if (!array) wrong = "is not a list of child indices (whole numbers from 0)";
  return array != nullptr;
}

// `most` must fit in Whole, as the value is converted without a further check. Negative numbers
// are refused first, since one converted to an unsigned member would become huge.
template <class Whole>
Field whole(Whole CopyWindowProfile::*member, long most) {
  return [member, most](const Object* value, CopyWindowProfile& profile, std::string& wrong) {
    const Number* number = asNumber(value);
    bool fits = number && number->kind() == Number::Kind::Integer && number->longValue() >= 0 &&
                number->longValue() <= most;
    if (!fits) wrong = "is not a whole number from 0 to " + std::to_string(most);
    if (fits) profile.*member = Whole(number->longValue());
    return fits;
  };
}

// Only shown: the icon of a desktop entry, which the notification server draws.
bool readIcon(const Object* value, CopyWindowProfile& profile, std::string& wrong) {
  const String* string = as<String>(value);
  const std::string_view suffix = ".desktop";
  // Only the path's text is judged, and the file is not opened here; a path with "/../" in it is
  // refused even if it ends rightly.
  bool entry = string && string->text().starts_with('/') && string->text().ends_with(suffix) &&
               string->text().find("/../") == std::string::npos;
  if (!entry) wrong = "is not the absolute path of a desktop entry (\"/usr/share/applications/NAME.desktop\")";
  if (entry) profile.iconPath = string->text();
  return entry;
}

bool readApplications(const Object* value, CopyWindowProfile& profile, std::string& wrong) {
  if (!readTexts(value, profile.applicationIdentifiers, wrong)) return false;
  // An empty list is a valid list of texts, so it has to be refused separately; this also keeps
  // front() from being called on nothing. The first identifier listed becomes the one a
  // notification's click uses.
  if (profile.applicationIdentifiers.empty()) wrong = "names no application";
  if (!profile.applicationIdentifiers.empty()) profile.identifier = profile.applicationIdentifiers.front();
  return !profile.applicationIdentifiers.empty();
}

struct Member {
  const char* key;
  bool required;
  Field read;
};

// A new key needs just a row here: unknown keys, missing required ones and wrong values are all
// judged from this table. The title, stop and error texts go to `untranslated`, not to the matched
// lists of the same names.
const std::vector<Member>& members() {
  static const std::vector<Member> all = {
      {"applications", true, readApplications},
      {"order", false, whole(&CopyWindowProfile::order, 1000000)},
      {"icon", false, readIcon},
      {"domains", false, texts(&CopyWindowProfile::domains)},
      {"titleFromSetting", false, flag(&CopyWindowProfile::titleFromSetting)},
      {"titles", false, texts(untranslatedTitles)},
      {"titleFormats", false, texts(untranslatedFormats)},
      {"namedLater", false, flag(&CopyWindowProfile::namedLater)},
      {"role", false, text(&CopyWindowProfile::role)},
      {"guard", false, named(kGuards, &CopyWindowProfile::guard)},
      {"layout", true, named(kLayouts, &CopyWindowProfile::layout)},
      {"statusAttribute", false, named(kStatusAttributes, &CopyWindowProfile::statusAttribute)},
      {"readsHeading", false, flag(&CopyWindowProfile::readsHeading)},
      {"statusTextsBeforeBar", false, whole(&CopyWindowProfile::statusTextsBeforeBar, 16)},
      {"scale", false, named(kScales, &CopyWindowProfile::scale)},
      {"ending", true, named(kEndings, &CopyWindowProfile::ending)},
      {"stoppedStatusTexts", false, texts(untranslatedStops)},
      {"errorTexts", false, texts(untranslatedErrors)},
      {"inlineErrors", false, flag(&CopyWindowProfile::inlineErrors)},
      {"finishedAtFullBar", false, flag(&CopyWindowProfile::finishedAtFullBar)},
      {"windowsAreChildren", false, flag(&CopyWindowProfile::windowsAreChildren)},
      {"polled", false, flag(&CopyWindowProfile::polled)},
      {"indicatorTitle", false, text(&CopyWindowProfile::indicatorTitle)},
      {"popoverTitle", false, text(&CopyWindowProfile::popoverTitle)},
      {"toastTitle", false, text(&CopyWindowProfile::toastTitle)},
      {"toastAreaPath", false, readIndices},
  };
  return all;
}

std::size_t lineAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

}  // namespace

// `problem` is written only when the text is refused.
std::optional<CopyWindowProfile> parseCopyWindowProfile(std::string_view text, const std::string& file,
                                                        std::string& problem) {
  auto refuse = [&](std::size_t offset, const std::string& what) {
    problem = file + ":" + std::to_string(lineAt(text, offset)) + ": " + what;
    return std::nullopt;
  };
  SettingsFilePositions positions;
  std::size_t notUtf8 = 0;
  Ref<Dictionary> object = parseSettingsFile(text, &notUtf8, &positions);
  if (!object) return refuse(positions.stoppedAt, "not a JSON object: it cannot be read from here");
  if (notUtf8) return refuse(0, "a text is not UTF-8");
  CopyWindowProfile profile;
  for (const auto& entry : object->entries()) {
    const auto& [key, value] = entry;
    auto member =
        std::find_if(members().begin(), members().end(), [&](const Member& m) { return entry.first == m.key; });
    // Taken before the value is read, so that both refusals below can point at the key's line.
    std::size_t at = positions.members[key];
    if (member == members().end()) return refuse(at, "unknown key \"" + key + "\"");
    std::string wrong;
    if (!member->read(value.get(), profile, wrong)) return refuse(at, "\"" + key + "\" " + wrong);
  }
  // Only presence is checked, as the loop above has already judged the values. A missing key has
  // no place of its own, so the text's end is reported.
  for (const Member& member : members())
    if (member.required && !object->get(member.key))
      return refuse(text.size(), std::string("the required key \"") + member.key + "\" is missing");
  // The default format holds "%s", so one that fails came from the file and its key has a
  // position.
  for (const std::string& format : profile.untranslated.titleFormats)
    if (format.find("%s") == std::string::npos)
      return refuse(positions.members["titleFormats"], "\"titleFormats\" holds a format without \"%s\"");
  // Each text is given itself as its only translation, so no catalogue is consulted at this point.
  addTranslations(profile, [](const std::string& msgid) { return std::vector<std::string>{msgid}; });
  return profile;
}

std::optional<CopyWindowProfile> readCopyWindowProfile(const std::string& path, std::string& problem) {
  std::string text;
  FileRead read = readRegularFile(path, kMostProfileBytes, text, problem);
  if (read == FileRead::Read) return parseCopyWindowProfile(text, path, problem);
  problem = path + ":1: " + (read == FileRead::TooLarge ? "too long for a profile" : problem);
  return std::nullopt;
}
