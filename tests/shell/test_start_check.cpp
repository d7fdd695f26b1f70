// The check of the program's tables as it starts: the tables hold, and a check that fails is
// shown by name in the system error box before the program ends.

#include "editors/timers/timers_logic.h"
#include "model/key_registry.h"
#include "model/system_error.h"
#include "shell/start_check.h"
#include "tests/support/scripted_ui.h"

#include <QtTest>
#include <functional>

using namespace kvx;

class TestStartCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theProgramsTablesHold() {
        test::ScriptedUi ui;
        QVERIFY(TablesHoldAtStart());
        QVERIFY(ui.boxes.isEmpty());
    }

    // Every setting of the registry has its load check, a command row (or the reason it is not
    // sent) and a field of the memory image (or the reason the image does not carry it). Each
    // place left out stops the start, naming the setting and the place.
    void everySettingHasItsPlaces_data() {
        using Plant = std::function<void(SettingPlaces&)>;
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QString>("error");
        // The places as the program has them, but none for HangTime1 in `has`.
        const auto without = [](std::function<bool(const DatabaseKey&)> SettingPlaces::*has) {
            return Plant([has](SettingPlaces& places) {
                places.*has = [all = places.*has](const DatabaseKey& key) {
                    return &key != &RequireSetting(u"HangTime1") && all(key);
                };
            });
        };
        const auto row = [](const char* name, Plant plant, const char* error) {
            QTest::newRow(name) << plant << QString::fromLatin1(error);
        };
        row(
            "the program's own", [](SettingPlaces&) {}, "");
        row("no load check", without(&SettingPlaces::loaded),
            "Setting \"HangTime1\" has no load check");
        row("no command row", without(&SettingPlaces::sent),
            "Setting \"HangTime1\" has no command row and is not listed as not sent");
        row("no image field", without(&SettingPlaces::inImage),
            "Setting \"HangTime1\" has no field in the memory image and is not listed as "
            "outside the image");
        row(
            "no reason it is not sent", [](SettingPlaces& p) { p.notSent.clear(); },
            "Setting \"FirmwareVersion\" has no command row and is not listed as not sent");
        row(
            "no reason it is outside the image",
            [](SettingPlaces& p) {
                std::erase_if(p.outsideImage, [](const SettingReason& r) {
                    return QLatin1String(r.setting) == u"RxEnable";
                });
            },
            "Setting \"RxEnable\" has no field in the memory image and is not listed as "
            "outside the image");
        row(
            "listed as not sent, yet sent",
            [](SettingPlaces& p) {
                p.notSent.push_back({"HangTime1", "planted"});
            },
            "Setting \"HangTime1\" is listed as not sent (planted), yet it has a command row");
        row(
            "listed as outside the image, yet in it",
            [](SettingPlaces& p) {
                p.outsideImage.push_back({"HangTime1", "planted"});
            },
            "Setting \"HangTime1\" is listed as outside the image (planted), yet it has a "
            "field in the memory image");
        row(
            "a listed name that is no setting",
            [](SettingPlaces& p) {
                p.notSent.push_back({"HangTime", "planted"});
            },
            "Unknown setting \"HangTime\"");
    }
    void everySettingHasItsPlaces() {
        QFETCH(std::function<void(SettingPlaces&)>, plant);
        QFETCH(QString, error);
        SettingPlaces places = ProgramSettingPlaces();
        plant(places);
        QString thrown;
        try {
            CheckSettingPlaces(places);
        } catch (const KvxError& e) {
            thrown = e.description();
        }
        QCOMPARE(thrown, error);
    }

    void aFailedCheckIsShownByName_data() {
        QTest::addColumn<std::function<void()>>("check");
        QTest::addColumn<QString>("error");
        QTest::newRow("load check")
            << std::function<void()>([] { throw UnknownName(u"database key", u"P1Dealy1"); })
            << QStringLiteral("Unknown database key \"P1Dealy1\"");
        // An editor's name with no row in its table stops the start, without its window.
        QTest::newRow("editor name") << std::function<void()>([] {
            static constexpr DeclaredName declared[] = {declaredName(TextName("HangTimr1"))};
            TimersLogic().checkDeclaredNames(declared);
        }) << QStringLiteral("Unknown Timers control \"HangTimr1\"");
    }
    void aFailedCheckIsShownByName() {
        QFETCH(std::function<void()>, check);
        QFETCH(QString, error);
        test::ScriptedUi ui;
        QVERIFY(!TablesHoldAtStart(check));
        QCOMPARE(ui.titles(), QStringList{QLatin1String(SystemErrorTitle)});
        QVERIFY2(ui.texts().first().contains(error), qPrintable(ui.texts().first()));
    }
};

QTEST_GUILESS_MAIN(TestStartCheck)
#include "test_start_check.moc"
