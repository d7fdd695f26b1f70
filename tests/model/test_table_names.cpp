// The names that join the program's tables: every control an editor window binds or governs,
// every key a load check reads, every setting and change flag a command names, every command
// the upload and the access-code dialog send, and every setting the memory image feeds. Each
// resolves when its table is built, and a name that names nothing is refused at once, in
// every build, with an error that names it; the program builds every table, the editors' logic
// and declared names among them, as it starts (tests/shell/test_start_check.cpp). Only the
// controls a window binds or governs, and the rows it binds, wait for the window. A control
// looked up or bound by a name of another kind does not compile.

#include "download/eram_layout.h"
#include "editors/common/widgets/editor_window.h"
#include "editors/portswitches/portswitches_logic.h"
#include "editors/timers/timers_logic.h"
#include "editors/unlock/widgets/frm_unlock.h"
#include "link/command_set.h"
#include "link/upload.h"
#include "model/key_registry.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "storage/key_check.h"
#include "storage/load_sections.h"
#include "tests/support/scripted_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>

using namespace kvx;
using kvx::test::ScriptedUi;

namespace {

// The section of each image field element that is neither an element of a registry setting
// nor the length of an identifier list (or cannot be reached at all), with the element;
// `fed` counts the elements checked.
QStringList ImageFieldsOutsideTheRegistry(int& fed) {
    QHash<const QString*, QString> keyOf;
    for (const KeyElement& e : KeysInWriteOrder(true))
        if (e.key->text) keyOf.insert(&e.value(), e.keyName());
    // The lengths that cut the CW and voice lists are read from the image, not kept.
    for (const ImageSection& section : EramLayout())
        for (const ImageField& f : section.fields)
            if (f.length) keyOf.insert(&f.length(M, f.first), QStringLiteral("length"));
    QStringList outside;
    fed = 0;
    for (const ImageSection& section : EramLayout()) {
        for (const ImageField& f : section.fields) {
            if (!f.setting) continue;
            for (int i = f.first; i < f.first + f.count; ++i) {
                const QString where =
                    QStringLiteral("%1 [%2]").arg(QLatin1String(section.location)).arg(i);
                try {
                    if (!keyOf.contains(&f.setting(M, i))) outside.append(where);
                } catch (const KvxError& e) {
                    outside.append(where + QStringLiteral(": ") + e.description());
                }
                ++fed;
            }
        }
    }
    return outside;
}

// The description of the KvxError `run` throws; a null string when it throws none.
QString errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const KvxError& e) {
        return e.description();
    }
    return {};
}

// A window over the Timers editor that binds one text box to `field`(1) and nothing else.
class OneBoxWindow final : public EditorWindow {
public:
    explicit OneBoxWindow(TextName field) : EditorWindow(std::make_unique<TimersLogic>()) {
        bindText(new QLineEdit(this), field, 1);
    }
};

// A window over a table of its own that binds a text box to each control of `bound`
// ("HangTimer1(2)").
class PlantedWindow final : public EditorWindow {
public:
    PlantedWindow(QList<Field> rows, const QStringList& bound)
        : EditorWindow(std::make_unique<EditorLogic>(EditorId::Timers, std::move(rows))) {
        for (const QString& control : bound) {
            const QByteArray name = control.section(u'(', 0, 0).toLatin1();
            bindText(new QLineEdit(this), TextName(name.constData()),
                     control.section(u'(', 1).chopped(1).toInt());
        }
    }
};

// Control lookups and binds are typed by the name's kind: a name of one kind looks up or binds
// no control of another, and a field's control is bound only by the call of its kind.
template <typename W, typename Name>
concept LooksUp = requires(const EditorWindow& w, Name name) {
    w.requireControl<W>(name, 1);
};
static_assert(LooksUp<QLineEdit, TextName> && LooksUp<QComboBox, ComboName> &&
              LooksUp<QCheckBox, CheckName> && LooksUp<QRadioButton, OptionName> &&
              LooksUp<QLabel, ControlName> && LooksUp<QWidget, ControlName>);
static_assert(!LooksUp<QComboBox, TextName> && !LooksUp<QLineEdit, ComboName> &&
              !LooksUp<QCheckBox, OptionName> && !LooksUp<QWidget, TextName> &&
              !LooksUp<QLineEdit, ValueName> && !LooksUp<QWidget, ValueName>);
// Nor with the name's kind spelt out: a field name is no name of a control of another kind.
template <typename W, typename Kind, typename Name>
concept LooksUpAs = requires(const EditorWindow& w, Name name) {
    w.requireControl<W, Kind>(name, 1);
};
static_assert(LooksUpAs<QLineEdit, TextName, TextName> &&
              LooksUpAs<QWidget, ControlName, ControlName>);
static_assert(!LooksUpAs<QComboBox, ControlName, TextName> &&
              !LooksUpAs<QWidget, ControlName, ComboName> &&
              !LooksUpAs<QLineEdit, TextName, ComboName> &&
              !LooksUpAs<QWidget, EditorName, TextName> &&
              !LooksUpAs<QWidget, EditorName, ControlName>);

// A name becomes a control's text only when asked (`str()`): what takes a control by its text
// (control(), for tests) takes no typed name, of any kind.
static_assert(!std::is_convertible_v<EditorName, QString> &&
              !std::is_convertible_v<TextName, QString> &&
              !std::is_convertible_v<ControlName, QString>);
template <typename Name>
concept LooksUpByText = requires(const EditorWindow& w, Name name) {
    w.control(name, 1);
};
static_assert(LooksUpByText<QString> && !LooksUpByText<TextName> && !LooksUpByText<ComboName> &&
              !LooksUpByText<ControlName> && !LooksUpByText<EditorName>);

// bindControl is the windows' own; a window of the test's makes it public to ask.
class BindProbe final : public EditorWindow {
public:
    using EditorWindow::bindControl;
};
template <typename W, typename Name>
concept Binds = requires(BindProbe& w, W* widget, Name name) {
    w.bindControl(widget, name, 1);
};
static_assert(Binds<QLabel, ControlName> && Binds<QComboBox, ControlName>);
static_assert(!Binds<QLineEdit, TextName> && !Binds<QComboBox, TextName> &&
              !Binds<QComboBox, ComboName> && !Binds<QLabel, ValueName>);
template <typename W, typename Kind, typename Name>
concept BindsAs = requires(BindProbe& w, W* widget, Name name) {
    w.bindControl<W, Kind>(widget, name, 1);
};
static_assert(BindsAs<QLabel, ControlName, ControlName>);
static_assert(!BindsAs<QComboBox, ControlName, ComboName> &&
              !BindsAs<QLineEdit, ControlName, TextName> && !BindsAs<QLabel, EditorName, TextName>);

CommandRow commandRow(const char* serial, const char* flags) {
    return {"DTMFSendMisspelt",
            CommandContext::Port,
            serial,
            nullptr,
            flags,
            false,
            nullptr,
            nullptr,
            nullptr,
            false};
}

Field textField(const char* name, int code) {
    return {.name = QString::fromLatin1(name), .setting = KVX_SETTING(HangTime1), .code = code};
}

} // namespace

class TestTableNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    // One misspelt name in each kind of table, and the error that names it.
    void aMisspeltNameIsRefusedByName_data() {
        QTest::addColumn<std::function<void()>>("build");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, std::function<void()> build, const char* error) {
            QTest::newRow(name) << build << QString::fromLatin1(error);
        };
        row(
            "database key", [] { RequireKey(u"HangTme1"); }, "Unknown database key \"HangTme1\"");
        row(
            "model setting", [] { RequireSetting(u"DTMF"); }, "Unknown setting \"DTMF\"");
        row(
            "change flag", [] { RequireChangeFlag(u"HangTimeChange"); },
            "Unknown change flag \"HangTimeChange\"");
        row(
            "load check",
            [] {
                [[maybe_unused]] const load::KeyCheck check{.stem = "P1Dealy1"};
                load::CheckKeyStems();
            },
            "Unknown database key \"P1Dealy1\"");
        row(
            "load check read", [] { load::KeyCheck{.stem = "P2Dealy1"}.stem.key(); },
            "Unknown database key \"P2Dealy1\"");
        row(
            "command setting",
            [] { ResolveCommandRow(commandRow("*10001{HangTime}", "HangTimeChanged")); },
            "Command DTMFSendMisspelt: Unknown setting \"HangTime\"");
        row(
            "command converted setting",
            [] { ResolveCommandRow(commandRow("*8004{words:VoiceId1}", "")); },
            "Command DTMFSendMisspelt: Unknown setting \"VoiceId1\"");
        row(
            "command fallback setting",
            [] {
                CommandRow r = commandRow("*9000{arg}", "");
                r.arg = "NewPortUnlock|CurrentUnlock";
                ResolveCommandRow(r);
            },
            "Command DTMFSendMisspelt: Unknown setting \"CurrentUnlock\"");
        row(
            "command change flag",
            [] {
                ResolveCommandRow(commandRow("*10001{HangTime1}", "HangTimeChanged|HangTimeChngd"));
            },
            "Command DTMFSendMisspelt: Unknown change flag \"HangTimeChngd\"");
        row(
            "command flag element beyond the flag",
            [] { ResolveCommandRow(commandRow("*2065{Vref}", "MeterChanged[10]")); },
            "Command DTMFSendMisspelt: Unknown change flag element \"MeterChanged[10]\"");
        row(
            "command flag with fewer elements than the row",
            [] {
                CommandRow r = commandRow("*4002{n:2}{Macro}", "MeterChanged");
                r.context = CommandContext::One;
                ResolveCommandRow(r);
            },
            "Command DTMFSendMisspelt: Unknown change flag element \"MeterChanged[40]\"");
        row(
            "command sent with a row of other elements",
            [] {
                CommandRow before = commandRow("*1004{FanTime}", "");
                CommandRow r = commandRow("*4002{n:2}{Macro}", "");
                before.context = r.context = CommandContext::One;
                r.upload.loop = UploadPlace::WithPrevious;
                ResolveCommandRow(r, &before);
            },
            "Command DTMFSendMisspelt: 40 elements, the row before it 1");
        row(
            "command joining a row outside the upload",
            [] {
                CommandRow before = commandRow("*1001{TimeOut}", "");
                CommandRow r = commandRow("*1002{IIDTime}", "");
                before.upload.outside = true;
                r.upload.loop = UploadPlace::JoinsPrevious;
                ResolveCommandRow(r, &before);
            },
            "Command DTMFSendMisspelt: no upload row before it to be sent with");
        // A label with a blank, which no row's label can ever be.
        row(
            "command label", [] { CommandNamed(u"DTMFSend HangTime1"); },
            "Unknown command \"DTMFSend HangTime1\"");
        row(
            "editor field",
            [] {
                EditorLogic(EditorId::Timers, {textField("HangTimer1", 100)})
                    .findField("HangTime1", 2);
            },
            "Unknown Timers control \"HangTime1(2)\"");
        row(
            "editor field index beyond the setting",
            [] {
                EditorLogic(EditorId::Timers, {textField("HangTimer1", 100)})
                    .findField("HangTimer1", 4);
            },
            "Unknown Timers control \"HangTimer1(4)\"");
        row(
            "editor text field without its code",
            [] { EditorLogic(EditorId::Timers, {textField("HangTimer1", 0)}); },
            "Timers control \"HangTimer1\" lacks its pending-edit code");
        row(
            "editor text fields sharing a code",
            [] {
                EditorLogic(EditorId::Timers,
                            {textField("HangTimer1", 100), textField("HangTimer2", 100)});
            },
            "Timers controls \"HangTimer1\" and \"HangTimer2\" share pending-edit code 100");
        row(
            "editor name declared without its row",
            [] {
                static constexpr DeclaredName declared[] = {declaredName(TextName("HangTime1"))};
                TimersLogic().checkDeclaredNames(declared);
            },
            "Unknown Timers control \"HangTime1\"");
        row(
            "editor name declared of another kind than its row",
            [] {
                static constexpr DeclaredName declared[] = {declaredName(ComboName("HangTimer1"))};
                TimersLogic().checkDeclaredNames(declared);
            },
            "Timers control \"HangTimer1\" is declared a combo field but its row is a text field");
        row(
            "editor governing a control it does not declare",
            [] {
                static constexpr DeclaredName declared[] = {
                    declaredName(TimersNames::InActivityMacroSet)};
                TimersLogic().checkDeclaredNames(declared);
            },
            "Unknown Timers control \"TailCounterSet\"");
        row(
            "window binding", [] { OneBoxWindow window(TextName("HangTime1")); },
            "Unknown Timers control \"HangTime1(1)\"");
        row(
            "window lacking a control its editor governs",
            [] { OneBoxWindow(TimersNames::HangTimer1).Form_Load(); },
            "Unknown Timers window control \"InActivityMacroSet\"");
        row(
            "port switch", [] { PortSwitchesLogic::Row(ControlName("PLHi")); },
            "Unknown PortSwitches control \"PLHi\"");
    }
    void aMisspeltNameIsRefusedByName() {
        QFETCH(std::function<void()>, build);
        QTEST(errorOf(build), "error");
    }

    // A row that joins the item of the row before it takes the item's place from that row (the
    // plan reads it there), and whether only a complete upload sends the item, whether it goes
    // by radio and when it is not sent: any of these of its own would be ignored or would hold
    // back the whole item, so the table refuses it.
    void aJoiningRowCarriesNoPlaceOfItsOwn_data() {
        using Set = std::function<void(CommandRow & row, CommandRow & before)>;
        QTest::addColumn<Set>("set");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, Set set, const char* refused) {
            QTest::newRow(name) << set
                                << (refused ? QStringLiteral("Command DTMFSendMisspelt: joins the "
                                                             "item of the row before it, which "
                                                             "alone gives the item's place: it "
                                                             "cannot set ") +
                                                  QLatin1String(refused)
                                            : QString());
        };
        row(
            "nothing of its own", [](CommandRow&, CommandRow&) {}, nullptr);
        row(
            "lock after each",
            [](CommandRow& r, CommandRow&) { r.upload.end = UploadPlace::LockAfterEach; },
            "the group's end");
        row(
            "lock after last",
            [](CommandRow& r, CommandRow&) { r.upload.end = UploadPlace::LockAfterLast; },
            "the group's end");
        row(
            "reopen after last",
            [](CommandRow& r, CommandRow&) { r.upload.end = UploadPlace::ReopenAfterLast; },
            "the group's end");
        row(
            "flags cleared by a later row",
            [](CommandRow& r, CommandRow&) { r.upload.clears = UploadPlace::ByLaterRow; },
            "when the flags are cleared");
        row(
            "access code",
            [](CommandRow& r, CommandRow&) { r.upload.takeOver = TakeOver::TakeLock; },
            "an access code to take over");
        row(
            "interrupt always", [](CommandRow& r, CommandRow&) { r.upload.interruptAlways = true; },
            "the interrupt test");
        row(
            "progress", [](CommandRow& r, CommandRow&) { r.upload.progress = 0; },
            "progress steps");
        row(
            "progress after last",
            [](CommandRow& r, CommandRow&) { r.upload.progressAfterLast = 1; }, "progress steps");
        row(
            "wait after", [](CommandRow& r, CommandRow&) { r.upload.waitAfterMs = 50; },
            "a wait after it");
        row(
            "serial wait after",
            [](CommandRow& r, CommandRow&) { r.upload.serialWaitAfterMs = 100; },
            "a wait after it");
        row(
            "two at once",
            [](CommandRow& r, CommandRow&) {
                r.upload.end = UploadPlace::LockAfterEach;
                r.upload.waitAfterMs = 50;
            },
            "the group's end, a wait after it");
        row(
            "complete only", [](CommandRow& r, CommandRow&) { r.completeOnly = true; },
            "that only a complete upload sends it");
        row(
            "complete only as its item is",
            [](CommandRow& r, CommandRow& before) { before.completeOnly = r.completeOnly = true; },
            "that only a complete upload sends it");
        row(
            "serial only", [](CommandRow& r, CommandRow&) { r.dtmf = ""; }, "serial-only sending");
        row(
            "keys of its own in a serial-only item",
            [](CommandRow&, CommandRow& before) { before.dtmf = ""; }, "DTMF keys of its own");
        row(
            "serial only as its item is",
            [](CommandRow& r, CommandRow& before) { before.dtmf = r.dtmf = ""; }, nullptr);
        // The row's own keys for what it carries, as the Yaesu type's by radio.
        row(
            "keys of another form",
            [](CommandRow& r, CommandRow&) { r.dtmf = "*10002{trim:HangTime2}"; }, nullptr);
        row(
            "not sent when", [](CommandRow& r, CommandRow&) { r.notSentWhen = "0"; },
            "when it is not sent");
    }
    void aJoiningRowCarriesNoPlaceOfItsOwn() {
        QFETCH(std::function<void(CommandRow&, CommandRow&)>, set);
        CommandRow before = commandRow("*10001{HangTime1}", "HangTimeChanged");
        CommandRow r = commandRow("*10002{HangTime2}", "HangTimeChanged");
        r.upload.loop = UploadPlace::JoinsPrevious;
        set(r, before);
        QTEST(errorOf([&] { ResolveCommandRow(r, &before); }), "error");
    }

    // A window leaves no row of its editor's table without a control (a setting that would
    // load, save and upload while nobody can edit it); a value row has none of its own.
    void aRowWithoutAControlIsRefused_data() {
        QTest::addColumn<QList<Field>>("rows");
        QTest::addColumn<QStringList>("bound");
        QTest::addColumn<QString>("error");
        const Field valueRow{.name = QStringLiteral("Kept"),
                             .kind = FieldKind::Value,
                             .setting = KVX_SETTING(FanTime)};
        const auto shared = [](int offset, SettingRef setting, int code) {
            return Field{.name = QStringLiteral("Shared"),
                         .setting = std::move(setting),
                         .controlOffset = offset,
                         .code = code};
        };
        const QStringList hangTimers{"HangTimer1(1)", "HangTimer1(2)", "HangTimer1(3)"};
        QTest::newRow("every row bound")
            << QList<Field>{textField("HangTimer1", 100), textField("Planted", 101)}
            << hangTimers + QStringList{"Planted(1)", "Planted(2)", "Planted(3)"} << QString();
        QTest::newRow("a text row bound to nothing")
            << QList<Field>{textField("HangTimer1", 100), textField("Planted", 101)} << hangTimers
            << "Timers window binds no control to its field \"Planted\"";
        // Ports 2 and 3 would load, save and upload while only port 1 had a box.
        QTest::newRow("a control array bound for one port only")
            << QList<Field>{textField("HangTimer1", 100), textField("Planted", 101)}
            << hangTimers + QStringList{"Planted(1)"}
            << "Timers window binds no control to its field \"Planted(2)\"";
        QTest::newRow("a control array without its last")
            << QList<Field>{textField("HangTimer1", 100)}
            << QStringList{"HangTimer1(1)", "HangTimer1(2)"}
            << "Timers window binds no control to its field \"HangTimer1(3)\"";
        QTest::newRow("a row of a shared name bound to nothing")
            << QList<Field>{shared(0, KVX_SETTING(HangTime1), 1),
                            shared(3, KVX_SETTING(HangTime2), 2)}
            << QStringList{"Shared(1)", "Shared(2)", "Shared(3)"}
            << "Timers window binds no control to its field \"Shared(4-6)\"";
        QTest::newRow("a row of a shared name bound in part")
            << QList<Field>{shared(0, KVX_SETTING(HangTime1), 1),
                            shared(3, KVX_SETTING(HangTime2), 2)}
            << QStringList{"Shared(1)", "Shared(2)", "Shared(3)", "Shared(4)", "Shared(6)"}
            << "Timers window binds no control to its field \"Shared(5)\"";
        QTest::newRow("a value row")
            << QList<Field>{textField("HangTimer1", 100), valueRow} << hangTimers << QString();
    }
    void aRowWithoutAControlIsRefused() {
        QFETCH(QList<Field>, rows);
        QFETCH(QStringList, bound);
        ScriptedUi ui;
        QTEST(errorOf([&] { PlantedWindow(rows, bound).Form_Load(); }), "error");
        QCOMPARE(ui.texts().join(u'\n'), QString()); // no load step failed
    }

    // Building the program's own tables resolves every name they give; a table with a
    // misspelt name fails here (the load checks before the first test runs).
    void everyEditorResolvesItsNames_data() {
        QTest::addColumn<int>("editor");
        for (const EditorInfo& e : Editors()) QTest::newRow(e.name) << static_cast<int>(e.id);
    }
    void everyEditorResolvesItsNames() {
        QFETCH(int, editor);
        ScriptedUi ui;
        std::unique_ptr<EditorWindow> w;
        QCOMPARE(errorOf([&] { w.reset(createEditorWindow(static_cast<EditorId>(editor))); }),
                 QString());
        QCOMPARE(ui.texts().join(u'\n'), QString()); // no load step failed
    }

    // Every check of the database load reads a key the model keeps, for each index its block
    // runs with and without the RTC option.
    void theLoadChecksResolveTheirNames_data() {
        QTest::addColumn<bool>("hasRTC");
        QTest::newRow("RTC") << true;
        QTest::newRow("no RTC") << false;
    }
    void theLoadChecksResolveTheirNames() {
        QFETCH(bool, hasRTC);
        ClearAllData();
        M.HasRTC = hasRTC;
        int checks = 0;
        for (const std::vector<load::KeyBlock>* section : load::LoadSections())
            for (const load::KeyBlock& block : *section) {
                const int count = block.count ? block.count() : 1;
                for (const load::Step& step : block.steps) {
                    const auto* check = std::get_if<load::KeyCheck>(&step);
                    if (!check) continue;
                    const DatabaseKey& key = check->stem.key();
                    for (int i = 1; i <= count; ++i) {
                        const int element = key.array ? i : 1;
                        QVERIFY2(errorOf([&] { key.value(element); }).isNull(),
                                 qPrintable(key.keyName(element)));
                    }
                    ++checks;
                }
            }
        QVERIFY(checks > 100);
    }

    void theAccessCodeDialogResolvesItsNames() {
        ScriptedUi ui;
        QCOMPARE(errorOf([] { frmUnlock dialog; }), QString());
        QCOMPARE(ui.texts().join(u'\n'), QString());
    }

    // Every command the upload sends, with and without the RTC option and the DVR track
    // information, names a row of the catalogue; every row renders each of its elements and
    // finds its change flags.
    void theCommandsResolveTheirNames_data() {
        QTest::addColumn<bool>("hasRTC");
        QTest::addColumn<bool>("dvrWrite");
        QTest::newRow("RTC, DVR") << true << true;
        QTest::newRow("no RTC, no DVR") << false << false;
    }
    void theCommandsResolveTheirNames() {
        QFETCH(bool, hasRTC);
        QFETCH(bool, dvrWrite);
        ClearAllData();
        M.HasRTC = hasRTC;
        M.DVRWrite = dvrWrite;
        QCOMPARE(errorOf([] { UploadPlan(); }), QString());
        for (const CommandRow& row : CommandCatalogue())
            for (int n = 1; n <= CommandElementCount(row); ++n) {
                QCOMPARE(errorOf([&] {
                             RenderCommand(row, n);
                             CommandFlags(row, n);
                         }),
                         QString());
            }
    }

    // Every name the program gives a command of its own has its row.
    void everyNamedCommandHasItsRow() {
        for (int n = 1; n < int(NamedCommand::Count); ++n)
            QCOMPARE(errorOf([n] { CommandNamed(NamedCommand(n)); }), QString());
    }

    // Each field of the memory image feeds elements of a setting of the registry, within its
    // size, so a download never stores a value that the database would not keep; only the
    // lengths of the CW and voice identifiers are the image's own.
    void theImageLayoutFeedsRegistrySettings() {
        int fed = 0;
        QCOMPARE(ImageFieldsOutsideTheRegistry(fed), QStringList());
        QVERIFY(fed > 1000);
    }
};

QTEST_MAIN(TestTableNames)
#include "test_table_names.moc"
