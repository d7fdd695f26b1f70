// The sound server through libpulse, driven by a main loop of our own that the output's thread
// runs (SoundServer::wait), so that all of libpulse is used from that one thread.

#include "link/adapters/sound_server.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <deque>

#include <sys/time.h>

namespace kvx {
namespace {

// How long connecting to the server, or opening a stream on it, may take: a server that was
// stopped (not ended) accepts the connection and then says nothing.
constexpr qint64 ConnectTimeoutUs = 3000000;

pa_sample_format_t sampleFormatOf(PcmFormat::Sample s) {
    switch (s) {
    case PcmFormat::UInt8:
        return PA_SAMPLE_U8;
    case PcmFormat::Int16:
        return PA_SAMPLE_S16LE;
    case PcmFormat::Int32:
        return PA_SAMPLE_S32LE;
    }
    return PA_SAMPLE_INVALID;
}

qint64 realtimeUs() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return qint64(now.tv_sec) * 1000000 + now.tv_usec;
}

class PulseStream final : public ServerStream {
public:
    PulseStream(pa_context* context, pa_stream* stream, const PcmFormat& format)
        : context_(context), stream_(stream), format_(format) {
        pa_context_ref(context_);
        pa_stream_set_underflow_callback(stream_, &PulseStream::underflowed, this);
    }
    ~PulseStream() override {
        // Reports still under way are not told to this object any more.
        for (pa_operation* o : asked_) {
            pa_operation_cancel(o);
            pa_operation_unref(o);
        }
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        if (pa_stream_get_state(stream_) == PA_STREAM_READY) pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        pa_context_unref(context_);
    }
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    bool good() const override {
        return pa_context_get_state(context_) == PA_CONTEXT_READY &&
               pa_stream_get_state(stream_) == PA_STREAM_READY;
    }
    bool write(qint64 at, const QByteArray& data) override {
        return good() && pa_stream_write(stream_, data.constData(), size_t(data.size()), nullptr,
                                         at, PA_SEEK_ABSOLUTE) == 0;
    }
    void flush() override {
        if (good())
            if (pa_operation* o = pa_stream_flush(stream_, nullptr, nullptr)) pa_operation_unref(o);
    }
    void askReport() override {
        if (!good()) return;
        forgetDone();
        if (pa_operation* o = pa_stream_update_timing_info(stream_, &PulseStream::reported, this))
            asked_.push_back(o);
    }
    std::optional<ServerReport> takeReport() override { return take(reports_); }
    std::optional<qint64> takeUnderflow() override { return take(underflows_); }

private:
    template <typename T> static std::optional<T> take(std::deque<T>& from) {
        if (from.empty()) return std::nullopt;
        const T v = from.front();
        from.pop_front();
        return v;
    }
    void forgetDone() {
        while (!asked_.empty() && pa_operation_get_state(asked_.front()) != PA_OPERATION_RUNNING) {
            pa_operation_unref(asked_.front());
            asked_.pop_front();
        }
    }
    static void underflowed(pa_stream* s, void* self) {
        static_cast<PulseStream*>(self)->underflows_.push_back(pa_stream_get_underflow_index(s));
    }
    static void reported(pa_stream* s, int success, void* self) {
        const pa_timing_info* t = success ? pa_stream_get_timing_info(s) : nullptr;
        if (!t) return;
        auto* me = static_cast<PulseStream*>(self);
        // The server's own clock said when it stood so; on this machine it is ours.
        const qint64 tsUs = qint64(t->timestamp.tv_sec) * 1000000 + t->timestamp.tv_usec;
        const qint64 now = MonotonicUs();
        const qint64 age = std::max<qint64>(realtimeUs() - tsUs, 0);
        ServerReport r;
        r.readIndex = t->read_index;
        r.writeIndex = t->write_index;
        r.deviceBytes = me->format_.bytesForUs(qint64(t->sink_usec));
        r.deviceMaxBytes = me->format_.bytesForUs(qint64(t->configured_sink_usec));
        r.atUs = now - age;
        r.playing = t->playing != 0;
        me->reports_.push_back(r);
    }

    pa_context* context_;
    pa_stream* stream_;
    const PcmFormat format_;
    std::deque<ServerReport> reports_;
    std::deque<qint64> underflows_;
    std::deque<pa_operation*> asked_;
};

class PulseServer final : public SoundServer {
public:
    explicit PulseServer(const QByteArray& sink) : sink_(sink), loop_(pa_mainloop_new()) {}
    ~PulseServer() override {
        dropContext();
        pa_mainloop_free(loop_);
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    std::unique_ptr<ServerStream> open(const PcmFormat& format, qint64 latencyUs, qint64 requestUs,
                                       QString* why) override {
        if (!connect(why)) return nullptr;
        const pa_sample_spec sound{sampleFormatOf(format.sample), uint32_t(format.sampleRate),
                                   uint8_t(format.channels)};
        if (!pa_sample_spec_valid(&sound)) {
            *why = QStringLiteral("the sound server cannot play this format");
            return nullptr;
        }
        pa_stream* s = pa_stream_new(context_, "DTMF", &sound, nullptr);
        if (!s) {
            *why = reason();
            return nullptr;
        }
        // The device takes sound in small requests, and the server starts at once (no
        // prebuffering), so that a late write is dropped, not played late. The output keeps
        // the queue filled by its own clock: a write that replaces queued sound is counted by
        // the library as new sound, so its count of what the server asks for is no guide.
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(format.bytesForUs(latencyUs));
        attr.prebuf = 0;
        attr.minreq = uint32_t(format.bytesForUs(requestUs));
        attr.fragsize = uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS);
        auto stream = std::make_unique<PulseStream>(context_, s, format); // owns s
        if (pa_stream_connect_playback(s, sink_.isEmpty() ? nullptr : sink_.constData(), &attr,
                                       flags, nullptr, nullptr) < 0) {
            *why = reason();
            return nullptr;
        }
        const bool ready = runUntil([&] {
            const pa_stream_state_t st = pa_stream_get_state(s);
            return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
        });
        if (!ready || pa_stream_get_state(s) != PA_STREAM_READY) {
            *why = ready ? reason() : QStringLiteral("the sound server did not open a stream");
            return nullptr;
        }
        return stream;
    }

    bool connected() const override {
        return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
    }

    void wait(int ms) override {
        if (pa_mainloop_prepare(loop_, ms * 1000) < 0 || pa_mainloop_poll(loop_) < 0 ||
            pa_mainloop_dispatch(loop_) < 0)
            return;
    }
    void wake() override { pa_mainloop_wakeup(loop_); }

private:
    bool connect(QString* why) {
        if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
        // A connection that failed (the server ended or restarted) is not used again.
        dropContext();
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "KVX");
        if (!context_) {
            *why = QStringLiteral("the sound library could not start");
            return false;
        }
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            *why = reason();
            dropContext();
            return false;
        }
        const bool settled = runUntil([&] {
            const pa_context_state_t st = pa_context_get_state(context_);
            return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
        });
        if (settled && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
        *why = settled ? reason() : QStringLiteral("the sound server did not answer");
        dropContext();
        return false;
    }
    void dropContext() {
        if (!context_) return;
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    QString reason() const {
        return QString::fromLocal8Bit(pa_strerror(context_ ? pa_context_errno(context_) : 0));
    }
    template <typename Done> bool runUntil(Done done) {
        const qint64 deadline = MonotonicUs() + ConnectTimeoutUs;
        while (!done()) {
            const qint64 left = deadline - MonotonicUs();
            if (left <= 0) return false;
            wait(int(std::min<qint64>(left / 1000 + 1, 50)));
        }
        return true;
    }

    const QByteArray sink_;
    pa_mainloop* loop_;
    pa_context* context_ = nullptr;
};

} // namespace

std::unique_ptr<SoundServer> PulseSoundServer(const QByteArray& sinkName) {
    return std::make_unique<PulseServer>(sinkName);
}

} // namespace kvx
