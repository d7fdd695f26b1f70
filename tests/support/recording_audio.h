/*
 * Takes the place of the program's audio output from construction to destruction. Wave images and
 * file paths go into separate lists, so the order between a wave and a file is not kept.
 */
#pragma once
// Records every sound the program plays instead of playing it.

#include "model/seams/audio.h"

#include <QList>
#include <QStringList>

namespace kvx::test {

class RecordingAudio final : public AudioOutput {
public:
    RecordingAudio() { setAudio(this); }
    ~RecordingAudio() override { setAudio(nullptr); }
    RecordingAudio(const RecordingAudio&) = delete;
    RecordingAudio& operator=(const RecordingAudio&) = delete;

    bool playWav(const QByteArray& wavImage) override {
        wavs.append(wavImage);
        return true;
    }
    bool playFile(const QString& path) override {
        files.append(path);
        // The path is recorded even when filesPlayable is false, so a test can refuse playback and
        // still see the request.
        return filesPlayable;
    }
    void stop() override { ++stops; }
    bool isPlaying() const override { return false; }

    QList<QByteArray> wavs;
    QStringList files;
    int stops = 0;
    bool filesPlayable = true;
};

} // namespace kvx::test
