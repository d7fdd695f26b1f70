/*
 * Answers the program's requests for boxes, text and files with modal Qt dialogs, translating its
 * button sets, icons and pipe-separated filters on the way in and the user's choice on the way
 * out. Dialogs take the currently active window as parent and block the caller in a nested event
 * loop until closed. Separately, yield lets pending events run in the middle of an operation and
 * counts its nesting, which LongOperationRunning reads to tell handlers that they were started
 * from inside one.
 */
#include "shell/widgets/gui_interaction.h"

#include "model/text.h"
#include "model/widgets/title_width.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace kvx {

namespace {

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* parentWindow() {
    return QApplication::activeWindow();
}

// How deep the running operations' yields are nested.
int yieldDepth = 0;

struct ButtonChoice {
    QMessageBox::StandardButton button;
    Answer answer;
};

// The order counts: messageBox numbers the default button by position in this list and may fall
// back to its first entry.
QList<ButtonChoice> buttonsFor(Buttons b) {
    switch (b) {
    case Buttons::OK:
        return {{QMessageBox::Ok, Answer::OK}};
    case Buttons::OKCancel:
        return {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, Answer::Abort},
                {QMessageBox::Retry, Answer::Retry},
                {QMessageBox::Ignore, Answer::Ignore}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes},
                {QMessageBox::No, Answer::No},
                {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::RetryCancel:
        return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
    }
    // Reached only by a value outside the enumerators; the list must never be empty, since
    // messageBox calls first() on it.
    return {{QMessageBox::Ok, Answer::OK}};
}

QMessageBox::Icon iconFor(Icon i) {
    switch (i) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Qt asks before overwriting unless told otherwise, so a flag is needed only to turn the question
// off.
QFileDialog::Options optionsFor(const FileChoice& c) {
    QFileDialog::Options o;
    if (!c.overwritePrompt) o |= QFileDialog::DontConfirmOverwrite;
    return o;
}

// QFileDialog's getOpenFileName or getSaveFileName.
using FileDialogCall = QString (*)(QWidget*, const QString&, const QString&, const QString&,
                                   QString*, QFileDialog::Options);

// Asks for a file with the choice's title, folder, file name, filters and chosen filter.
QString chooseFile(const FileChoice& c, FileDialogCall ask) {
    const QString filter = qtFilterFromPipes(c.filter);
    QString selected;
    const QStringList filters = filter.split(QStringLiteral(";;"));
    // filterIndex counts from 1: with two filters, 2 picks filters[1], while 0 or 3 leaves the
    // selection empty and the choice to the dialog.
    if (c.filterIndex >= 1 && c.filterIndex <= filters.size())
        selected = filters[c.filterIndex - 1];
    QString start = c.initialDir;
    // A relative name is joined to the folder, so the dialog opens there with the name filled in;
    // an absolute name replaces the folder.
    if (!c.fileName.isEmpty()) start = QFileInfo(QDir(c.initialDir), c.fileName).filePath();
    return ask(parentWindow(), c.title, start, filter, &selected, optionsFor(c));
}

} // namespace

QString qtFilterFromPipes(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    // Takes description and pattern in pairs; a last piece without a partner is dropped, and an
    // empty input gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        // Qt separates patterns by spaces: "*.a;*.b" becomes "*.a *.b".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, so they are added only where missing: "Text"
        // with "*.txt" becomes "Text (*.txt)", but "Text (*.txt)" stays as it is.
        if (desc.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            out.append(desc);
        else
            out.append(desc + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

Answer GuiInteraction::messageBox(const MessageBoxRequest& r) {
    QMessageBox box(iconFor(r.icon), r.title, QString(r.text).replace(CrLf, QStringLiteral("\n")),
                    QMessageBox::NoButton, parentWindow());
    const auto choices = buttonsFor(r.buttons);
    for (int i = 0; i < choices.size(); ++i) {
        QPushButton* b = box.addButton(choices[i].button);
        // defaultButton counts from 1: for Yes/No, 2 makes No the default; a number outside the
        // list leaves the choice to Qt.
        if (i == r.defaultButton - 1) box.setDefaultButton(b);
    }
    // A box sized to a short text would have its title cut ("Sele... date").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleWidth(box, r.title), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // Without a clicked button this is NoButton, which matches no entry and leads to the fallbacks
    // below.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& s : choices)
        if (s.button == clicked) return s.answer;
    // Closed without a button: the Cancel answer where there is one, else the first.
    for (const auto& s : choices)
        if (s.answer == Answer::Cancel) return s.answer;
    // Abort/Retry/Ignore thus ends as Abort, and Yes/No as Yes.
    return choices.first().answer;
}

std::optional<QString> GuiInteraction::inputBox(const QString& prompt, const QString& title,
                                                const QString& defaultText) {
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(QString(prompt).replace(CrLf, QStringLiteral("\n")));
    dialog.setTextValue(defaultText);
    dialog.setMinimumWidth(TitleWidth(dialog, title));
    // nullopt means cancelled, which callers can tell from an empty text confirmed with OK.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

// Works on a dialog object instead of going through chooseFile, because the default suffix has to
// change while the dialog is open.
QString GuiInteraction::chooseOpenFile(const FileChoice& c) {
    QFileDialog dialog(parentWindow(), c.title, c.initialDir, qtFilterFromPipes(c.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOptions(optionsFor(c));
    const QStringList filters = dialog.nameFilters();
    if (c.filterIndex >= 1 && c.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[c.filterIndex - 1]);
    if (!c.fileName.isEmpty()) dialog.selectFile(c.fileName);
    if (!c.defaultSuffix.isEmpty()) {
        // While the dialog shows the files of that suffix, a name typed without an extension
        // ("myrepeater") is the file with it; under "All files" a name is taken as typed.
        const auto follow = [&dialog, suffix = c.defaultSuffix](const QString& filter) {
            // With suffix "dat", a filter holding "*.dat" sets it, and "All files (*.*)" clears it
            // again.
            dialog.setDefaultSuffix(filter.contains(QStringLiteral("*.") + suffix) ? suffix
                                                                                   : QString());
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
        // The signal reports later choices by the user, so the filter preselected above has to be
        // applied by hand.
        follow(dialog.selectedNameFilter());
    }
    // An empty string means the user cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString GuiInteraction::chooseSaveFile(const FileChoice& c) {
    return chooseFile(c, &QFileDialog::getSaveFileName);
}

void GuiInteraction::beep() {
    QApplication::beep();
}

// A handler run from here may yield again: the depth goes from 1 to 2 and back to 1, so the outer
// operation still counts as running.
void GuiInteraction::yield() {
    // The destructor lowers the count on every way out, an exception included; a count left raised
    // would report an operation running for good.
    struct Depth {
        Depth() { ++yieldDepth; }
        ~Depth() { --yieldDepth; }
    } depth;
    QApplication::processEvents();
}

// True only for code dispatched from within yield; the event loop of a modal box does not raise
// the count by itself.
bool LongOperationRunning() {
    return yieldDepth > 0;
}

// The result tells whether the desktop took the request, not whether a viewer managed to show the
// file.
bool GuiInteraction::openInViewer(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace kvx
