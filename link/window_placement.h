#pragma once
// A window's size, position and state as kvx.ini keeps them: keys "Window Width",
// "Window Height", "Window Top", "Window Left" in twips (pixels x 15) and "Window State"
// (0 normal, 1 minimised, 2 maximised), in the window's own section.

#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace kvx {

inline constexpr int TwipsPerPixel = 15;

struct WindowPlacement {
    // Each value is missing when its key is missing or not a number: the window keeps its own.
    std::optional<int> width, height, top, left; // twips
    std::optional<int> state;
};

WindowPlacement ReadWindowPlacement(const QString& section);
// Writes the five keys; false when kvx.ini could not be written.
[[nodiscard]] bool WriteWindowPlacement(const QString& section, int width, int height, int top,
                                        int left, int state);

// Where a window of `size` opens while kvx.ini holds no place for it: centred over its
// owner's rectangle (the work area's when there is no owner), moved back onto the work area
// where it would stick out.
QPoint CentredPlace(const QSize& size, const QRect& owner, const QRect& workArea);

} // namespace kvx
