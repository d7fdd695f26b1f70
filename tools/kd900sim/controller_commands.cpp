#include "tools/kd900sim/controller_commands.h"

#include "link/command_set.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <vector>

namespace kd900sim {

namespace {

using kvx::LinePiece;

// Lines the controller takes as they stand: the download's requests and acknowledgements and
// the DVR's start and stop.
constexpr QByteArrayView Words[] = {"1SendEram", "1SendRTCEram", "1SendAPEram", "OK", "r", "o", "G",
                                    "S"};

// A value: any run of DTMF keys.
constexpr char ValuePattern[] = "[0-9A-D*#]*";

bool isKey(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#';
}

// One form of command line: what every line of it starts with, and the whole line. A form with
// one spelling (the version query, the reset) is its start alone.
struct Form {
    QByteArray start;
    QRegularExpression line;
    bool exact = false;
};

QString elementText(const LinePiece& p, int element) {
    return QString::number(element + p.offset).rightJustified(p.width, u'0');
}

// The form of a command given on `context` ("" for a line of its own); `port` is the element of
// a per-port command (0: any element in the piece's range).
Form makeForm(const QString& context, const QList<LinePiece>& pieces, int port) {
    QString pattern = QRegularExpression::escape(context);
    QString start = context;
    bool fixed = true; // every piece so far has one spelling
    for (const LinePiece& p : pieces) {
        QString piece;
        bool one = true;
        switch (p.kind) {
        case LinePiece::Text:
            piece = QRegularExpression::escape(p.text);
            if (fixed) start += p.text;
            break;
        case LinePiece::Element:
            if (port > 0) {
                piece = elementText(p, port);
                if (fixed) start += piece;
            } else {
                QStringList numbers;
                for (int n = 1; n <= p.most; ++n) numbers << elementText(p, n);
                piece = QStringLiteral("(?:") + numbers.join(u'|') + u')';
                one = p.most == 1;
                if (fixed && one) start += numbers.first();
            }
            break;
        case LinePiece::Value:
            piece = QLatin1String(ValuePattern);
            one = false;
            break;
        }
        pattern += piece;
        fixed = fixed && one;
    }
    Form f{start.toLatin1(), {}, fixed};
    if (!fixed) {
        f.line.setPattern(QRegularExpression::anchoredPattern(pattern));
        f.line.optimize();
    }
    return f;
}

QList<LinePiece> textThen(const char* text, LinePiece then) {
    LinePiece t;
    t.text = QLatin1String(text);
    return {t, then};
}

std::vector<Form> buildForms() {
    std::vector<Form> forms;
    for (const kvx::CommandRow& row : kvx::CommandCatalogue())
        for (const QList<LinePiece>& pieces : kvx::CommandLineForms(row)) {
            switch (row.context) {
            case kvx::CommandContext::One:
                forms.push_back(makeForm(QStringLiteral("1"), pieces, 0));
                break;
            case kvx::CommandContext::Line:
                forms.push_back(makeForm(QString(), pieces, 0));
                break;
            case kvx::CommandContext::Port:
                for (int port = 1; port <= 3; ++port)
                    forms.push_back(makeForm(QString::number(port), pieces, port));
                break;
            }
        }
    // Sent by the DVR frame beside the catalogue: erase and record a track (1 to 19).
    LinePiece track;
    track.kind = LinePiece::Element;
    track.most = 19;
    forms.push_back(makeForm(QStringLiteral("1"), textThen("*7002", track), 0));
    forms.push_back(makeForm(QStringLiteral("1"), textThen("*7001", track), 0));
    // The controller's console: "999" and whatever keys were typed.
    LinePiece typed;
    typed.kind = LinePiece::Value;
    forms.push_back(makeForm(QString(), textThen("999", typed), 0));
    return forms;
}

const std::vector<Form>& forms() {
    static const std::vector<Form> all = buildForms();
    return all;
}

} // namespace

void PrepareCommandCheck() {
    forms();
}

bool IsControllerCommand(QByteArrayView line, QByteArrayView lockLine) {
    if (std::find(std::begin(Words), std::end(Words), line) != std::end(Words)) return true;
    const std::vector<Form>& all = forms();
    if (std::any_of(all.begin(), all.end(),
                    [&](const Form& f) { return f.exact && line == f.start; }))
        return true;
    if (line.isEmpty() || line.size() > LongestCommand ||
        !std::all_of(line.begin(), line.end(), isKey))
        return false;
    if (!lockLine.isEmpty() && line == lockLine) return true;
    // A command of one spelling may end in a key of its own: the macro editor sends the erase
    // commands with the terminator, or "#", behind them.
    if (std::any_of(all.begin(), all.end(), [&](const Form& f) {
            return f.exact && line.size() == f.start.size() + 1 && line.startsWith(f.start);
        }))
        return true;
    const QString text = QString::fromLatin1(line);
    return std::any_of(all.begin(), all.end(), [&](const Form& f) {
        return !f.exact && line.startsWith(f.start) && f.line.match(text).hasMatch();
    });
}

} // namespace kd900sim
