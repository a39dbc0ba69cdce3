// The main bundle's path and its localised texts: the user's preferred language picks the
// table, and a text the tables lack falls back to the value given or the key.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Bundle.h"
#include "platform/base/ReleaseScope.h"
#include "platform/base/StringsTable.h"
#include "platform/sim/SimBundle.h"
#include "tools/TempFolder.h"

using namespace platform;

namespace {

constexpr const char* kResources = TARNWICK_SOURCE_DIR "/resources";

// Shows a null string as a text of its own, so that a comparison fails readably and null stays
// distinct from empty.
std::string text(const String* value) { return value ? value->text() : "<null>"; }

class Bundle : public ::testing::Test {
 protected:
  void TearDown() override {
    // The scope must end before the count is taken, or objects it still holds would look like
    // leaks.
    scope.reset();
    EXPECT_EQ(Object::liveCount(), before);
  }
  std::string copyTitle() { return text(localizedStringForKey_value_table(str("Copy"), str(""), nullptr)); }

  // Declared before the scope, and so initialised first: the count is taken before the scope
  // opens.
  const std::size_t before = Object::liveCount();
  std::optional<ReleaseScope> scope{std::in_place};
};

TEST_F(Bundle, TheCopyWindowTitleFollowsThePreferredLanguage) {
  // Both "fr-CA" and "es_ES" fall back to their base language, and "sv" is passed over for "de".
  // Names with path parts must not lead to the German table. The key is itself "Copy", so that
  // title alone does not tell the English table from the fallback.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"de"}, "Kopieren"},      {{"fr-CA"}, "Copier"},      {{"es_ES"}, "Copiar"},
      {{"it"}, "Copia"},         {{"ja"}, "コピー"},         {{"nl"}, "Kopiëren"},
      {{"en"}, "Copy"},          {{"sv", "de"}, "Kopieren"}, {{"sv"}, "Copy"},
      {{}, "Copy"},              {{"../de"}, "Copy"},        {{".lproj/../de"}, "Copy"},
  };
  sim::SimBundle bundle("/Applications/Tarnwick.app", kResources);
  for (const auto& [languages, title] : cases) {
    SCOPED_TRACE(languages.empty() ? "no language" : languages.front());
    // The same bundle serves all cases, so a lookup must follow the new languages and not a table
    // kept from the case before.
    bundle.setPreferredLanguages(languages);
    EXPECT_EQ(copyTitle(), title);
  }
}

TEST_F(Bundle, MissingTextsFallBackToTheValueThenTheKey) {
  sim::SimBundle bundle("/Applications/Tarnwick.app", kResources, {"de"});
  EXPECT_EQ(text(localizedStringForKey_value_table(str("Paste"), str("Einfügen"), nullptr)), "Einfügen");
  EXPECT_EQ(text(localizedStringForKey_value_table(str("Paste"), nullptr, nullptr)), "Paste");
  // An unknown table is not replaced by the default one, which would give "Kopieren" here.
  EXPECT_EQ(text(localizedStringForKey_value_table(str("Copy"), str(""), str("NoSuchTable"))), "Copy");
  EXPECT_EQ(text(localizedStringForKey_value_table(str("Copy"), str(""), str("Localizable"))), "Kopieren");
  EXPECT_EQ(text(localizedStringForKey_value_table(nullptr, str("value"), nullptr)), "");
}

TEST_F(Bundle, WithoutABundleServiceTheKeyServesAndThereIsNoPath) {
  // Has to run before the SimBundle below is constructed, while no bundle service is installed.
  EXPECT_EQ(copyTitle(), "Copy");
  EXPECT_EQ(mainBundlePath(), nullptr);
  sim::SimBundle bundle(std::nullopt, kResources, {"fr"});
  EXPECT_EQ(mainBundlePath(), nullptr);
  bundle.setBundlePath("/Applications/Tarnwick.app");
  EXPECT_EQ(text(mainBundlePath()), "/Applications/Tarnwick.app");
}

// Neither a FIFO nor a device is waited on, and a table larger than any is not read.
TEST_F(Bundle, AMalformedTableOrOneThatIsNoRegularFileOfItsSizeCountsAsMissing) {
  TempFolder resources;
  // The order matters: only the last table, "fr", is usable, so "Copier" comes out only if each of
  // the five before it is passed over.
  const std::string languages[] = {"de", "nl", "it", "ja", "es", "fr"};
  for (const std::string& language : languages)
    std::filesystem::create_directory(resources.path() + "/" + language + ".lproj");
  auto table = [&](const std::string& language) {
    return resources.path() + "/" + language + ".lproj/Localizable.strings";
  };
  // Lacks the closing semicolon. The temporary stream closes at the end of the statement, so the
  // text is on file before it is read.
  std::ofstream(table("de")) << "\"Copy\" = \"Kopieren\"";
  ASSERT_EQ(mkfifo(table("nl").c_str(), 0600), 0);
  std::ofstream(table("it")) << "\"Copy\" = \"Copia\";";
  // Growing the file keeps its entry and pads it with zero bytes to one byte past the limit.
  std::filesystem::resize_file(table("it"), kMostResourceBytes + 1);
  std::filesystem::create_directory(table("ja"));
  std::filesystem::create_symlink("/dev/zero", table("es"));
  std::ofstream(table("fr")) << "\"Copy\" = \"Copier\";";
  // An open that waits for a FIFO's writer would hang the test: the alarm ends it as a failure.
  alarm(60);
  sim::SimBundle bundle(std::nullopt, resources.path(), {std::begin(languages), std::end(languages)});
  EXPECT_EQ(copyTitle(), "Copier");
  // Cancels the pending alarm, which would otherwise end the process during a later test.
  alarm(0);
}

TEST(StringsTable, ReadsEntriesCommentsAndEscapes) {
  auto table = parseStringsTable(R"(/* a comment */ "Copy" = "Kopieren"; // to the end of the line
"quote \" backslash \\" /* between */ = "line\nbreak\ttab\r";
"Copy"="Again";)");
  ASSERT_TRUE(table);
  // Three entries give two: the later "Copy" replaces "Kopieren".
  EXPECT_EQ(*table, (StringsTable{{"Copy", "Again"}, {"quote \" backslash \\", "line\nbreak\ttab\r"}}));
  // Empty text is a valid table without entries, unlike malformed text, which gives no table.
  EXPECT_EQ(parseStringsTable(""), StringsTable{});
  // One mistake rejects the whole text: the last case has a good entry, but its stray second
  // semicolon leaves no table.
  for (const char* malformed : {"\"a\" = \"b\"", "\"a\" \"b\";", "a = \"b\";", "\"a\" = \"b", "\"a\" = \"\\x\";",
                                "/* never closed", "\"a\" = \"b\";;"})
    EXPECT_FALSE(parseStringsTable(malformed)) << malformed;
}

}  // namespace
