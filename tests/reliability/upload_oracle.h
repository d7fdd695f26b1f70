#pragma once
// What a serial upload of the fixture database may leave behind when its line n fails, worked
// out from the upload's plan before the run, so that it does not depend on how the run itself
// went: the change flags that may be cleared, the access codes that may be taken over, and the
// lines a following changes-only upload must send.

#include "link/upload.h"
#include "link/upload_dialog.h"
#include "model/key_registry.h"
#include "model/settings_model.h"
#include "storage/ini.h"
#include "tests/link/upload_fixture.h"

#include <QHash>
#include <QSet>
#include <QTest>

namespace kvx::test {

// The items of a complete upload in the order of the lines that carry them.
struct PlanLines {
    struct Item {
        int first = 0; // 1-based line numbers; first > last: nothing to send
        int last = 0;
        QList<const bool*> flags;  // any of them set: a changes-only upload sends the item
        QList<const bool*> clears; // cleared once its lines are accepted
        bool completeOnly = false;
    };
    struct Code {
        int line; // 1-based line that sends the code
        UploadStep::TakeOver kind;
        int port;
    };
    int total = 0;
    QList<Item> items;
    QList<Code> codes;

    PlanLines() {
        for (const UploadStep& s : UploadPlan()) {
            switch (s.kind) {
            case UploadStep::Send: {
                bool sent = true;
                int n = 0;
                for (const UploadStep::Row& r : s.rows) {
                    sent = sent && !CommandNotSent(*r.row, r.n);
                    n += int(RenderCommand(*r.row, r.n).size());
                }
                if (!sent) break;
                Item item{total + 1, total + n, {}, {}, s.completeOnly};
                for (const bool* f : s.flags) item.flags.append(f);
                for (const bool* f : s.clears) item.clears.append(f);
                total += n;
                items.append(item);
                break;
            }
            case UploadStep::AccessCode:
                ++total;
                codes.append({total, s.takeOver, s.rows.front().n});
                items.append({total, total, {}, {}, true});
                break;
            case UploadStep::ClearFlags: {
                // Flags shared by the items before: cleared once all of them went through.
                Item shared{total + 1, total, {}, {}, false};
                for (const bool* f : s.clears) shared.clears.append(f);
                items.append(shared);
                break;
            }
            default:
                break;
            }
        }
    }

    // Flags that may be clear once the first `accepted` lines got through.
    QSet<const bool*> clearable(int accepted) const {
        QSet<const bool*> out;
        for (const Item& i : items)
            if (i.last <= accepted)
                for (const bool* f : i.clears) out.insert(f);
        return out;
    }

    // The lines (1-based numbers of the complete upload) that a changes-only upload must send
    // after a run whose first `accepted` lines got through: every item one of whose flags still
    // waits for a line that did not get through.
    QList<int> resent(int accepted) const {
        QSet<const bool*> waiting;
        for (const Item& i : items)
            if (i.last > accepted)
                for (const bool* f : i.flags) waiting.insert(f);
        QList<int> out;
        for (const Item& i : items) {
            if (i.completeOnly) continue;
            bool send = false;
            for (const bool* f : i.flags) send = send || waiting.contains(f);
            if (send)
                for (int l = i.first; l <= i.last; ++l) out.append(l);
        }
        return out;
    }
};

// Every change flag element by its address, named for the messages.
inline QHash<const bool*, QString> changeFlagNames() {
    QHash<const bool*, QString> out;
    for (const ChangeFlagInfo& f : ChangeFlagList())
        for (int i = 1; i <= f.dimension; ++i)
            out.insert(&f.flag(i), QStringLiteral("%1(%2)").arg(QLatin1String(f.name)).arg(i));
    return out;
}

// An access code in the model and in the database: the one in use and the one waiting.
struct CodePair {
    QString current, pending;
    bool operator==(const CodePair&) const = default;
};
struct CodeKeys {
    QString current, pending;
};
inline CodeKeys codeKeys(UploadStep::TakeOver kind, int port) {
    switch (kind) {
    case UploadStep::TakeTerminator:
        return {"Terminator", "NewTerminator"};
    case UploadStep::TakeLock:
        return {"Lock", "NewLock"};
    case UploadStep::TakePortUnlock:
        return {QStringLiteral("CurrentPortUnlock(%1)").arg(port),
                QStringLiteral("NewPortUnlock(%1)").arg(port)};
    case UploadStep::NoTakeOver:
        break;
    }
    return {};
}
inline CodePair modelCode(UploadStep::TakeOver kind, int port) {
    switch (kind) {
    case UploadStep::TakeTerminator:
        return {M.Terminator, M.NewTerminator};
    case UploadStep::TakeLock:
        return {M.Lock, M.NewLock};
    case UploadStep::TakePortUnlock:
        return {M.CurrentPortUnlock[port], M.NewPortUnlock[port]};
    case UploadStep::NoTakeOver:
        break;
    }
    return {};
}
inline CodePair fileCode(const IniDocument& doc, const CodeKeys& keys) {
    return {doc.read(QStringLiteral("Unlock"), keys.current),
            doc.read(QStringLiteral("Unlock"), keys.pending)};
}

// Change flags cleared although an item they belong to did not get through: the first
// `accepted` lines of a complete upload did.
inline QStringList clearedButNotSent(const PlanLines& plan, int accepted) {
    const QSet<const bool*> mayClear = plan.clearable(accepted);
    const QHash<const bool*, QString> names = changeFlagNames();
    QStringList wrong;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (!*it.key() && !mayClear.contains(it.key())) wrong << it.value();
    wrong.sort();
    return wrong;
}

// Access codes not taken over exactly when their line got through (the first `accepted`
// lines did), in the model and in the file alike, and any other key of the database that
// changed since `before`.
inline QStringList databaseProblems(const PlanLines& plan, const IniDocument& before,
                                    int accepted) {
    QStringList problems;
    const IniDocument after = IniDocument::load(M.DatFileName);
    QSet<QString> codeKeyNames;
    const auto show = [](const CodePair& c) {
        return QStringLiteral("'%1'/'%2'").arg(c.current, c.pending);
    };
    for (const PlanLines::Code& c : plan.codes) {
        const CodeKeys keys = codeKeys(c.kind, c.port);
        codeKeyNames << keys.current << keys.pending;
        const CodePair was = fileCode(before, keys);
        CodePair expected = was;
        if (c.line <= accepted && !was.pending.isEmpty()) expected = {was.pending, QString()};
        if (modelCode(c.kind, c.port) != expected)
            problems << QStringLiteral("model %1 %2, expected %3")
                            .arg(keys.current, show(modelCode(c.kind, c.port)), show(expected));
        if (fileCode(after, keys) != expected)
            problems << QStringLiteral("database %1 %2, expected %3")
                            .arg(keys.current, show(fileCode(after, keys)), show(expected));
    }
    for (const KeyElement& e : KeysInWriteOrder(true)) {
        const QString section = QLatin1String(e.key->section);
        if (codeKeyNames.contains(e.keyName()) && section == QLatin1String("Unlock")) continue;
        if (after.read(section, e.keyName()) != before.read(section, e.keyName()))
            problems << QStringLiteral("database key %1 changed").arg(e.keyName());
    }
    return problems;
}

// What must hold after any run once the first `accepted` lines of a complete upload got
// through, counted over every run since `before` was read.
inline void checkAfterRun(const PlanLines& plan, const IniDocument& before, int accepted) {
    const QStringList wrong = clearedButNotSent(plan, accepted);
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("cleared but not sent: ") +
                                         wrong.mid(0, 10).join(QStringLiteral(", "))));
    const QStringList problems = databaseProblems(plan, before, accepted);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QVERIFY(!M.CommError && !M.UpdateInterrupted);
}

} // namespace kvx::test
