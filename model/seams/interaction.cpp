/*
 * Puts every question to the user through one replaceable object, and answers by itself while none
 * is installed. The free functions fill in what the caller left out, such as a title or a file
 * suffix, and go through ui() at each call, so a change made by setUi takes effect from the next
 * call on. An installed object must stay alive until another one, or nullptr, replaces it.
 */
#include "model/seams/interaction.h"

#include <QFileInfo>

namespace kvx {
namespace {

class HeadlessInteraction final : public UserInteraction {
public:
    Answer messageBox(const MessageBoxRequest& r) override {
        static constexpr Answer ok[] = {Answer::OK};
        static constexpr Answer okCancel[] = {Answer::OK, Answer::Cancel};
        static constexpr Answer ari[] = {Answer::Abort, Answer::Retry, Answer::Ignore};
        static constexpr Answer ync[] = {Answer::Yes, Answer::No, Answer::Cancel};
        static constexpr Answer yn[] = {Answer::Yes, Answer::No};
        static constexpr Answer rc[] = {Answer::Retry, Answer::Cancel};
        // The one-button list is the starting choice, so a buttons value that matches no case is
        // still answered with OK.
        const Answer* list = ok;
        int n = 1;
        switch (r.buttons) {
        case Buttons::OK:
            break;
        case Buttons::OKCancel:
            list = okCancel, n = 2;
            break;
        case Buttons::AbortRetryIgnore:
            list = ari, n = 3;
            break;
        case Buttons::YesNoCancel:
            list = ync, n = 3;
            break;
        case Buttons::YesNo:
            list = yn, n = 2;
            break;
        case Buttons::RetryCancel:
            list = rc, n = 2;
            break;
        }
        // Button positions count from 1 and the lists from 0: position 2 with YesNo gives index 1,
        // No. A position outside 1..n falls back to the first button, so 3 with OKCancel gives OK
        // and the index stays inside the list.
        const int i = r.defaultButton >= 1 && r.defaultButton <= n ? r.defaultButton - 1 : 0;
        return list[i];
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString chooseOpenFile(const FileChoice&) override { return {}; }
    QString chooseSaveFile(const FileChoice&) override { return {}; }
    void beep() override {}
    void yield() override {}
    bool openInViewer(const QString&) override { return false; }
};

HeadlessInteraction headless;
UserInteraction* current = &headless;

} // namespace

UserInteraction& ui() {
    return *current;
}
void setUi(UserInteraction* implementation) {
    current = implementation ? implementation : &headless;
}

Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title,
              int defaultButton) {
    MessageBoxRequest r;
    r.text = text;
    r.title = title.isEmpty() ? QString::fromLatin1(ApplicationTitle) : title;
    r.buttons = buttons;
    r.icon = icon;
    r.defaultButton = defaultButton;
    return ui().messageBox(r);
}

std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                const QString& defaultText) {
    return ui().inputBox(prompt, title.isEmpty() ? QString::fromLatin1(ApplicationTitle) : title,
                         defaultText);
}

void DoEvents() {
    ui().yield();
}
void Beep() {
    ui().beep();
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    if (path.isEmpty() || suffix.isEmpty()) return path;
    // Only the last path component is tested, so "/a.b/A5" with "dat" still becomes "/a.b/A5.dat".
    // A path ending in a slash has no file name and comes back unchanged.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.contains(u'.')) return path;
    return path + u'.' + suffix;
}

QString ChooseSaveFile(const FileChoice& choice) {
    return WithDefaultSuffix(ui().chooseSaveFile(choice).trimmed(), choice.defaultSuffix);
}

QString ChooseOpenFile(const FileChoice& choice) {
    const QString path = ui().chooseOpenFile(choice).trimmed();
    // The name as chosen wins, even when a file with the suffix exists too.
    if (QFileInfo::exists(path)) return path;
    const QString suffixed = WithDefaultSuffix(path, choice.defaultSuffix);
    // When neither name exists the choice comes back unsuffixed, so a non-empty result does not
    // prove that the file exists.
    return QFileInfo(suffixed).isFile() ? suffixed : path;
}

} // namespace kvx
