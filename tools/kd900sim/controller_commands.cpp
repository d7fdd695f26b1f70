#include "tools/kd900sim/controller_commands.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>

namespace kd900sim {

namespace {

// The controller's "*" command codes, each followed by its value. Grouped as the controller's
// command tables group them.
constexpr const char* StarCodes[] = {
    // Timers: hang times (10001 to 10003), time-out, identification timers, inactivity, DTMF,
    // CTCSS, aux (1013 to 1015), general and fan timers, kerchunk, tail, speech delays.
    "1000",
    "1001",
    "1002",
    "1003",
    "1004",
    "1005",
    "1006",
    "1007",
    "1008",
    "1009",
    "1013",
    "1014",
    "1015",
    "1017",
    "1018",
    "1019",
    "1020",
    "1021",
    "1022",
    "1024",
    "1025",
    // Courtesy tone segments 1 to 4 of a tone.
    "31",
    "32",
    "33",
    "34",
    // Remote base, autopatch, meters, DTMF handling, prefixes, messages, port options.
    "2050",
    "2051",
    "2060",
    "2061",
    "2062",
    "2063",
    "2064",
    "2065",
    "2066",
    "2083",
    "2084",
    "2086",
    "2088",
    "2089",
    "2090",
    "2091",
    "2092",
    "2093",
    "2101",
    "2102",
    "2103",
    "2104",
    "2105",
    "2106",
    "2107",
    "2108",
    "2109",
    "2110",
    "2111",
    "2112",
    "2113",
    "2114",
    "2115",
    "2116",
    "2117",
    "2118",
    "2119",
    "2121",
    "2122",
    "2123",
    "2124",
    // Macros: scheduler setpoint, store, erase, erase all, allowed ports, erase all (4006),
    // subset.
    "4001",
    "4002",
    "4003",
    "4004",
    "4005",
    "4006",
    "4009",
    // Clock: time, date, year, 12/24 hours, hour, correction.
    "5100",
    "5101",
    "5102",
    "5103",
    "5104",
    "5105",
    // DVR tracks: record, erase.
    "7001",
    "7002",
    // Identification: CW speed, CW tones, CW identifiers, voice identifiers, extras, speech
    // enable, constant identification.
    "8000",
    "8001",
    "8002",
    "8003",
    "8004",
    "8005",
    "8006",
    "8007",
    "8008",
    "8009",
    // Access codes: port unlock, lock, terminator; DVR track information.
    "9000",
    "9010",
    "9020",
    "9091",
    "9092",
    "9093",
};

constexpr QByteArrayView Words[] = {
    "1GetVersion", "1SendEram", "1SendRTCEram", "1SendAPEram", "OK", "r", "o", "G", "S", "8*95420"};

// The lock code and terminator that end a dump: at most four keys and one.
constexpr qsizetype LongestAccessLine = 5;

bool isKey(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

// A command given on a port: the line without its context digit.
bool isCommandBody(QByteArrayView body) {
    if (body.startsWith("**")) return body.size() > 2; // a remote base line
    if (body.startsWith('*')) {
        const QByteArrayView code = body.sliced(1);
        return std::any_of(std::begin(StarCodes), std::end(StarCodes),
                           [&](const char* c) { return code.startsWith(QByteArrayView(c)); });
    }
    if (!allDigits(body)) return false;
    // A port switch: the port, the switch (10 to 22) and its value.
    if (body.size() >= 4 && body[0] >= '1' && body[0] <= '3') {
        const int sw = (body[1] - '0') * 10 + (body[2] - '0');
        if (sw >= 10 && sw <= 22) return true;
    }
    // A meter alarm's enable: 1600, the meter (1 to 8), the value.
    if (body.size() == 6 && body.startsWith("1600") && body[4] >= '1' && body[4] <= '8')
        return true;
    // The autopatch mute and the macro subset enable.
    if (body.size() == 4 && (body.startsWith("270") || body.startsWith("280"))) return true;
    // A logic alarm's enable: the alarm (1 to 5), 91, the value.
    return body.size() == 4 && body[0] >= '1' && body[0] <= '5' && body.sliced(1, 2) == "91";
}

} // namespace

bool IsControllerCommand(QByteArrayView line) {
    if (std::find(std::begin(Words), std::end(Words), line) != std::end(Words)) return true;
    if (line.isEmpty() || line.size() > LongestCommand ||
        !std::all_of(line.begin(), line.end(), isKey))
        return false;
    if (line[0] >= '1' && line[0] <= '3' && isCommandBody(line.sliced(1))) return true;
    // A command typed at the controller's console: "999" and its keys, judged by the
    // controller's console itself.
    if (line.startsWith("999")) return true;
    return line.size() <= LongestAccessLine;
}

} // namespace kd900sim
