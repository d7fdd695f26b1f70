// kd900sim: a simulated controller on a pseudo-terminal. Prints the device to put in kvx.ini,
// then every line the program sends, until interrupted.

#include "tools/kd900sim/device_link.h"
#include "tools/kd900sim/memory_image.h"
#include "tools/kd900sim/simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

// Checks the options, loads the configuration to serve, then starts a Simulator whose own thread
// answers the pseudo-terminal while this thread sleeps in sigwait. The order matters: the stop
// signals are blocked first, the configuration is loaded before the simulator exists, and the link
// is made once the device name is known. A bad option ends the program with 2, a configuration,
// terminal or link that fails with 1, and a stop signal with 0.
int main(int argc, char* argv[]) {
    // Block the stop signals before the worker thread starts, so only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Threads started later inherit this mask. A signal that arrives during the load stays pending
    // and ends sigwait as soon as it is reached, so an early Ctrl+C takes effect after the setup.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    // Its own name while it reads its options, so that what it says about them names it.
    QCoreApplication::setApplicationName(QStringLiteral("kd900sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated KD900 controller on a pseudo-terminal. A line that is no "
                       "command of the controller is answered \"-\" and reported on stderr.\n\n") +
        kd900sim::FaultSyntaxHelp());
    parser.addHelpOption();
    const QCommandLineOption versionReply(QStringLiteral("version-reply"),
                                          QStringLiteral("Answer to 1GetVersion (default 702+)."),
                                          QStringLiteral("text"), QStringLiteral("702+"));
    const QCommandLineOption replyDelay(QStringLiteral("reply-delay"),
                                        QStringLiteral("Milliseconds before every answer (a "
                                                       "whole number, 0 or more)."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Do not print the lines received, nor report "
                                                  "those that are no command."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Database (.dat) whose configuration the memory dumps serve, read as KVX "
                       "reads it when it opens the file: each empty or invalid value is served "
                       "as the value KVX gives it, so a download gives back what KVX shows for "
                       "that file. What the load found is printed at the start; the file and "
                       "the program folder are not written. Without --config the dumps serve a "
                       "factory configuration: the defaults KVX loads for an empty database, "
                       "with the factory access codes of kvx.ini."),
        QStringLiteral("file"));
    const QCommandLineOption asWritten(
        QStringLiteral("as-written"),
        QStringLiteral("Serve the --config database's values as the file holds them, unchecked "
                       "(an empty or invalid value as it stands; an empty number as 0): a "
                       "controller holding values KVX would not load."));
    const QCommandLineOption link(
        QStringLiteral("link"),
        QStringLiteral("Make PATH a symbolic link to the pseudo-terminal while the simulator "
                       "runs, so kvx.ini can name a fixed path. A PATH that exists is refused, "
                       "but for a link left by a simulator that was killed: one to a "
                       "pseudo-terminal that no process holds, or to this simulator's own."),
        QStringLiteral("PATH"));
    const QCommandLineOption pacing(
        QStringLiteral("pacing"),
        QStringLiteral("Main memory dump pacing: lockstep (default), burst or split."),
        QStringLiteral("mode"), QStringLiteral("lockstep"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("A scripted fault, WHAT@WHERE[xCOUNT] (see above); may be repeated."),
        QStringLiteral("fault"));
    parser.addOptions({versionReply, replyDelay, quiet, config, asWritten, link, pacing, fault});
    // Prints the reason and yields the exit code, so that a caller can report and leave in one
    // return statement.
    const auto refuse = [](const QString& why) {
        std::fprintf(stderr, "kd900sim: %s\nkd900sim --help lists the options.\n", qPrintable(why));
        return 2;
    };
    // parse() reports a bad option back instead of ending the process itself, so the error text
    // takes the form used here. It also leaves --help to be handled by hand.
    if (!parser.parse(QCoreApplication::arguments())) return refuse(parser.errorText());
    // showHelp() ends the process, so --help wins over the checks below, but not over an unknown
    // option, which is refused above.
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\": every setting is an option")
                          .arg(parser.positionalArguments().first()));
    // An optional keeps a valid 0, which is also the default, apart from text that is no number,
    // such as "-5", "+5" or "abc".
    const std::optional<int> delayMs = kd900sim::ParseMilliseconds(parser.value(replyDelay));
    if (!delayMs)
        return refuse(QStringLiteral("--reply-delay takes a whole number of milliseconds, 0 or "
                                     "more, not \"%1\"")
                          .arg(parser.value(replyDelay)));
    // KVX's name from here on, so that the program folder is KVX's own: its kvx.ini names the
    // factory codes.
    QCoreApplication::setApplicationName(QStringLiteral("kvx"));

    QList<kd900sim::Fault> faults;
    for (const QString& faultText : parser.values(fault)) {
        QString error;
        const auto f = kd900sim::ParseFault(faultText, &error);
        if (!f) {
            std::fprintf(stderr, "kd900sim: %s\n", qPrintable(error));
            return 2;
        }
        faults.append(*f);
    }

    const QString mode = parser.value(pacing);
    // Starts at the default, so the chain below only has to tell the two other modes from an
    // unknown word.
    kd900sim::Pacing dumpPacing = kd900sim::Pacing::LockStep;
    if (mode == QStringLiteral("burst"))
        dumpPacing = kd900sim::Pacing::Burst;
    else if (mode == QStringLiteral("split"))
        dumpPacing = kd900sim::Pacing::SplitLine;
    else if (mode != QStringLiteral("lockstep")) {
        std::fprintf(stderr, "kd900sim: unknown pacing %s\n", qPrintable(mode));
        return 2;
    }
    // Without a database there are no raw values to serve, so the option is refused rather than
    // ignored.
    if (parser.isSet(asWritten) && !parser.isSet(config)) {
        std::fprintf(stderr, "kd900sim: --as-written needs --config\n");
        return 2;
    }
    // What the simulator serves is loaded before its thread starts: the loader works on the
    // process-wide configuration and program folder.
    QByteArray version = parser.value(versionReply).toLatin1();
    // Filled by one of three readers: the raw one, the loader or the factory defaults. When that
    // reader fails the program ends here, before a pseudo-terminal is opened.
    auto model = std::make_unique<kvx::SettingsModel>();
    if (parser.isSet(config)) {
        const QString file = parser.value(config);
        QString findings;
        if (parser.isSet(asWritten)) {
            // ReadConfiguration() prints nothing when it fails, so the message is given here; the
            // other two readers report their own reason.
            if (!kd900sim::ReadConfiguration(file, *model)) {
                std::fprintf(stderr, "kd900sim: cannot read %s\n", qPrintable(file));
                return 1;
            }
        } else if (!kd900sim::LoadConfiguration(file, *model, &findings)) {
            return 1;
        }
        // Stays empty with --as-written, since the raw reader checks nothing and has no findings
        // to give.
        if (!findings.isEmpty())
            std::fprintf(
                stderr,
                "kd900sim: %s has errors or warnings; they are served as KVX loads "
                "them, as its load found:\n%s\n",
                qPrintable(file),
                qPrintable(findings.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        // isSet() is false for an option that merely has its default, so a typed --version-reply
        // wins over the file. Otherwise a file of firmware "650" makes the simulator answer
        // "650+". An empty version, possible with --as-written, leaves the default reply.
        if (!parser.isSet(versionReply) && !model->FirmwareVersion.isEmpty())
            version = model->FirmwareVersion.toLatin1() + '+';
    } else if (!kd900sim::FactoryConfiguration(*model)) {
        return 1;
    }

    // The constructor opens the terminal and starts the worker, so the setters below run beside a
    // live thread; they take the simulator's lock for that reason.
    kd900sim::Simulator sim;
    if (!sim.isRunning()) {
        std::fprintf(stderr, "kd900sim: no pseudo-terminal: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    sim.setVersionReply(version);
    sim.setReplyDelay(*delayMs);
    for (const kd900sim::Fault& f : faults) sim.addFault(f);
    sim.setPacing(dumpPacing);
    kd900sim::ServeConfiguration(sim, *model);

    // Declared after sim and therefore destroyed before it: the link is gone before the device it
    // points to is closed.
    std::optional<kd900sim::DeviceLink> deviceLink;
    if (parser.isSet(link)) {
        deviceLink.emplace(parser.value(link), sim.devicePath());
        if (!deviceLink->isMade()) {
            std::fprintf(stderr, "kd900sim: %s\n", qPrintable(deviceLink->errorString()));
            return 1;
        }
    }
    // The observer runs on the simulator's thread. With --quiet none is set, which silences both
    // the received lines and the reports of unknown ones.
    if (!parser.isSet(quiet)) {
        sim.setLineObserver([](const kd900sim::TranscriptEntry& e) {
            const QByteArray shown = kd900sim::PrintableLine(e.line);
            // Time is shown in seconds: a line that came at 1234 ms is printed with 1.234 in a
            // column eight wide.
            std::printf("%8.3f  %s\n", static_cast<double>(e.ms) / 1000.0, shown.constData());
            // Standard output is held back in blocks when it goes to a pipe or a file; without the
            // flush a reader there would see the lines late.
            std::fflush(stdout);
            if (!e.command)
                std::fprintf(stderr,
                             "kd900sim: \"%s\" is no command of the controller; answered "
                             "\"-\"\n",
                             shown.constData());
        });
    }

    // The path kvx.ini should name: the link when there is one.
    const QString device = parser.isSet(link) ? parser.value(link) : sim.devicePath();
    // Standard output gets the bare path, and the instructions for a person go to standard error,
    // so a script reading the output meets no prose.
    std::printf("%s\n", qPrintable(device));
    std::fprintf(stderr,
                 "Put this in kvx.ini and choose Com1 in KVX:\n[Ports]\nCOM1=%s\n"
                 "Ctrl+C stops the simulator.\n",
                 qPrintable(device));
    std::fflush(stdout);

    int signal = 0;
    // Takes the signal without a handler, so main returns in the normal way and the destructors
    // run: the link is removed, then the worker is joined and the terminal closed.
    sigwait(&stopSignals, &signal);
    return 0;
}
