#include "model/seams/audio.h"

namespace kvx {
namespace {

// Until the program installs the sound card's implementation nothing is heard.
class SilentAudio final : public AudioOutput {
public:
    bool playWav(const QByteArray&) override { return false; }
    bool playFile(const QString&) override { return false; }
    void stop() override {}
    bool isPlaying() const override { return false; }
};

SilentAudio silent;
AudioOutput* current = &silent;

} // namespace

AudioOutput& audio() {
    return *current;
}
void setAudio(AudioOutput* implementation) {
    current = implementation ? implementation : &silent;
}

} // namespace kvx
