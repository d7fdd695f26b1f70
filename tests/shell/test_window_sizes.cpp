// Every window opens at a size that shows all it holds on a 1280 x 800 work area: the main
// window's tab strip whole, each editor as the tab strip brings it forward (every page, every
// control inside it, whole captions, boxes wide enough for the longest value they take), and
// the small dialogs with their titles whole and the upload window over the main window.
//
// The offscreen screen is made 1280 x 800 before the application starts. Nothing here resizes
// a window: each is measured at the size it opens with.

#include "download/widgets/progress_bar_form.h"
#include "editors/common/widgets/editor_window.h"
#include "editors/unlock/widgets/frm_unlock.h"
#include "link/widgets/manual_send_window.h"
#include "link/widgets/ttpad_window.h"
#include "link/widgets/update_dialog.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "shell/widgets/about.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/shell/work_area_screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace kvx;
using kvx::test::MainWindowFixture;

namespace {

constexpr QSize WorkArea(1280, 800);
// What a window manager's title bar takes besides the title: its icon and three buttons.
constexpr int TitleBarAllowance = 120;

QString plain(QString caption) {
    // A mnemonic's "&" takes no room; "&&" shows one "&".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QString widest(const QFontMetrics& fm, const QStringList& texts) {
    QString best;
    for (const QString& t : texts)
        if (fm.horizontalAdvance(t) > fm.horizontalAdvance(best)) best = t;
    return best;
}

// `count` of the widest of `tokens`, joined as the box joins them.
QString repeated(const QFontMetrics& fm, const QStringList& tokens, int count,
                 const QString& separator = QStringLiteral(" ")) {
    return QStringList(count, widest(fm, tokens)).join(separator);
}

QStringList dtmfKeys() {
    QStringList keys;
    for (const DTMFKeyRow& k : DTMFKeys) keys << k.key;
    return keys;
}

QStringList tableNames(const NameCodeTable& table) {
    QStringList names;
    for (const TableRow& r : table.rows()) names << r.name;
    return names;
}

// The longest value a bound text box of an editor must show whole, beside what it holds.
QString longestValue(const Field& field, const QFontMetrics& fm) {
    if (field.range && !field.validator)
        return widest(fm, {QString::number(field.range->min), QString::number(field.range->max)});
    const QString name = field.name;
    const QStringList digits{QStringLiteral("0"), QStringLiteral("8")};
    enum Kind { Keys, SpacedKeys, Digits, Functions };
    const struct {
        const char* field;
        int count;
        Kind kind;
    } counted[] = {
        {"MacroSet", 15, Functions},       {"ShortMacroSet", 6, Functions},
        {"MacroCodeSet", 8, Keys},         {"ShortMacroCodeSet", 8, Keys},
        {"DTMFSet", 10, SpacedKeys},       {"RemoteBasePrefixSet", 5, Keys},
        {"OtherFreqStringSet", 9, Digits}, {"DTMFRegenPrefixSet", 6, Keys},
        {"APPrefixSet", 8, Keys},          {"AnswerCodeSet", 15, Keys},
        {"DTMFTestPrefixSet", 5, Keys},    {"PreAccessSet", 3, Keys},
        {"PreProgramSet", 4, Keys},        {"AutoDialNumberSet", 16, Digits},
        {"TollRestrictSet", 16, Digits},   {"OtherCTCSSSet", 2, Digits},
    };
    for (const auto& c : counted) {
        if (name != QLatin1String(c.field)) continue;
        switch (c.kind) {
        case Keys:
            return repeated(fm, dtmfKeys(), c.count, QString());
        case SpacedKeys:
            return repeated(fm, dtmfKeys(), c.count);
        case Digits:
            return repeated(fm, digits, c.count, QString());
        case Functions:
            return repeated(fm, {QStringLiteral("888"), QStringLiteral("000")}, c.count);
        }
    }
    if (name == QLatin1String("MessageSet")) {
        // Nine words, the widest of the vocabulary.
        QStringList words = tableNames(Vocabulary);
        std::sort(words.begin(), words.end(), [&fm](const QString& a, const QString& b) {
            return fm.horizontalAdvance(a) > fm.horizontalAdvance(b);
        });
        return QStringList(words.mid(0, 9)).join(QLatin1Char(' '));
    }
    if (name.startsWith(QLatin1String("CWID"))) {
        // Fifteen characters of a call sign and its marks; the spoken word space is rare.
        QStringList marks = tableNames(CWChars);
        marks.removeIf([](const QString& m) { return m.size() > 1; });
        return repeated(fm, marks, 15);
    }
    if (name.startsWith(QLatin1String("VoiceID")))
        // A station's identification of the full 22 words, spoken call sign and message.
        return QStringLiteral("W A ONE X Y Z REPEATER AND LINK SYSTEM ONE FOUR SIX POINT "
                              "NINE FOUR PL ONE ZERO ZERO POINT ZERO");
    if (name == QLatin1String("MeterSetPointSet")) return QStringLiteral("A35000");
    if (name == QLatin1String("ClockCorrectionSet")) return QStringLiteral("A59");
    return {};
}

// Room for text inside a line edit: the box less its frame and the text margins.
int textRoom(const QLineEdit* box) {
    const int frame =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
    const QMargins m = box->textMargins();
    return box->width() - 2 * frame - m.left() - m.right() - 2 * 2 /* Qt's own margin */ - 1;
}

int comboRoom(const QComboBox* box) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    return box->style()
        ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box)
        .width();
}

QString where(const QWidget* w) {
    QStringList path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        QString n = p->objectName();
        if (n.isEmpty()) n = QString::fromLatin1(p->metaObject()->className());
        if (auto* l = qobject_cast<const QLabel*>(p)) n += QStringLiteral(" \"%1\"").arg(l->text());
        if (auto* b = qobject_cast<const QAbstractButton*>(p))
            n += QStringLiteral(" \"%1\"").arg(b->text());
        if (auto* g = qobject_cast<const QGroupBox*>(p))
            n += QStringLiteral(" \"%1\"").arg(g->title());
        path.prepend(n);
        if (p->isWindow()) break;
    }
    return path.join(QStringLiteral("/"));
}

// What of `top` is cut or hidden at its present size: every visible control must lie inside
// its parent and have at least its layout's minimum, captions and values must fit.
class CutFinder {
public:
    explicit CutFinder(const EditorWindow* editor = nullptr) : editor_(editor) {}

    QStringList find(QWidget* top) {
        problems_.clear();
        visit(top);
        return problems_;
    }

private:
    void report(const QWidget* w, const QString& what) { problems_ << where(w) + ": " + what; }

    // Longest value a box of the editor takes, when it is one of its bound boxes.
    QString sampleFor(const QLineEdit* box) const {
        if (!editor_) return {};
        const EditorLogic& logic = editor_->logic();
        for (int f = 0; f < logic.fields().size(); ++f) {
            const Field& field = logic.field(f);
            if (field.kind != FieldKind::Text) continue;
            for (int c = 0; c <= field.setting.size + field.controlOffset; ++c)
                if (editor_->control(field.name, c) == box)
                    return longestValue(field, box->fontMetrics());
        }
        return longestValue(Field{.name = box->objectName()}, box->fontMetrics());
    }

    void checkLeaf(QWidget* w) {
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            const QFontMetrics fm = box->fontMetrics();
            const QString need = widest(fm, {box->text(), sampleFor(box)});
            if (fm.horizontalAdvance(need) > textRoom(box))
                report(w, QStringLiteral("%1 px wide cuts \"%2\"").arg(box->width()).arg(need));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            const QString need = widest(combo->fontMetrics(), items);
            if (combo->fontMetrics().horizontalAdvance(need) > comboRoom(combo))
                report(w, QStringLiteral("%1 px wide cuts \"%2\"").arg(combo->width()).arg(need));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap()) {
                if (label->height() < label->heightForWidth(label->width()))
                    report(w, QStringLiteral("wrapped text cut off at the bottom"));
            } else if (label->width() < label->sizeHint().width() ||
                       label->height() < label->sizeHint().height()) {
                report(w, QStringLiteral("text cut"));
            }
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The style's own least width for a button is no part of its caption.
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            const int room = button->style()
                                 ->subElementRect(QStyle::SE_PushButtonContents, &opt, button)
                                 .width();
            const int need = button->fontMetrics().horizontalAdvance(plain(button->text()));
            if (room < need)
                report(w, QStringLiteral("caption cut (%1 px for %2 px)").arg(room).arg(need));
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QProgressBar*>(w)) {
            if (w->width() < w->sizeHint().width())
                report(w, QStringLiteral("caption cut (%1 of %2 px)")
                              .arg(w->width())
                              .arg(w->sizeHint().width()));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // Rows whole; a short fixed list (the sixteen keys) without scrolling.
            if (list->horizontalScrollBar()->maximum() > 0)
                report(w, QStringLiteral("rows cut at the side"));
            if (list->count() <= 16 && list->verticalScrollBar()->maximum() > 0)
                report(w, QStringLiteral("%1 rows, not all shown").arg(list->count()));
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (QToolButton* arrow : bar->findChildren<QToolButton*>())
                if (arrow->isVisible()) report(w, QStringLiteral("scroll arrows shown"));
            for (int t = 0; t < bar->count(); ++t) {
                const QRect r = bar->tabRect(t);
                if (!bar->rect().contains(r) ||
                    r.width() < bar->fontMetrics().horizontalAdvance(plain(bar->tabText(t))))
                    report(w, QStringLiteral("tab \"%1\" not whole").arg(bar->tabText(t)));
            }
        }
    }

    void visit(QWidget* w) {
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (!child || child->isWindow() || !child->isVisible()) continue;
            if (!w->rect().contains(child->geometry()))
                report(child, QStringLiteral("lies outside its parent"));
            if (child->layout() || qobject_cast<QGroupBox*>(child)) {
                const QSize min = child->minimumSizeHint();
                if (child->width() < min.width() || child->height() < min.height())
                    report(child, QStringLiteral("squeezed below its minimum"));
            }
            const bool leaf =
                qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
                qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) ||
                qobject_cast<QTabBar*>(child) || qobject_cast<QAbstractScrollArea*>(child) ||
                qobject_cast<QProgressBar*>(child);
            if (leaf)
                checkLeaf(child);
            else
                visit(child);
        }
    }

    const EditorWindow* editor_;
    QStringList problems_;
};

// Every page of every tab control of `window` in turn; the caller's check runs on each.
template <typename Check> void onEveryPage(QWidget* window, const Check& check) {
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
        check(QStringLiteral("-"));
        return;
    }
    for (QTabWidget* t : tabs) {
        for (int page = 0; page < t->count(); ++page) {
            if (!t->isTabEnabled(page)) continue;
            t->setCurrentIndex(page);
            QCoreApplication::processEvents();
            check(t->tabText(page));
        }
    }
}

// The label of a child window's title bar is wide enough for its whole title.
bool titleFits(const QMdiSubWindow* sub) {
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.text = sub->windowTitle();
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.subControls = QStyle::SC_All;
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(0, 0, sub->width(), height);
    const QRect label =
        sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, sub);
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    return label.width() >= fm.horizontalAdvance(sub->windowTitle());
}

} // namespace

class TestWindowSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        InitProgram();
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(screen->availableGeometry().size(), WorkArea);
    }

    // At the first start the frame fits the work area and its tab strip shows every tab whole.
    void mainWindowFirstSize() {
        MainWindowFixture f;
        KVXMain& w = f.start();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(work.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w.frameGeometry().x())
                                .arg(w.frameGeometry().y())
                                .arg(w.frameGeometry().width())
                                .arg(w.frameGeometry().height())));
        const QStringList cut = CutFinder().find(w.tabStrip()->parentWidget());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Each editor, brought forward by its tab, shows everything on every one of its pages,
    // without scroll bars in the frame.
    void editorShowsAllItHolds_data() {
        QTest::addColumn<int>("tab");
        for (int t = 0; t < TabCount; ++t) QTest::newRow(editorTab(t).editor) << t;
    }
    void editorShowsAllItHolds() {
        QFETCH(int, tab);
        MainWindowFixture f;
        f.startWithDatabase();
        KVXMain& w = *f.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.tabStrip()->setCurrentIndex(tab);
        QMdiSubWindow* sub = w.editorWindow(tab);
        QVERIFY(sub);
        QCOMPARE(w.mdiArea()->activeSubWindow(), sub);
        auto* editor = qobject_cast<EditorWindow*>(sub->widget());
        QVERIFY(editor);
        QCoreApplication::processEvents();

        QStringList cut;
        const QRect viewport = w.mdiArea()->viewport()->rect();
        if (!viewport.contains(sub->geometry()))
            cut << QStringLiteral("%1x%2 at %3,%4 in a work area of %5x%6")
                       .arg(sub->width())
                       .arg(sub->height())
                       .arg(sub->x())
                       .arg(sub->y())
                       .arg(viewport.width())
                       .arg(viewport.height());
        if (w.mdiArea()->horizontalScrollBar()->isVisible() ||
            w.mdiArea()->verticalScrollBar()->isVisible())
            cut << QStringLiteral("the work area scrolls");
        if (!titleFits(sub)) cut << QStringLiteral("title cut");

        CutFinder finder(editor);
        onEveryPage(editor, [&](const QString& page) {
            for (const QString& c : finder.find(sub)) cut << page + QStringLiteral(": ") + c;
        });
        for (const QString& c : std::as_const(cut)) qInfo().noquote() << c;
        QVERIFY2(cut.isEmpty(), "something is cut or hidden: see the lines above");
    }

    // On first use, with no placement in kvx.ini, the upload window opens over the middle of
    // the main window; a placement kvx.ini holds is kept.
    void uploadWindowFirstPlacement() {
        MainWindowFixture f;
        KVXMain& w = f.start();
        w.resize(900, 560); // anywhere but in the middle of the screen
        w.move(340, 200);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            UpdateDialog d(&w);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            const QPoint offset = d.frameGeometry().center() - w.frameGeometry().center();
            QVERIFY2(offset.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        }
        f.setSetting(QStringLiteral("Window Left"), QStringLiteral("1500"),
                     QStringLiteral("Update"));
        f.setSetting(QStringLiteral("Window Top"), QStringLiteral("3000"),
                     QStringLiteral("Update"));
        UpdateDialog d(&w);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.pos(), QPoint(100, 200));
    }

    // The small dialogs open wide enough for their whole title and everything they hold.
    void dialogShowsTitleAndControls_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("ManualSendData") << "ManualSendData";
        QTest::newRow("TTPad") << "TTPad";
        QTest::newRow("Update") << "Update";
        QTest::newRow("frmUnlock") << "frmUnlock";
        QTest::newRow("About") << "About";
        QTest::newRow("Company") << "Company";
        QTest::newRow("ProgressBarForm") << "ProgressBarForm";
    }
    void dialogShowsTitleAndControls() {
        QFETCH(QString, name);
        test::TestHome home;
        std::unique_ptr<QDialog> d;
        if (name == QLatin1String("ManualSendData")) d = std::make_unique<ManualSendData>();
        if (name == QLatin1String("TTPad")) d = std::make_unique<TTPad>();
        if (name == QLatin1String("Update")) d = std::make_unique<UpdateDialog>();
        if (name == QLatin1String("frmUnlock")) d = std::make_unique<frmUnlock>();
        if (name == QLatin1String("About")) d = std::make_unique<About>();
        if (name == QLatin1String("Company")) d = std::make_unique<Company>();
        if (name == QLatin1String("ProgressBarForm")) d = std::make_unique<ProgressBarForm>();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // A title bar gives the title what its buttons and icon leave.
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const int title = QFontMetrics(titleFont).horizontalAdvance(d->windowTitle());
        QVERIFY2(
            d->width() >= title + TitleBarAllowance,
            qPrintable(QStringLiteral("%1 px for a title of %2 px").arg(d->width()).arg(title)));
        const QStringList cut = CutFinder().find(d.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

// A 1280 x 800 screen for the offscreen platform. Run on a real display of that size
// (QT_QPA_PLATFORM=xcb) to see the same with the desktop's fonts and window manager.
int main(int argc, char** argv) {
    return kvx::test::runOnWorkArea<TestWindowSizes>(WorkArea, argc, argv);
}

#include "test_window_sizes.moc"
