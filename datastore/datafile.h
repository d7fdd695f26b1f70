#pragma once
// The data file behind the DataRet control: named text values kept in a two-line file.
//
//   "<BEGINVALUEDECLARE>(NULL)(alpha)<ENDVALUEDECLARE>"   <- the name list
//   "NULL (0)alpha (1) "                                  <- the data text
//
// Each line is enclosed in double quotes and ended by CR LF; the file is Latin-1. Nothing
// inside a line is escaped: quote marks in names and values are kept as they are, while
// parentheses, line breaks and characters beyond Latin-1 are refused. Two buffers hold the
// lines as last read or written, without markers and quotes. Every operation but ClearAll
// starts by reading the file again, so several instances may share one file, the last writer
// winning; a file that cannot be read whole (a damaged line, a value without a name) is
// changed by nothing but ClearAll, and a path that names no regular file by nothing at all. An
// empty file holds no entries; a UTF-8 byte-order mark at its start and empty lines at its end
// are passed over. No widget code here.

#include "datastore/collection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace moxvale {

class MOXVALE_EXPORT DataStore {
public:
    DataStore();
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // Shown when AddDataValue meets a name already in the name list: (title, text).
    using MessageHook = std::function<void(const QString& title, const QString& text)>;
    void setMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }

    // The data file's path, used exactly as given (wildcards are not expanded), except "*.txt",
    // the path the store starts with, and "": each means "no data file" whenever it is set,
    // and every call then fails and says so. A path leading (through links or not) to anything
    // but a regular file, a device, pipe, socket or folder, is refused by every call, which
    // says what it is and leaves it as it is; a link to a regular file is written through,
    // unless another user planted it in a sticky folder anyone may write to. A file named as a
    // write's temporary file (".values.txt.dataret-temporary-0") is refused as well.
    const QString& dataFile() const { return dataFile_; }
    void setDataFile(const QString& path);

    bool automaticRewrite = false;
    QString newValueData;

    // A host may hand in collections of its own; the store does not own them, and falls back
    // to its own when the host deletes one.
    DataCollection* allData() const;
    DataCollection* valueList() const;
    void setAllData(DataCollection* c) { allData_ = c; }
    void setValueList(DataCollection* c) { valueList_ = c; }

    void getDataValues();
    void addDataValue(const QString& name);
    void rewriteDataValue(const QString& name);
    void removeDataValue(const QString& name);
    void clearAll();

    // The buffers, as last read or written.
    const QString& nameList() const { return nameList_; }
    const QString& dataText() const { return dataText_; }

    // The failure of the last call that the host must learn of ("" when none): the file could
    // be neither opened nor created, read or written, the path names no regular file, the file
    // is not in the form the store writes (then no call but ClearAll changes it), or a name or
    // value was refused (an ambiguous name too).
    const QString& lastError() const { return lastError_; }

    static const QString EmptyNameListLine; // "<BEGINVALUEDECLARE>(NULL)<ENDVALUEDECLARE>"
    static const QString EmptyDataTextLine; // "NULL (0)"

private:
    QString whyNoPath() const;         // "" when dataFile_ names a file
    bool refused(const QString& name); // sets lastError_ when the name or NewValueData is refused
    bool readFile();                   // false when the call must end (file created, or unreadable)
    qsizetype parseIntoCollections();  // how many entries it put into the collections
    void writeFile(const QString& nameListText, const QString& dataTextText);
    void writeBuffers() { writeFile(nameList_, dataText_); }
    void fail(const QString& why);
    void notReadWhole(const QString& problem);

    QString dataFile_;
    // The file as last read or written. It keeps its room from call to call, as the two buffers
    // do: large blocks taken and given back at every call lead the heap to give them back to
    // the system, to come again page by page at the next call, which then costs several times
    // as much.
    QByteArray fileBytes_;
    QString nameList_;
    QString dataText_;
    QString lastError_;
    QPointer<DataCollection> allData_;
    QPointer<DataCollection> valueList_;
    DataCollection ownedAllData_;
    DataCollection ownedValueList_;
    MessageHook messageHook_;
};

} // namespace moxvale
