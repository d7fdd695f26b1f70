// The check of the program's tables as it starts: the tables hold, and a check that fails is
// shown by name in the system error box before the program ends.

#include "editors/timers/timers_logic.h"
#include "model/key_registry.h"
#include "model/system_error.h"
#include "shell/start_check.h"
#include "storage/load_sections.h"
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
    // sent), a field of the memory image for each element (or the reason the image does not
    // carry it) and an editor's control (or the reason none edits it). Each place left out
    // stops the start, naming the setting and the place.
    void everySettingHasItsPlaces_data() {
        using Plant = std::function<void(SettingPlaces&)>;
        using Has = std::function<bool(const DatabaseKey&)>;
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QString>("error");
        const auto hangTime1 = [](const DatabaseKey& key) {
            return &key == &RequireSetting(u"HangTime1");
        };
        // The places as the program has them, but none for HangTime1 in `has`.
        const auto without = [hangTime1](Has SettingPlaces::*has) {
            return Plant([has, hangTime1](SettingPlaces& places) {
                places.*has = [all = places.*has, hangTime1](const DatabaseKey& key) {
                    return !hangTime1(key) && all(key);
                };
            });
        };
        // The image as the program has it, but without the listed elements of HangTime1.
        const auto imageWithout = [hangTime1](QList<int> elements) {
            return Plant([elements, hangTime1](SettingPlaces& places) {
                places.inImage = [all = places.inImage, elements, hangTime1](const DatabaseKey& key,
                                                                             int element) {
                    return !(hangTime1(key) && elements.contains(element)) && all(key, element);
                };
            });
        };
        using Reasons = std::vector<SettingReason> SettingPlaces::*;
        // The places as the program has them, but `setting` not listed in `reasons`.
        const auto unlisted = [](Reasons reasons, const char* setting) {
            return Plant([reasons, setting](SettingPlaces& p) {
                std::erase_if(p.*reasons, [setting](const SettingReason& r) {
                    return QLatin1String(r.setting) == QLatin1String(setting);
                });
            });
        };
        // ... or listed there from element `from` on, for a planted reason.
        const auto listed = [unlisted](Reasons reasons, const char* setting, int from = 1) {
            return Plant(
                [reasons, setting, from, unlist = unlisted(reasons, setting)](SettingPlaces& p) {
                    unlist(p);
                    (p.*reasons).push_back({setting, "planted", from});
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
        row("no image field", imageWithout({1, 2, 3}),
            "Setting \"HangTime1\" has no field in the memory image and is not listed as "
            "outside the image");
        // A field that covers port 1 of 3 leaves ports 2 and 3 without one.
        row("an image field for one port only", imageWithout({2, 3}),
            "Setting \"HangTime1\" has no field in the memory image for element 2 and is not "
            "listed as outside the image");
        row("an image field without the last port", imageWithout({3}),
            "Setting \"HangTime1\" has no field in the memory image for element 3 and is not "
            "listed as outside the image");
        row("no editor control", without(&SettingPlaces::edited),
            "Setting \"HangTime1\" has no control in an editor and is not listed as edited "
            "otherwise");
        row("no reason it is not sent", unlisted(&SettingPlaces::notSent, "FirmwareVersion"),
            "Setting \"FirmwareVersion\" has no command row and is not listed as not sent");
        row("no reason it is outside the image", unlisted(&SettingPlaces::outsideImage, "RxEnable"),
            "Setting \"RxEnable\" has no field in the memory image and is not listed as "
            "outside the image");
        // The image holds the remote-base memories 1 to 10; the RTC board's records the rest.
        row("no reason the image holds only some elements",
            unlisted(&SettingPlaces::outsideImage, "CTCSS"),
            "Setting \"CTCSS\" has no field in the memory image for element 11 and is not "
            "listed as outside the image");
        row("listed outside the image from an element too late",
            listed(&SettingPlaces::outsideImage, "CTCSS", 12),
            "Setting \"CTCSS\" has no field in the memory image for element 11 and is not "
            "listed as outside the image");
        row("listed outside the image from an element it has",
            listed(&SettingPlaces::outsideImage, "CTCSS", 10),
            "Setting \"CTCSS\" is listed as outside the image from element 10 (planted), yet "
            "element 10 has a field in the memory image");
        row("listed outside the image from an element it lacks",
            listed(&SettingPlaces::outsideImage, "CTCSS", 41),
            "Setting \"CTCSS\" is listed as outside the image from element 41, which it does "
            "not have (planted)");
        row("no reason it has no editor control",
            unlisted(&SettingPlaces::editedOtherwise, "NewLock"),
            "Setting \"NewLock\" has no control in an editor and is not listed as edited "
            "otherwise");
        row("listed as not sent, yet sent", listed(&SettingPlaces::notSent, "HangTime1"),
            "Setting \"HangTime1\" is listed as not sent (planted), yet it has a command row");
        row("listed as outside the image, yet in it",
            listed(&SettingPlaces::outsideImage, "HangTime1"),
            "Setting \"HangTime1\" is listed as outside the image (planted), yet it has a "
            "field in the memory image");
        row("listed as edited otherwise, yet edited",
            listed(&SettingPlaces::editedOtherwise, "HangTime1"),
            "Setting \"HangTime1\" is listed as edited otherwise (planted), yet it has a control "
            "in an editor");
        row("a listed name that is no setting", listed(&SettingPlaces::editedOtherwise, "HangTime"),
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

    // A load check by a range or key count takes it from its setting's declaration; one that
    // takes what its setting does not declare stops the start, naming the row and the setting.
    void aLoadCheckTakesWhatItsSettingDeclares_data() {
        QTest::addColumn<std::function<load::KeyCheck()>>("row");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, std::function<load::KeyCheck()> make,
                            const char* error) {
            QTest::newRow(name) << make << QString::fromLatin1(error);
        };
        row(
            "a number in its range",
            [] { return load::KeyCheck{.stem = "TOTReset", .fails = load::Number()}; }, "");
        row(
            "keys of their count",
            [] { return load::KeyCheck{.stem = "APPrefix", .fails = load::Dtmf()}; }, "");
        row(
            "a number of a setting without a range",
            [] { return load::KeyCheck{.stem = "FanSelect", .fails = load::Number()}; },
            "Load check of \"FanSelect\": Setting \"FanSelect\" declares no range");
        row(
            "a check of its own by a range the setting lacks",
            [] {
                return load::KeyCheck{
                    .stem = "TimeoutLink",
                    .fails = load::Check::ofRange([](const QString&, Range) { return false; })};
            },
            "Load check of \"TimeoutLink\": Setting \"TimeoutLink\" declares no range");
        row(
            "keys of a setting that declares a range",
            [] { return load::KeyCheck{.stem = "HangTime1", .fails = load::Dtmf()}; },
            "Load check of \"HangTime1\": Setting \"HangTime1\" declares no key count");
    }
    void aLoadCheckTakesWhatItsSettingDeclares() {
        QFETCH(std::function<load::KeyCheck()>, row);
        QFETCH(QString, error);
        // The program's own sections, with the planted row in a block of its own.
        std::vector<const std::vector<load::KeyBlock>*> sections = load::LoadSections();
        const std::vector<load::KeyBlock> planted = {load::KeyBlock{{}, {row()}}};
        sections.push_back(&planted);
        QString thrown;
        try {
            load::CheckDeclaredBounds(sections);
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
