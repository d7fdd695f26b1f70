#pragma once
// The program folder holds kvx.ini, error.log, the dump files and downloaded databases:
// $KVX_HOME when set, else the per-user application data folder. It is created on first use,
// open to its owner only (0700), and so is every folder above it that the program creates. A
// folder that was there before is closed to others when the program writes its files in it;
// its owner's permissions are never changed.

#include <QString>
#include <functional>

namespace kvx {

QString programFolder();

// Makes `folder` the program folder for as long as it lives, in place of $KVX_HOME or the
// per-user folder, and puts back what it found however the scope is left. The environment is
// not touched. Not for use while another thread may ask for the program folder.
class ProgramFolderAt {
public:
    explicit ProgramFolderAt(const QString& folder);
    ~ProgramFolderAt();
    ProgramFolderAt(const ProgramFolderAt&) = delete;
    ProgramFolderAt& operator=(const ProgramFolderAt&) = delete;

private:
    QString previous_;
};

// programFolder() + "/" + name
QString programFile(const QString& name);

// True for the files the program names itself in its folder: kvx.ini, error.log,
// download.era, the three dump files and the downloaded databases Dwnld_*.dat. A symbolic link
// standing at such a path is never written through: a write puts a new file in its place.
// Any other path (a database the user chose) is written where its link points.
bool IsProgramOwnFile(const QString& path);

// Closes the program folder to everyone but its owner (its group and other permissions
// removed, the owner's left as they are), as the writers of the program's own files do before
// each write: kvx.ini may hold the factory access codes, the dumps and downloaded databases the
// controller's. A folder of another user, or a shared one (the sticky bit, as /tmp has), is
// left as it is.
void MakeProgramFolderOwnerOnly();

// Every write the program makes to a file is noted here at each of its steps: as a file is
// created or emptied, after each line of a dump, and when a file replaced whole is about to be
// written, is whole on disk beside the old one, and has taken its place. What the disk holds at
// each note is what a program stopped there would leave; a test installs a watcher to look.
using FileWriteWatcher = std::function<void(const QString& path)>;
void setFileWriteWatcher(FileWriteWatcher watcher); // an empty one removes it
void NoteFileWrite(const QString& path);

} // namespace kvx
