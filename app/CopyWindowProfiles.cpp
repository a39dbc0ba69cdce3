// The file managers the watcher knows, tried in this order. Titles and status texts are the
// file managers' own, in English and in the languages of the application's resources (de,
// es, fr, it, ja, nl), byte for byte as their translations have them. In a title, %d and
// %'d stand for a number and %B and %s for any text (see app/CopyWindowTitles.h).

#include <algorithm>

#include "app/CopyWindowProfile.h"
#include "platform/AXNames.h"
#include "platform/Workspace.h"

using namespace platform;

namespace {

// A file manager known by `identifier` (and `alsoKnownAs`), whose icon is that of `iconPath`.
CopyWindowProfile fileManager(const char* identifier, const char* iconPath, std::vector<std::string> alsoKnownAs = {}) {
  CopyWindowProfile profile;
  profile.identifier = identifier;
  profile.applicationIdentifiers = {identifier};
  profile.applicationIdentifiers.insert(profile.applicationIdentifiers.end(), alsoKnownAs.begin(), alsoKnownAs.end());
  profile.iconPath = iconPath;
  return profile;
}

CopyWindowProfile finder() {
  CopyWindowProfile profile = fileManager("com.apple.finder", "/System/Library/CoreServices/Finder.app");
  profile.titleFromSetting = true;
  profile.guard = CopyWindowGuard::CloseButtonDisabled;
  profile.layout = CopyWindowLayout::ScrollAreaStatusLine;
  profile.scale = ProgressScale::UnitInterval;
  profile.ending = CopyEnding::WindowGoes;
  return profile;
}

// thunar 4.18: "File Operation Progress", one subtree per job; Stop shows "Cancelling...".
CopyWindowProfile thunar() {
  CopyWindowProfile profile = fileManager("thunar", "/usr/share/applications/thunar.desktop", {"Thunar"});
  profile.titles = {"File Operation Progress",
                    "Dateivorgangsfortschritt",
                    "Progreso de las operaciones de archivo",
                    "Opération sur des fichiers en cours",
                    "Avanzamento dell'operazione sul file",
                    "ファイル操作の進捗",
                    "Voortgang van bestandbewerking"};
  profile.ending = CopyEnding::LastStatus;
  // 'Copying files to "destA"...' above the file's name.
  profile.readsHeading = true;
  // A dialog titled "Question" or "Error".
  profile.errorTexts = {"Error splicing %s", "Error while copying %s"};
  profile.stoppedStatusTexts = {"Cancelling...",        "Wird abgebrochen …",     "Cancelando...",
                                "Annulation en cours…", "Annullamento in corso…", "キャンセルしています...",
                                "Afbreken...."};
  return profile;
}

// nemo 5.6: the title is "%d%% %s" of the job's status, and changes as the copy goes; the French
// titles' guillemets hold no-break spaces. The window is shown titled "File Operations", then for a
// moment with the status text, before it is named after its copy; Stop disables its button.
CopyWindowProfile nemo() {
  CopyWindowProfile profile = fileManager("nemo", "/usr/share/applications/nemo.desktop");
  for (const char* copying :
       {"Copying file %'d of %'d to \"%B\"", "Copying file %'d of %'d (in \"%B\") to \"%B\"",
        "Datei %'d von %'d wird nach »%B« kopiert", "Datei %'d von %'d (in »%B«) wird nach »%B« kopiert",
        "Copiando el archivo %'d de %'d a «%B»", "Copiando el archivo %'d de %'d (en «%B») a «%B»",
        "Copie du fichier %'d sur %'d vers «\u00A0%B\u00A0»",
        "Copie du fichier %'d sur %'d (de «\u00A0%B\u00A0») vers «\u00A0%B\u00A0»",
        "Copia del file %'d di %'d su \"%B\"", "Copia del file %'d di %'d (in \"%B\") su \"%B\"",
        "%'d / %'d 個のファイルを \"%B\" にコピー中", "%'d / %'d 個のファイルを \"%B\" から \"%B\" にコピー中",
        "Kopiëren van bestand %'d van %'d naar '%B'", "Kopiëren van bestand %'d van %'d (in '%B') naar '%B'",
        // One file.
        "Copying \"%B\" to \"%B\"", "»%B« wird nach »%B« kopiert", "Copiando «%B» a «%B»",
        "Copie de «\u00A0%B\u00A0» vers «\u00A0%B\u00A0»", "Copia di \"%B\" in \"%B\"", "\"%B\" を \"%B\" にコピー中",
        "Bezig met kopiëren van '%B' naar '%B'"})
    profile.titles.push_back(std::string("%d%% ") + copying);
  profile.namedLater = true;
  profile.readsHeading = true;
  profile.ending = CopyEnding::StopButtonDisabled;
  profile.errorTexts = {"Error while copying %s"};
  return profile;
}

// caja 1.26: "File Operations", one subtree per job; a cancel disables the job's Cancel
// button and removes the job's subtree, and leaves no status text of its own.
CopyWindowProfile caja() {
  CopyWindowProfile profile = fileManager("caja", "/usr/share/applications/caja.desktop");
  profile.titles = {
      "File Operations",     "Dateivorgänge",  "Operaciones sobre archivos", "Opérations sur les fichiers",
      "Operazioni sui file", "ファイルの操作", "Bestandsbewerkingen"};
  // 'Copying "file00.bin" to "c5"' above its bar.
  profile.readsHeading = true;
  profile.ending = CopyEnding::StopButtonDisabled;
  profile.errorTexts = {"Error while copying %s"};
  return profile;
}

// dolphin 22.12 (KIO's own window): a top-level filler titled "Copying (25% of 120.0 MiB)",
// shown and hidden rather than created and destroyed, its title changing without a word.
CopyWindowProfile dolphin() {
  CopyWindowProfile profile = fileManager("dolphin", "/usr/share/applications/org.kde.dolphin.desktop");
  for (const char* copying :
       {"Copying", "Kopiervorgang", "Copiando", "Copie", "Copia in corso", "コピー", "Kopiëren"}) {
    profile.titles.push_back(copying);
    profile.titles.push_back(std::string(copying) + " (%s)");
  }
  profile.role = kAXGroupRole;
  profile.statusAttribute = kAXTitleAttribute;
  profile.ending = CopyEnding::LastProgress;
  // KIO's message box, and its refusal of a copy too big for the destination, in a message in
  // the main window's view.
  profile.errorTexts = {"Could not read %s", "Could not write %s", "There is not enough space on the disk to write %s"};
  profile.inlineErrors = true;
  // "Keep this window open after transfer is complete" keeps it, full, until closed.
  profile.finishedAtFullBar = true;
  profile.windowsAreChildren = true;
  profile.polled = true;
  return profile;
}

// nautilus 43 (GTK 4): no copy window, see CopyWindowLayout::OperationsPopover. Its labels'
// texts are read by name: GTK 4.8 answers an empty text to a whole-text request. A toast
// still showing an operation's running status is of one that was cancelled, as is a row of
// the popover whose details read "Canceled".
CopyWindowProfile nautilus() {
  CopyWindowProfile profile = fileManager("nautilus", "/usr/share/applications/org.gnome.Nautilus.desktop");
  profile.layout = CopyWindowLayout::OperationsPopover;
  profile.indicatorTitle = "NautilusProgressIndicator";
  profile.popoverTitle = "GtkPopover";
  profile.toastTitle = "AdwToastWidget";
  profile.toastAreaPath = {0, 0};  // libadwaita's toast overlay, the window's content
  profile.statusAttribute = kAXTitleAttribute;
  profile.ending = CopyEnding::Toast;
  profile.errorTexts = {"Error while copying %s"};
  profile.stoppedStatusTexts = {"Canceled",
                                "Abgebrochen",
                                "Cancelado",
                                "Annulé",
                                "Annullato",
                                "キャンセルしました",
                                "Geannuleerd",
                                "Copying “%s” to “%s”",
                                "Copying %'d file to “%s”",
                                "Copying %'d files to “%s”",
                                "Preparing to copy %'d file (%s)",
                                "Preparing to copy %'d files (%s)",
                                "Duplicating “%s”",
                                "»%s« wird nach »%s« kopiert",
                                "%'d Datei wird nach »%s« kopiert",
                                "%'d Dateien werden nach »%s« kopiert",
                                "Kopieren von %'d Datei wird vorbereitet (%s)",
                                "Kopieren von %'d Dateien wird vorbereitet (%s)",
                                "»%s« wird dupliziert",
                                "Copiando «%s» a «%s»",
                                "Copiando %'d archivo a «%s»",
                                "Copiando %'d archivos a «%s»",
                                "Preparándose para copiar %'d archivo (%s)",
                                "Preparándose para copiar %'d archivos (%s)",
                                "Duplicando «%s»",
                                "Copie de « %s » vers « %s »",
                                "Copie de %'d fichier vers « %s »",
                                "Copie de %'d fichiers vers « %s »",
                                "Préparation de la copie de %'d fichier (%s)",
                                "Préparation de la copie de %'d fichiers (%s)",
                                "Duplication de « %s »",
                                "Copia di «%s» su «%s»",
                                "Copia di %'d file su «%s»",
                                "Preparazione alla copia di %'d file (%s)",
                                "Duplicazione di «%s»",
                                "“%s”から“%s”にコピー中",
                                "%'d 個のファイルを“%s”にコピー中",
                                "%'d 個のファイル (%s) をコピーする準備中です",
                                "“%s”を複製中",
                                "‘%s’ naar ‘%s’ kopiëren",
                                "%'d bestand naar ‘%s’ kopiëren",
                                "%'d bestanden naar ‘%s’ kopiëren",
                                "Kopiëren van %'d bestand voorbereiden (%s)",
                                "Kopiëren van %'d bestanden voorbereiden (%s)",
                                "‘%s’ dupliceren"};
  return profile;
}

// pcmanfm 1.3 (GTK 2, on the bus only with GTK_MODULES=gail:atk-bridge): a dialog "Copying
// files" per operation, created and destroyed; its texts come before its bar ("23.0 MiB /
// 100.0 MiB", "Copying slow.bin", then the bar), each change told. Stop destroys the window
// at once, as the end does: a bar short of its end tells the stop.
CopyWindowProfile pcmanfm() {
  CopyWindowProfile profile = fileManager("pcmanfm", "/usr/share/applications/pcmanfm.desktop");
  profile.titles = {"Copying files"};
  profile.statusTextsBeforeBar = 3;
  profile.ending = CopyEnding::LastProgress;
  return profile;
}

// pcmanfm-qt 1.2 (Qt 5): a dialog "Copy Files", a child of the application, hidden at the end
// or on Cancel; "Processing:" and the file's path, a named label, come before the bar.
// "Files processed:" after it stays at "0 bytes / SIZE" while one file is copied, so no text
// changes as the bar moves: the copy is looked at.
CopyWindowProfile pcmanfmQt() {
  CopyWindowProfile profile = fileManager("pcmanfm-qt", "/usr/share/applications/pcmanfm-qt.desktop");
  profile.titles = {"Copy Files"};
  profile.statusTextsBeforeBar = 2;
  profile.statusAttribute = kAXTitleAttribute;
  profile.ending = CopyEnding::LastProgress;
  profile.windowsAreChildren = true;
  profile.polled = true;
  // A dialog "Error" beside the copy window, answered with OK or Ignore; the copy window stays
  // until it is answered.
  profile.errorTexts = {"Error splicing file: %s"};
  return profile;
}

}  // namespace

const std::vector<CopyWindowProfile>& copyWindowProfiles() {
  static const std::vector<CopyWindowProfile> profiles = {finder(),  thunar(),   nemo(),    caja(),
                                                          dolphin(), nautilus(), pcmanfm(), pcmanfmQt()};
  return profiles;
}

const CopyWindowProfile& finderProfile() { return copyWindowProfiles().front(); }

bool isCopyWindowProfileApplication(const std::string& identifier) {
  return std::any_of(copyWindowProfiles().begin(), copyWindowProfiles().end(), [&](const CopyWindowProfile& profile) {
    const auto& ids = profile.applicationIdentifiers;
    return std::find(ids.begin(), ids.end(), identifier) != ids.end();
  });
}
