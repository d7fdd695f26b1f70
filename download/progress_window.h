#pragma once
// The modeless progress window that the dumps and the decoders show while they work. Logic
// talks to it through this interface so that it runs headless in tests; the program installs
// the real window (download/widgets/).

#include <QString>

namespace kvx {

// The window's four status labels; exactly one of them shows at a time.
enum class ProgressLabel {
    Downloading,      // "Downloading Data"
    DecodeController, // "Decoding Controller Data"
    DecodeAP,         // "Decoding Autopatch Data"
    DecodingRTC,      // "Decoding RTC Data"
};

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Shows the window without blocking the rest of the program.
    virtual void showModeless() = 0;
    virtual void hide() = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setLabelVisible(ProgressLabel label, bool visible) = 0;
    virtual void setBarVisible(bool visible) = 0;
    virtual void setBarMax(int max) = 0;
    virtual void setBarValue(int value) = 0;
    virtual int barMax() const = 0;
    virtual int barValue() const = 0;
};

// The window in use. Until one is installed a headless stand-in keeps the bar's numbers and
// shows nothing.
ProgressWindow& progressWindow();
// Installs an implementation (not owned); nullptr restores the headless stand-in.
void setProgressWindow(ProgressWindow* implementation);

// Shows `label` and hides the other three.
void ShowOnlyProgressLabel(ProgressWindow& window, ProgressLabel label);

} // namespace kvx
