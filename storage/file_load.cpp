/*
 * Loads the database named by M.DatFileName into the shared model M. FileLoad clears the model,
 * opens the file, settles the firmware version, opens the error log, settles the RTC and DVR
 * options and then runs the steps of the load sections. A refused file or an abandoned version
 * check returns early; an exception reports the failure and ends the program. Only a run that
 * reaches the end sets M.DatFileLoaded. The option menus and the way the program ends are plugged
 * in from outside and may be absent.
 */
#include "storage/file_load.h"

#include "model/error_log.h"
#include "model/key_registry.h"
#include "model/regular_file.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/tables/init_macros.h"
#include "model/text.h"
#include "storage/ini.h"
#include "storage/key_check.h"
#include "storage/load_sections.h"
#include "storage/program_settings.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace kvx {

namespace {

// Not owned. Null until setLoadOptionMenus is called, so every use tests it first.
LoadOptionMenus* optionMenus = nullptr;
// While this is empty, EndProgram ends the process itself.
std::function<void()> programEnd;

const QString VersionSection = QStringLiteral("Version");
// Read and checked before the sections.
const load::KeyStem FirmwareVersionKey = "FirmwareVersion";
const QString VersionTitle = QLatin1String(VersionDifferenceTitle);

// The version check: false when the user abandons the load.
bool CheckFirmwareVersion(load::LoadContext& load) {
    // Each turn judges the current M.FirmwareVersion. A version that was typed in or overwritten
    // goes round again and is tested like one read from the file.
    for (;;) {
        if (M.FirmwareVersion.isEmpty()) {
            const Answer enter = MsgBox(
                JoinLines({QStringLiteral("This DAT file does not have a Firmware version"),
                           QString(),
                           QStringLiteral("Would you like to enter the version manually now?")}),
                Buttons::YesNo, Icon::Question, VersionTitle);
            if (enter != Answer::Yes) {
                MsgBox(
                    JoinLines({QStringLiteral("Editing a DAT file for one version of the firmware "
                                              "with KVX for a different version can create errors "
                                              "in your data"),
                               QString(), SupportedFirmwareLine()}),
                    Buttons::OK, Icon::Critical, VersionTitle);
                // Declining to enter a version does not stop the load: after the warning it goes
                // on with an empty version.
                return true;
            }
            const std::optional<QString> typed = InputBox(
                QStringLiteral("Enter Firmware Version for this DAT file in format mnn where m is "
                               "major version and nn is minor version (e.g., 528)"),
                QStringLiteral("Enter Firmware Version"));
            // Dots are dropped, so "5.28" becomes "528". A cancelled or blank entry leaves the
            // version empty, and the next turn asks the first question again; answering No there
            // is the way out.
            M.FirmwareVersion = TrimBlanks(typed.value_or(QString()).remove(u'.'));
            if (!M.FirmwareVersion.isEmpty())
                load.writeBack(VersionSection, QStringLiteral("FirmwareVersion"),
                               M.FirmwareVersion);
            continue;
        }
        // Only the leading part has to match: with a prefix of "7", "701" passes and "528" does
        // not.
        if (M.FirmwareVersion.startsWith(M.SupportedFirmwarePrefix)) return true;

        const Answer goOn =
            MsgBox(JoinLines(FirmwareMismatchLines() +
                             QStringList{
                                 QStringLiteral("Editing the DAT file with this version of the "
                                                "KVX could create errors in your data"),
                                 QString(),
                                 QStringLiteral("Do you wish to continue editing this DAT file?")}),
                   Buttons::YesNo, Icon::Critical, VersionTitle, 2);
        // The one answer that abandons the load. FileLoad then returns before it opens the error
        // log.
        if (goOn != Answer::Yes) return false;
        const Answer overwrite =
            MsgBox(QStringLiteral("Do you wish to have KVX overwrite the Version settings in your "
                                  "loaded dat file (this will prevent this error from occuring "
                                  "when you open this dat file in the future)?"),
                   Buttons::YesNo, Icon::Critical, VersionTitle, 2);
        // The user goes on with the mismatch, and neither the file's version nor M.FirmwareVersion
        // is changed.
        if (overwrite != Answer::Yes) return true;
        load.writeBack(VersionSection, QStringLiteral("FirmwareVersion"), QStringLiteral("701"));
        // The model has to change along with the file's key: the loop tests M.FirmwareVersion next
        // and would otherwise repeat the mismatch questions.
        M.FirmwareVersion = QStringLiteral("701");
        load.writeBack(VersionSection, QStringLiteral("KVXVersion"), QStringLiteral("7.01"));
    }
}

void DetermineRTC(load::LoadContext& load) {
    // No value is passed until the key has been read or the user has answered.
    if (optionMenus) optionMenus->tickRTC(std::nullopt);
    const QString stored = load.read(VersionSection, QStringLiteral("HasRTC"));
    // Only an exact "0" or "1" counts. A missing key or other text leads to the question, and the
    // answer is written back as "1" for Yes and "0" otherwise.
    if (stored == QLatin1String("0") || stored == QLatin1String("1")) {
        M.HasRTC = stored == QLatin1String("1");
    } else {
        Beep();
        M.HasRTC =
            MsgBox(QStringLiteral("Is this file for a controller with an RTC installed?"),
                   Buttons::YesNo, Icon::Question, QStringLiteral("RTC Installed?")) == Answer::Yes;
        load.writeBack(VersionSection, QStringLiteral("HasRTC"),
                       M.HasRTC ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (optionMenus) {
        optionMenus->tickRTC(M.HasRTC);
        optionMenus->enableRTC();
    }
}

// The DVR menus and the setting they show agree from the file's key on.
void DetermineDVR(load::LoadContext& load) {
    if (optionMenus) optionMenus->tickDVRWrite(std::nullopt);
    const QString stored = load.read(VersionSection, QStringLiteral("DVRWrite"));
    // Unlike the RTC key, this one is never asked about: whatever is not "1" means off. The tick
    // is set only for "0" or "1", so a missing key gives false without a tick.
    M.DVRWrite = stored == QLatin1String("1");
    if (optionMenus) {
        if (stored == QLatin1String("0") || stored == QLatin1String("1"))
            optionMenus->tickDVRWrite(M.DVRWrite);
        optionMenus->enableDVR();
    }
}

void ClosingReport() {
    // Relies on the two flags that FileLoad clears before the load and again after this report, so
    // it has to run before that second reset.
    if (!M.ErrorFound && !M.WarningFound) return;
    const Answer view = MsgBox(
        JoinLines(
            {QStringLiteral("There were errors and/or warnings in your dat file and default "
                            "values have been assigned."),
             QString(),
             QStringLiteral("RESAVE YOUR DAT FILE IN ORDER TO UPDATE IT WITH THOSE CHANGES AND "
                            "THEN DO A COMPLETE UPLOAD TO PROGRAM CONTROLLER WITH THOSE CHANGES"),
             QString(), QStringLiteral("The error log is located at "), M.ErrorLogPath, QString(),
             QStringLiteral("Do you want to view the error log now?"),
             QStringLiteral("  YES to view error log"),
             QStringLiteral("  NO to bypass viewing for now"),
             QStringLiteral("  (you can always view it later by clicking File|View Error Log"),
             QStringLiteral("   or by opening it with Notepad or some other text editor)")}),
        Buttons::YesNo, Icon::Exclamation, QStringLiteral("DAT File Errors"));
    // The viewer is tried only after Yes. If it fails, the path is shown so that the user can open
    // the log by hand.
    if (view == Answer::Yes && !ui().openInViewer(M.ErrorLogPath))
        MsgBox(JoinLines({QStringLiteral("The error log could not be shown in a viewer."),
                          M.ErrorLogPath}),
               Buttons::OK, Icon::Exclamation);
}

// A database the load cannot read at all is refused before any question: reading it as an
// empty file would ask for a version and default every key of a file that may be fine.
bool Refused(const load::LoadContext& load) {
    // Three open results each give their own reason; any other result returns false and lets the
    // load go on.
    QString reason;
    if (load.opened() == FileOpen::NotRegular)
        reason = QStringLiteral("It is ") + NotRegularFileWords() + QLatin1Char('.');
    else if (load.opened() == FileOpen::TooLarge)
        reason = TooLargeWords();
    else if (load.opened() == FileOpen::Failed)
        reason = QStringLiteral("It could not be read; check that you may read it.");
    else
        return false;
    MsgBox(JoinLines({QStringLiteral("This file cannot be loaded as a dat file:"), M.DatFileName,
                      QString(), reason}),
           Buttons::OK, Icon::Exclamation, QStringLiteral("DAT File Not Loaded"));
    return true;
}

void ShowLoadFailure(const QString& step) {
    // The system error box comes first because the second box refers to it as "the information
    // above". The step is empty when the failure came after the named steps, since FileLoad clears
    // it before the sections run.
    ShowSystemError(QStringLiteral("Declarations"), QStringLiteral("FileLoad"), step);
    MsgBox(
        JoinLines({QStringLiteral("An error occurred while loading from dat file:"), QString(),
                   M.DatFileName, QString(),
                   QStringLiteral("THE DATA FROM THE dat FILE IS INCOMPLETE OR ERRONEOUS.  DO NOT "
                                  "USE IT!!!"),
                   QStringLiteral("The program will now terminate.  Please check the dat file for "
                                  "errors, and the run the program again."),
                   QStringLiteral("If the error continues, please notify Kestova and make sure you "
                                  "give them the information above.")}),
        Buttons::OK, Icon::Critical, QLatin1String(SystemErrorTitle));
}

} // namespace

QString SupportedFirmwareLine() {
    return QStringLiteral("This KVX is for Firmware version: ") + M.SupportedFirmwarePrefix +
           QStringLiteral("xx");
}

// One entry per line, an empty one making a blank line. It reads M.FirmwareVersion when called, so
// it must be called before that version is overwritten.
QStringList FirmwareMismatchLines() {
    return {QStringLiteral("This version of KVX is for use with Firmware version ") +
                M.SupportedFirmwarePrefix + QStringLiteral("xx"),
            QStringLiteral("This DAT file is for Firmware version ") + M.FirmwareVersion, QString(),
            QStringLiteral("This version of the KVX is NOT consistent with the Firmware version "
                           "of the DAT file")};
}

// May return when a program end has been set, so a caller must not count on the process being
// gone; FileLoad returns right after the call.
void EndProgram() {
    if (programEnd) {
        programEnd();
        return;
    }
    // _Exit runs no destructors or exit handlers and need not flush, so the open C output streams
    // are flushed here first.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

void setLoadOptionMenus(LoadOptionMenus* menus) {
    optionMenus = menus;
}

void setProgramEnd(std::function<void()> end) {
    programEnd = std::move(end);
}

// Tells whether the load reads the given key. Keys are compared by address, not by name, so the
// argument must be the very object the stems refer to; a copy would not be found.
bool LoadChecks(const DatabaseKey& key) {
    if (&FirmwareVersionKey.key() == &key) return true;
    for (const std::vector<load::KeyBlock>* section : load::LoadSections())
        for (const load::KeyBlock& block : *section)
            for (const load::Step& step : block.steps) {
                // A step names its key either as a check row or as a custom step that declares
                // what it loads. For other steps the stem stays null and the search moves on.
                const auto* row = std::get_if<load::KeyCheck>(&step);
                const load::KeyStem* stem = row ? &row->stem : nullptr;
                if (const auto* custom = std::get_if<load::CustomStep>(&step);
                    custom && custom->loads)
                    stem = &*custom->loads;
                if (stem && &stem->key() == &key) return true;
            }
    return false;
}

void FileLoad() {
    // Declared outside the try block so that the handler can still say which step failed.
    QString step;
    try {
        // The old data goes before the new file is even opened, so a refused file or an abandoned
        // load does not bring it back.
        ClearAllData();
        M.ErrorFound = false;
        M.WarningFound = false;
        load::LoadContext load(M.DatFileName);
        if (Refused(load)) return;

        step = QStringLiteral("Firmware Version");
        M.FirmwareVersion = load.read(VersionSection, FirmwareVersionKey.key().keyName());
        if (!CheckFirmwareVersion(load)) return;

        step = QStringLiteral("Open Error File");
        M.ErrorLogPath = programFile(QStringLiteral("error.log"));
        OpenErrorLog();
        WriteLogHeader();

        step = QStringLiteral("Determine RTC");
        DetermineRTC(load);
        step = QStringLiteral("Determine DVR Write");
        DetermineDVR(load);
        RebuildMacroFunctionList();

        // Without this, a failure in one of the sections would be reported as "Determine DVR
        // Write".
        step.clear();
        for (const std::vector<load::KeyBlock>* section : load::LoadSections()) load.run(*section);
        // A log the folder does not let the program write (one made read-only) is said in the
        // box every file that cannot be written gets; the load itself stands.
        if (QString why; !CloseErrorLog(&why)) ReportUnwritableFile(M.ErrorLogPath, why);

        // Comes after the log is closed, so that a viewer opened from the report does not meet a
        // file still being written.
        ClosingReport();
    } catch (...) {
        // The findings so far are kept, when they can be: the box below is what counts.
        CloseErrorLog();
        ShowLoadFailure(step);
        EndProgram();
        // Needed because EndProgram can return: falling through would mark the incomplete data as
        // loaded.
        return;
    }
    // The findings have been reported by now; cleared flags keep them from being taken for those
    // of later work.
    M.ErrorFound = false;
    M.WarningFound = false;
    M.DatFileLoaded = true;
}

} // namespace kvx
