#pragma once
// Loads of a known-good database with a few keys changed, for the section tests.
//
// The good database (fixtures/storage/sections/good.dat) holds a valid value for every key and
// loads with an empty log. An overlay is an INI text of the keys to change: "Key=value" sets a
// key, "Key=<remove>" deletes it, "*=<remove>" deletes every database key of its section.

#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvx::test {

class SectionLoad {
public:
    SectionLoad();
    ~SectionLoad();

    // Writes good.dat with the overlay applied as the database and loads it.
    void load(const QByteArray& overlay);
    void loadFixture(const QString& overlayName) { load(readBytes(fixturePath(overlayName))); }

    // error.log as written.
    QByteArray log() const;
    // The findings of error.log, one string per block (lines joined by CR LF).
    QStringList findings() const;
    // The header error.log starts with for this database.
    QByteArray header() const;
    // A key of the database file after the load ("" when missing).
    QString fileValue(const QString& section, const QString& key) const;
    // A model value by its key ("HangTime1(2)", "FanTime"), a change flag by its name
    // ("RcvMacroActiveChanged(2)", "DTMFRegenChanged") or one of "AutopatchEdited",
    // "LockEqualsTerminator", "DatFileLoaded" ("1"/"0" for flags); nullopt when unknown.
    static std::optional<QString> modelValue(const QString& name);
    // modelValue, or with "file:Section/Key" fileValue.
    std::optional<QString> value(const QString& name) const;
    // Compares "name=value" expectations (see value), failing the running test on a difference.
    void expect(const QStringList& expectations) const;

    static QString fixturePath(const QString& name);

    TestHome home;
    mutable ManualClock clock;
    ScriptedUi ui;
    QString datPath;
    bool programEnded = false;
};

// "Key(3)" -> ("Key", 3); "Key" -> ("Key", 1) with array false.
struct KeyRef {
    QString stem;
    int index = 1;
    bool indexed = false;
};
KeyRef ParseKeyRef(const QString& name);

} // namespace kvx::test
