/*
 * Counts the database as loaded when its file exists and answers each write with Success.
 */
#include "shell/pending.h"

#include "model/seams/errors.h"
#include "model/settings_model.h"

#include <QFileInfo>

namespace kvx {

void FileLoad() {
    M.DatFileLoaded = QFileInfo(M.DatFileName).isFile();
}
int FileWrite() {
    return Success;
}

} // namespace kvx
