/*
 * Fills a simulated catalogue store with a fixed table of translations, so that window texts in
 * six languages can be matched without installed catalogues. One function does it all: it sets the
 * store's languages, then walks the table and adds each entry under its domain and language. The
 * caller owns the store and passes it in.
 */
#pragma once
// The file managers' catalogues as the tests' captured windows speak them: a few of their
// translations, byte for byte as the catalogues have them, in the languages the tests show.

#include <string>
#include <vector>

#include "platform/sim/SimCatalogues.h"

// One message in one language. Most entries have a single msgid and a single form; a plural has
// two of each.
struct TestTranslation {
  const char* domain;
  const char* language;
  std::vector<std::string> msgids;  // a plural's singular and plural
  // Passed on whole for each msgid, placeholders included.
  std::vector<std::string> forms;
};

inline void speakTheTestsLanguages(platform::sim::SimCatalogues& catalogues) {
  // Static, so the table is built on the first call and reused by later ones.
  static const TestTranslation kTranslations[] = {
      {"thunar", "de", {"File Operation Progress"}, {"Dateivorgangsfortschritt"}},
      {"thunar", "de", {"Cancelling..."}, {"Wird abgebrochen …"}},
      {"thunar", "nl", {"File Operation Progress"}, {"Voortgang van bestandbewerking"}},
      {"thunar", "ja", {"File Operation Progress"}, {"ファイル操作の進捗"}},
      {"caja", "it", {"File Operations"}, {"Operazioni sui file"}},
      {"caja", "fr", {"File Operations"}, {"Opérations sur les fichiers"}},
      {"caja", "ja", {"File Operations"}, {"ファイルの操作"}},
      {"nemo", "es", {"Copying file %'d of %'d to \"%B\""}, {"Copiando el archivo %'d de %'d a «%B»"}},
      {"nemo", "nl", {"Copying file %'d of %'d to \"%B\""}, {"Kopiëren van bestand %'d van %'d naar '%B'"}},
      {"nemo",
       "de",
       {"Copying file %'d of %'d (in \"%B\") to \"%B\""},
       {"Datei %'d von %'d (in »%B«) wird nach »%B« kopiert"}},
      {"nemo", "fr", {"Copying \"%B\" to \"%B\""}, {"Copie de «\u00A0%B\u00A0» vers «\u00A0%B\u00A0»"}},
      {"nemo", "fr", {"Copying file %'d of %'d to \"%B\""}, {"Copie du fichier %'d sur %'d vers «\u00A0%B\u00A0»"}},
      {"nemo", "de", {"Error while copying \"%B\"."}, {"Fehler beim Kopieren von »%B«."}},
      {"kio5", "de", {"Copying"}, {"Kopiervorgang"}},
      {"kio5", "de", {"Could not read %1."}, {"%1 kann nicht gelesen werden."}},
      {"kio5", "it", {"Copying"}, {"Copia in corso"}},
      {"nautilus", "fr", {"Canceled"}, {"Annulé"}},
      {"nautilus",
       "fr",
       {"Copying %'d file to “%s”", "Copying %'d files to “%s”"},
       {"Copie de %'d fichier vers « %s »", "Copie de %'d fichiers vers « %s »"}},
      {"nautilus",
       "de",
       {"Preparing to copy %'d file (%s)", "Preparing to copy %'d files (%s)"},
       {"Kopieren von %'d Datei wird vorbereitet (%s)", "Kopieren von %'d Dateien wird vorbereitet (%s)"}},
  };
  // Names every language that occurs in the table; a row in a new language belongs here too.
  catalogues.setLanguages({"de", "es", "fr", "it", "ja", "nl"});
  // A plural is added once under each of its msgids, both times with all its forms: "Copying %'d
  // file to “%s”" and "Copying %'d files to “%s”" each lead to the same two French forms.
  for (const TestTranslation& entry : kTranslations)
    for (const std::string& msgid : entry.msgids) catalogues.add(entry.domain, entry.language, msgid, entry.forms);
}
