/*
 * Reads and writes one section's window values in kvx.ini and works out a place for a window that
 * has none stored. Reading takes each key on its own, so one bad value does not affect the others;
 * writing saves the document once, after all the values are in it. CentredPlace is plain geometry
 * and does not touch the file.
 */
#include "link/window_placement.h"

#include "model/seams/programfolder.h"
#include "model/text.h"
#include "storage/ini.h"

#include <algorithm>
#include <cmath>

namespace kvx {
namespace {

// WriteWindowPlacement pairs its values with these by position and ReadWindowPlacement uses fixed
// indexes, so a new order has to be made in all three places.
const char* const keys[] = {"Window Width", "Window Height", "Window Top", "Window Left",
                            "Window State"};

std::optional<int> number(const QString& section, const char* key) {
    const QString text =
        ReadSetting(section, QLatin1String(key), programFile(QStringLiteral("kvx.ini")),
                    IniKind::ProgramSettings);
    bool ok = false;
    const double v = text.toDouble(&ok); // C locale: "1234.5", "-150"
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9) return std::nullopt;
    return int(RoundHalfEven(v));
}

} // namespace

WindowPlacement ReadWindowPlacement(const QString& section) {
    WindowPlacement p;
    p.width = number(section, keys[0]);
    p.height = number(section, keys[1]);
    p.top = number(section, keys[2]);
    p.left = number(section, keys[3]);
    p.state = number(section, keys[4]);
    return p;
}

bool WriteWindowPlacement(const QString& section, int width, int height, int top, int left,
                          int state) {
    const QString file = programFile(QStringLiteral("kvx.ini"));
    std::optional<IniDocument> doc = IniDocument::loadForUpdate(file, IniKind::ProgramSettings);
    if (!doc) return false;
    const int values[] = {width, height, top, left, state};
    // A failed write returns before save.
    for (int i = 0; i < 5; ++i)
        if (!doc->write(section, QLatin1String(keys[i]), QString::number(values[i]))) return false;
    return doc->save(file);
}

QPoint CentredPlace(const QSize& size, const QRect& owner, const QRect& workArea) {
    // An 800 x 600 owner at (100, 100) puts a 400 x 300 window at (300, 250).
    const QRect over = owner.isValid() ? owner : workArea;
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    if (workArea.isValid()) {
        // The top-left corner wins where the window is larger than the work area.
        r.moveRight(std::min(r.right(), workArea.right()));
        // Left and top are corrected last and so prevail: a window 1200 wide on a work area of
        // 0..1023 first moves to -176, then back to 0.
        r.moveBottom(std::min(r.bottom(), workArea.bottom()));
        r.moveLeft(std::max(r.left(), workArea.left()));
        r.moveTop(std::max(r.top(), workArea.top()));
    }
    return r.topLeft();
}

} // namespace kvx
