// What the bus's events mean for the Linux backend's element cache: each event as it comes
// off the bus, and what it makes the cache read anew; and what an answer's state set says.

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "platform/linux/AtspiCache.h"
#include "platform/linux/AtspiReplies.h"

using namespace platform::lnx;

namespace {

// Builds accessibility bus messages in memory, with no bus connected, and checks what the cache
// code makes of them. A signal goes through changesOf, which yields CacheChange records saying
// which fields of which element are out of date and, when the signal tells enough, the new name,
// text edit or state bit. Later tests start from such records: editedText applies an edit to known
// text, and merge folds queued changes into one. The last test packs a state set as an answer
// holds it and asks whether it marks the element gone.
constexpr const char* kRegistry = ":1.0";
constexpr const char* kApplication = ":1.7";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";

// An event (an object event unless `interface` says) from the application's element at `path`,
// with `child` as its data (or none).
GDBusMessage* objectEvent(const char* sender, const char* path, const char* member, const char* detail, int detail1,
                          const char* child = nullptr, const char* interface = kObjectEvents) {
  // The caller owns the returned message and has to unref it.
  GDBusMessage* message = g_dbus_message_new_signal(path, interface, member);
  // A bus daemon would fill in the sender. This message never passes one, so it is set by hand:
  // changesOf needs it to tell the registry from an application.
  g_dbus_message_set_sender(message, sender);
  // A child is a reference, a bus name and an object path, and names kApplication even when the
  // registry is the sender. Without a child the data is an integer, so the event tells no new name
  // or text. The variant is floating and the body takes it over, so it is not unreffed here.
  GVariant* data = child ? g_variant_new("(so)", kApplication, child) : g_variant_new_int32(0);
  // The null builder makes the trailing property dictionary empty.
  g_dbus_message_set_body(message, g_variant_new("(siiva{sv})", detail, detail1, 0, data, nullptr));
  return message;
}

// Changes are printed in the order they were reported, with kind and fields as numbers, so
// expectations depend on that order and on the enum's values. A carried name, edit or state is not
// printed; the tests below look at those.
std::string text(const std::vector<CacheChange>& changes) {
  std::string described;
  for (const CacheChange& change : changes)
    described += std::to_string(change.kind) + " " + change.busName + " " + change.path + " " +
                 std::to_string(change.fields) + ";";
  return described;
}

// The last number of an expected change is a mask of fields: 2 name, 4 description, 8 states, 16
// parent, 32 children, 64 value, 128 text. A child /b added to /a therefore gives two changes, 32
// for the children of /a and 16 for the parent of /b. Where the kind is not 0 the mask is 0, as
// the change concerns more than single fields. The registry's removal of an application names no
// element, hence the empty path between two spaces.
TEST(LinuxCacheEventsTest, EachEventForgetsWhatItChanged) {
  const std::string a = std::string(kApplication) + " /a ";
  const std::string b = std::string(kApplication) + " /b ";
  struct Case {
    GDBusMessage* message;
    std::string changes;  // empty: the event changes nothing kept
  } cases[] = {
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-name", 0), "0 " + a + "2;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-description", 0), "0 " + a + "4;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-value", 0), "0 " + a + "64;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-parent", 0), "0 " + a + "16;"},
      {objectEvent(kApplication, "/a", "PropertyChange", "accessible-table-caption", 0), ""},
      {objectEvent(kApplication, "/a", "StateChanged", "enabled", 1), "0 " + a + "8;"},
      {objectEvent(kApplication, "/a", "StateChanged", "defunct", 0), "0 " + a + "8;"},
      {objectEvent(kApplication, "/a", "StateChanged", "defunct", 1), "1 " + a + "0;"},
      {objectEvent(kApplication, "/a", "TextChanged", "insert", 3), "0 " + a + "128;"},
      {objectEvent(kApplication, "/a", "ChildrenChanged", "add", 0, "/b"), "0 " + a + "32;0 " + b + "16;"},
      {objectEvent(kApplication, "/a", "Create", "", 0, nullptr, kWindowEvents), "3 " + a + "0;"},
      // A window gone takes what is known below it along.
      {objectEvent(kApplication, "/a", "Destroy", "", 0, nullptr, kWindowEvents), "4 " + a + "0;"},
      {objectEvent(kRegistry, "/org/a11y/atspi/accessible/root", "ChildrenChanged", "remove", 0,
                   "/org/a11y/atspi/accessible/root"),
       "2 " + std::string(kApplication) + "  0;"},
  };
  // The messages were all made with the table, and each is released at the end of its own turn.
  // The checks are EXPECT, so a failing case does not leave the later ones unreleased.
  for (Case& c : cases) {
    gchar* printed = g_dbus_message_print(c.message, 0);
    // The trace keeps its own copy of the text, so the printed string can be freed at once.
    SCOPED_TRACE(printed);
    g_free(printed);
    std::vector<CacheChange> changes;
    // The return value has to agree with the list: true exactly when a change is expected.
    EXPECT_EQ(changesOf(c.message, kRegistry, &changes), !c.changes.empty());
    EXPECT_EQ(text(changes), c.changes);
    g_object_unref(c.message);
  }
}

TEST(LinuxCacheEventsTest, ATextEventCarriesItsEdit) {
  GDBusMessage* message = g_dbus_message_new_signal("/a", kObjectEvents, "TextChanged");
  g_dbus_message_set_sender(message, kApplication);
  // Built by hand because objectEvent cannot carry a string. The length 3 counts characters; "für"
  // takes 4 bytes in UTF-8.
  g_dbus_message_set_body(message, g_variant_new("(siiva{sv})", "delete", 2, 3, g_variant_new_string("für"), nullptr));
  std::vector<CacheChange> changes;
  ASSERT_TRUE(changesOf(message, kRegistry, &changes));
  // Released before the changes are read, so an edit has to hold its own text and not point into
  // the message.
  g_object_unref(message);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].fields, kTextField);
  ASSERT_EQ(changes[0].edits.size(), 1u);
  EXPECT_FALSE(changes[0].edits[0].insert);
  EXPECT_EQ(changes[0].edits[0].offset, 2);
  EXPECT_EQ(changes[0].edits[0].length, 3);
  EXPECT_EQ(changes[0].edits[0].text, "für");
}

TEST(LinuxCacheEventsTest, ANameEventCarriesTheNewName) {
  GDBusMessage* message = g_dbus_message_new_signal("/a", kObjectEvents, "PropertyChange");
  g_dbus_message_set_sender(message, kApplication);
  g_dbus_message_set_body(message, g_variant_new("(siiva{sv})", "accessible-name", 0, 0,
                                                 g_variant_new_string("Copying “a” — 2 MiB"), nullptr));
  std::vector<CacheChange> changes;
  ASSERT_TRUE(changesOf(message, kRegistry, &changes));
  g_object_unref(message);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].fields, kNameField);
  // The fallback text shows in the failure when the event was reported without its name.
  EXPECT_EQ(changes[0].name.value_or("(read anew)"), "Copying “a” — 2 MiB");
}

// Setting defunct is absent here because it removes the element instead of changing a field;
// clearing it is an ordinary state change. A state name that is not known still reports a change,
// but with no bit to apply.
TEST(LinuxCacheEventsTest, AStateEventCarriesItsChange) {
  struct Case {
    const char* state;
    int on;
    std::string change;  // the state's bit and whether it is on; "-": none carried
  } cases[] = {
      {"showing", 1, "25 on"},   {"sensitive", 0, "24 off"}, {"defunct", 0, "6 off"},
      {"read-only", 1, "43 on"}, {"no-such-state", 1, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    GDBusMessage* message = objectEvent(kApplication, "/a", "StateChanged", c.state, c.on);
    std::vector<CacheChange> changes;
    ASSERT_TRUE(changesOf(message, kRegistry, &changes));
    g_object_unref(message);
    ASSERT_EQ(changes.size(), 1u);
    // Both masks are 64 bits wide with one bit per state, so read-only, 43, lies beyond the first
    // 32-bit word. Counting trailing zeros turns the single set bit back into its number.
    const std::optional<CacheChange::StateEdit>& state = changes[0].state;
    std::string carried = !state ? "-"
                          : state->on ? std::to_string(std::countr_zero(state->on)) + " on"
                                      : std::to_string(std::countr_zero(state->off)) + " off";
    EXPECT_EQ(carried, c.change);
  }
}

// In "Größe: 3 MiB" character 7 is the "3", so inserting "1," there gives "1,3". Byte 7 would be
// the colon, since ö and ß take two bytes each. Inserting at 3 in "abc" appends, while 4 is past
// the end and is refused.
TEST(LinuxCacheEventsTest, AnEditThatFitsTheKnownTextChangesIt) {
  // Texts, not strings: GCC 12 at -O3 takes the cleanup of an array of strings built in
  // place for a read of uninitialised ones.
  const char* const none = "(read anew)";
  struct Case {
    const char* text;
    bool insert;
    std::int32_t offset, length;
    const char* inserted;
    const char* after;
  } cases[] = {
      {"", true, 0, 21, "1.0 MiB of 100.0 MiB…", "1.0 MiB of 100.0 MiB…"},
      {"1.0 MiB of 100.0 MiB…", false, 0, 21, "1.0 MiB of 100.0 MiB…", ""},
      // Offsets and lengths count characters, not bytes.
      {"Größe: 3 MiB", true, 7, 2, "1,", "Größe: 1,3 MiB"},
      {"Größe: 1,3 MiB", false, 3, 3, "ße:", "Grö 1,3 MiB"},
      {"abc", true, 3, 1, "d", "abcd"},
      // What does not fit the known text says it is not the text the application changed.
      {"abc", false, 1, 1, "x", none},
      {"abc", false, 2, 2, "cd", none},
      {"abc", true, 4, 1, "d", none},
      {"abc", true, -1, 1, "d", none},
      {"abc", true, 0, 2, "d", none},
      {"abc", false, 0, 1, "", none},
  };
  for (const Case& c : cases) {
    const TextEdit edit{c.insert, c.offset, c.length, c.inserted};
    SCOPED_TRACE(c.text + std::string(edit.insert ? " insert " : " delete ") + std::to_string(edit.offset) + " " +
                 std::to_string(edit.length) + " \"" + edit.text + "\"");
    // An edit that does not fit yields no value, which is kept apart from an empty result:
    // deleting the whole text gives "".
    EXPECT_EQ(editedText(c.text, edit).value_or(none), c.after);
  }
}

// One element's field changes queued one after another merge into one, which does what each did
// in its turn: a flood of a label's changes keeps one change waiting.
TEST(LinuxCacheEventsTest, AnElementsChangesMergeIntoOneThatDoesWhatEachDid) {
  const TextEdit deletion{false, 0, 3, "abc"}, insertion{true, 0, 2, "de"};
  // An empty list of edits means the text changed but the event did not tell how.
  auto text = [](std::vector<TextEdit> edits) {
    return CacheChange{CacheChange::kFields, kApplication, "/a", kTextField, std::move(edits)};
  };
  // The first mask holds states turned on, the second states turned off.
  auto states = [](std::uint64_t on, std::uint64_t off) {
    return CacheChange{CacheChange::kFields, kApplication, "/a", kStatesField, {}, std::nullopt, {{on, off}}};
  };
  auto name = [](const char* name) {
    return CacheChange{CacheChange::kFields, kApplication, "/a", kNameField, {}, std::string(name)};
  };
  const CacheChange everything{CacheChange::kFields, kApplication, "/a", kEveryField};
  // A "?" marks a name or state that is not carried. Missing edits leave nothing between two
  // spaces, as in "128  ? ?".
  auto described = [](const CacheChange& change) {
    std::string edits;
    for (const TextEdit& edit : change.edits) edits += (edit.insert ? "+" : "-") + edit.text;
    std::string states = change.state ? std::to_string(change.state->on) + "/" + std::to_string(change.state->off) : "?";
    return std::to_string(change.fields) + " " + edits + " " + change.name.value_or("?") + " " + states;
  };
  // Edits are kept in order and only while the chain is whole: one untold edit, or nine in a row,
  // drops them all and leaves just the text field marked. For the same state the later change
  // wins, so 2 on and then 2 off ends as 0/2. After everything was forgotten (511) a state change
  // has no known set to apply to and is dropped, while a name is a complete value and is kept.
  struct Case {
    const char* what;
    std::vector<CacheChange> changes;
    std::string merged;
  } cases[] = {
      {"a label's new text", {text({deletion}), text({insertion})}, "128 -abc+de ? ?"},
      {"an edit after one not told", {text({}), text({insertion})}, "128  ? ?"},
      {"more edits than are kept", std::vector<CacheChange>(9, text({insertion})), "128  ? ?"},
      {"a state on, then off", {states(2, 0), states(0, 2)}, "8  ? 0/2"},
      {"two states", {states(2, 0), states(0, 4)}, "8  ? 2/4"},
      {"a state after all were forgotten", {everything, states(2, 0)}, "511  ? ?"},
      {"a name, then another", {name("a"), name("b")}, "2  b ?"},
      {"a name after all were forgotten", {everything, name("b")}, "511  b ?"},
      {"a name, then all forgotten", {name("a"), everything}, "511  ? ?"},
      {"a name and a text", {name("a"), text({insertion})}, "130 +de a ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CacheChange merged = c.changes.front();
    // Merging is not symmetric: the second argument has to be the later change, so the queue is
    // folded from its front.
    for (std::size_t later = 1; later < c.changes.size(); ++later) merge(merged, c.changes[later]);
    EXPECT_EQ(described(merged), c.merged);
  }
}

// States as the bus numbers them (not as ATK does, where defunct is 5).
TEST(LinuxCacheEventsTest, OnlyTheDefunctStateTellsAnElementIsGone) {
  struct Case {
    std::vector<int> states;
    bool gone;
  } cases[] = {
      {{}, false},               // Qt's hidden, disabled widget
      {{5}, false},              // collapsed
      {{8, 24, 25, 30}, false},  // enabled, sensitive, showing, visible
      {{6}, true},               // defunct
      {{6, 8, 33}, true},        // defunct, with states in both words
  };
  for (const Case& c : cases) {
    std::uint32_t words[2] = {0, 0};
    std::string named;
    for (int state : c.states) {
      // State 33 becomes bit 1 of the second word, so {6, 8, 33} gives the words 320 and 2.
      words[state / 32] |= 1u << (state % 32);
      named += std::to_string(state) + " ";
    }
    SCOPED_TRACE(named);
    // The array is copied into the variant, and sinking the floating reference makes the unref
    // below release it.
    GVariant* set = g_variant_ref_sink(g_variant_new_fixed_array(G_VARIANT_TYPE_UINT32, words, 2, sizeof words[0]));
    EXPECT_EQ(isStateOfGone(statesIn(set)), c.gone);
    g_variant_unref(set);
  }
}

}  // namespace
