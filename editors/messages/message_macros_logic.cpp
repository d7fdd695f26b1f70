#include "editors/messages/message_macros_logic.h"

#include "model/tables/init_ids.h"
#include "model/text.h"

namespace kvx {

namespace {

const QString NoneStored = QStringLiteral("NONE STORED");

QString upperTrimmed(const QString& text) {
    return AsciiUpper(TrimBlanks(text));
}

// One row for the 70 boxes MessageSet(1..70); every box has the pending-edit code 1.
QList<Field> messageFields(const MessageMacrosLogic* self) {
    return {{.name = MessageMacrosNames::MessageSet.str(),
             .setting = settingOf(&ControllerSettings::MessageMacro, "MessageMacro",
                                  [self] { return self->MessageCount; }),
             .code = MessageMacrosLogic::MessageCode,
             .transform = upperTrimmed,
             .validator = [](const EditorLogic&, const QString& text,
                             int) { return IsInvalidMessageText(text); },
             .message = QStringLiteral("Invalid Message Macro Contents or Message Macro contains "
                                       "'DVR20' (not allowed in Message Macros) or Message Macro "
                                       "contains more than 9 words"),
             .title = numberedTitle(QStringLiteral("Message Macro ")),
             .flag = flagOf(&ChangeFlags::MessageMacroChanged)}};
}

constexpr int Messages = 0; // the one row

} // namespace

MessageMacrosLogic::MessageMacrosLogic(QObject* parent)
    : EditorLogic(EditorId::MessageMacros, messageFields(this), parent),
      MessageCount(M.HasRTC ? MessageMacroMax : MessageMacroWithoutRTC) {}

void MessageMacrosLogic::count(int n) {
    CharCounter = QString::number(CountWords(working(Messages, n)));
}

void MessageMacrosLogic::display() {
    // Each box shows its message normalised; storing that (as the box's Change does) puts the
    // working copy in normal form.
    for (int n = 1; n <= MessageMacroMax; ++n) {
        if (n > MessageCount) {
            setControlText(Messages, n, QString());
            continue;
        }
        const QString shown = NormalizeWordList(working(Messages, n));
        setControlText(Messages, n, shown);
        work(Messages, n) = upperTrimmed(shown);
        count(n);
    }
}

void MessageMacrosLogic::changed(const Field&, int element) {
    count(element);
}

void MessageMacrosLogic::MessageSet_GotFocus(int n) {
    if (n < 1 || n > MessageCount) return;
    const QString value = working(Messages, n);
    const QString shown = value == NoneStored ? QString() : value;
    if (controlText(Messages, n) != shown) change(Messages, n, shown);
    count(n);
    FocusedMessage = n;
    Q_EMIT statesChanged();
}

bool MessageMacrosLogic::validateElement(int f, int element) {
    // A box is checked before the next one is entered; when the check comes late, the counter
    // already belongs to the box entered since.
    const QString counter = CharCounter;
    const QString value = working(f, element);
    const QString shown = value.isEmpty() ? NoneStored : NormalizeWordList(value);
    if (controlText(f, element) != shown) change(f, element, shown);
    if (element == FocusedMessage)
        count(element);
    else
        CharCounter = counter;
    Q_EMIT statesChanged();
    return EditorLogic::validateElement(f, element);
}

bool MessageMacrosLogic::revalidatePending() {
    return validateElement(Messages, FocusedMessage);
}

} // namespace kvx
