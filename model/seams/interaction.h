#pragma once
// Everything that waits for a person goes through this seam: message boxes, input boxes,
// file choices, the beep, yielding to the event loop and showing a file in the desktop's
// viewer. The program installs the widget implementation; tests install a scripted one.

#include <QString>
#include <optional>

namespace kvx {

enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
// Values as the program has always numbered the answers.
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    QString text;  // lines joined with CR LF
    QString title; // never empty when it reaches an implementation
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 1; // 1-based position of the default button
};

struct FileChoice {
    QString filter; // "Description (*.ext)|*.ext|All files (*.*)|*.*"
    QString title;
    QString fileName; // initial name
    QString initialDir;
    bool overwritePrompt = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool hideReadOnly = false;
    int filterIndex = 1;
    // Added, after a dot, to a name chosen to save under that has no extension ("dat"); for a
    // file to open, to such a name when no file of that name exists.
    QString defaultSuffix;
};

class UserInteraction {
public:
    virtual ~UserInteraction() = default;
    virtual Answer messageBox(const MessageBoxRequest& request) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // "" when the user cancels.
    virtual QString chooseOpenFile(const FileChoice& choice) = 0;
    virtual QString chooseSaveFile(const FileChoice& choice) = 0;
    virtual void beep() = 0;
    // Lets queued events (timer ticks, button clicks) run, as a long operation's loop must.
    virtual void yield() = 0;
    // Shows the file in the desktop's viewer; false when nothing could show it.
    virtual bool openInViewer(const QString& path) = 0;
};

// The implementation in use. Until one is installed a headless default answers every box
// with its default button and cancels every choice.
UserInteraction& ui();
// Installs an implementation (not owned); nullptr restores the headless default.
void setUi(UserInteraction* implementation);

// Installs an implementation for as long as it lives, and puts back the one it found however
// the scope is left (an error thrown included).
class UiInUse {
public:
    explicit UiInUse(UserInteraction& implementation) : previous_(ui()) { setUi(&implementation); }
    ~UiInUse() { setUi(&previous_); }
    UiInUse(const UiInUse&) = delete;
    UiInUse& operator=(const UiInUse&) = delete;

private:
    UserInteraction& previous_;
};

// Title given to boxes that name none.
inline constexpr const char* ApplicationTitle = "KVX";

// Convenience over ui().messageBox: an empty title becomes the application title.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              const QString& title = {}, int defaultButton = 1);
std::optional<QString> InputBox(const QString& prompt, const QString& title = {},
                                const QString& defaultText = {});
void DoEvents();
void Beep();
// The path with ".suffix" added when its file name has no extension ("A5" is "A5.dat"); the
// path itself when it has one, or when the suffix is empty.
QString WithDefaultSuffix(const QString& path, const QString& suffix);
// ui().chooseSaveFile, the name trimmed of blanks and given the choice's default suffix when
// its file name has no extension ("A5" is saved as "A5.dat"); "" when the user cancels.
QString ChooseSaveFile(const FileChoice& choice);
// ui().chooseOpenFile, the name trimmed of blanks; a name that does not exist and has no
// extension stands for the file of that name with the choice's default suffix, when that one
// exists ("myrepeater" opens "myrepeater.dat"). "" when the user cancels.
QString ChooseOpenFile(const FileChoice& choice);

} // namespace kvx
