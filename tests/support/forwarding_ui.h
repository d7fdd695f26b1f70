#pragma once
// A user interaction installed over another one that passes everything on to it; a test
// overrides what it wants to watch or answer differently. The inner one is installed again
// when this one goes.

#include "model/seams/interaction.h"

namespace kvx::test {

class ForwardingUi : public UserInteraction {
public:
    explicit ForwardingUi(UserInteraction& inner) : inner_(inner) { setUi(this); }
    ~ForwardingUi() override { setUi(&inner_); }
    ForwardingUi(const ForwardingUi&) = delete;
    ForwardingUi& operator=(const ForwardingUi&) = delete;

    Answer messageBox(const MessageBoxRequest& r) override { return inner_.messageBox(r); }
    std::optional<QString> inputBox(const QString& p, const QString& t, const QString& d) override {
        return inner_.inputBox(p, t, d);
    }
    QString chooseOpenFile(const FileChoice& c) override { return inner_.chooseOpenFile(c); }
    QString chooseSaveFile(const FileChoice& c) override { return inner_.chooseSaveFile(c); }
    void beep() override { inner_.beep(); }
    void yield() override { inner_.yield(); }
    bool openInViewer(const QString& p) override { return inner_.openInViewer(p); }

protected:
    UserInteraction& inner_;
};

} // namespace kvx::test
