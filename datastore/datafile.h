#pragma once
// The data file behind the DataRet control: named text values kept in a two-line file.
//
//   "<BEGINVALUEDECLARE>(NULL)(alpha)<ENDVALUEDECLARE>"   <- the name list
//   "NULL (0)alpha (1) "                                  <- the data text
//
// Each line is enclosed in double quotes and ended by CR LF; the file is Latin-1. Two
// buffers hold the lines as last read or written, without markers and quotes. Every
// operation but ClearAll starts by reading the file again, so several instances may share
// one file, the last writer winning. No widget code here.

#include "datastore/collection.h"

#include <QObject>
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

    QString dataFile; // default "*.txt": names no usable file
    bool automaticRewrite = false;
    QString newValueData;

    DataCollection* allData() const { return allData_; }
    DataCollection* valueList() const { return valueList_; }
    void setAllData(DataCollection* c);
    void setValueList(DataCollection* c);

    void getDataValues();
    void addDataValue(const QString& name);
    void rewriteDataValue(const QString& name);
    void removeDataValue(const QString& name);
    void clearAll();

    // The buffers, as last read or written.
    const QString& nameList() const { return nameList_; }
    const QString& dataText() const { return dataText_; }

    // The failure of the last call that the host must learn of ("" when none): the file could
    // be neither opened nor created, or a name or value was refused.
    const QString& lastError() const { return lastError_; }

    static const QString EmptyNameListLine; // "<BEGINVALUEDECLARE>(NULL)<ENDVALUEDECLARE>"
    static const QString EmptyDataTextLine; // "NULL (0)"

private:
    bool usablePath() const;
    bool acceptable(const QString& text) const;
    bool readFile(); // false when the call must end (file created, or unreadable)
    void parseIntoCollections();
    void writeFile(const QString& nameListLine, const QString& dataTextLine);
    void writeBuffers() { writeFile(nameList_, dataText_); }

    QString nameList_;
    QString dataText_;
    QString lastError_;
    DataCollection* allData_;
    DataCollection* valueList_;
    DataCollection ownedAllData_;
    DataCollection ownedValueList_;
    MessageHook messageHook_;
};

// Finds the entry for name in a data text: the position where the entry starts and the
// position of its closing ")"; false when no whole entry carries that name.
MOXVALE_EXPORT bool findDataEntry(const QString& dataText, const QString& name, qsizetype* start,
                                  qsizetype* close);

} // namespace moxvale
