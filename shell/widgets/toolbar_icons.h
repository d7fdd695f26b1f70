#pragma once
// Images drawn for this program: the 16 by 16 toolbar buttons and the start window's logo.

#include <QIcon>
#include <QPixmap>

namespace kvx {

enum class ToolbarImage { Open, Save, Download, Upload, Reset, Clock };

QIcon ToolbarIcon(ToolbarImage image);
QPixmap ProgramLogo(int size);

} // namespace kvx
